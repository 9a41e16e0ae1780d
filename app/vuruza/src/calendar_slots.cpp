/*
 * Decides by plain character scans and type checks whether keys and slots of the calendar JSON are
 * usable; a refusal is an empty or false result.
 */
#include "calendar_slots.h"

#include <charconv>

namespace diro::vuruza::detail {
namespace {

// The length of the run of ASCII digits at `at`.
std::size_t digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

}  // namespace

std::optional<int> slotIndex(std::string_view key) {
  std::string_view digits = key;
  // The sign is stripped because from_chars refuses "+". What remains must be digits only, so
  // key.front() below has a character to read.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digitsAt(digits, 0) != digits.size()) return std::nullopt;
  long long value = 0;
  if (key.front() == '-') {
    // Any negative index is out of range; "-0" is zero.
    if (digits.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    return 0;
  }
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too long for long long comes back as an error and is refused like 6. Leading zeros
  // pass: "05" is 5.
  if (error != std::errc() || value > 5) return std::nullopt;
  return static_cast<int>(value);
}

bool isAppointment(const platform::OrderedJson& slot) {
  if (!slot.is_object()) return false;
  for (const char* key : {"title", "time", "contingency"}) {
    auto found = slot.find(key);
    if (found == slot.end() || !found->is_string()) return false;
  }
  return true;
}

// Checks the shape, not the date: "2026-99-99" passes. In "2026-3-9" the runs are 4, 1 and 1 and
// the day ends at 8, the size; further text would break that equality.
bool isDayKey(std::string_view key) {
  const std::size_t year = digitsAt(key, 0);
  if (year < 4 || year >= key.size() || key[year] != '-') return false;
  const std::size_t month = digitsAt(key, year + 1);
  const std::size_t monthEnd = year + 1 + month;
  if (month < 1 || month > 2 || monthEnd >= key.size() || key[monthEnd] != '-') return false;
  const std::size_t day = digitsAt(key, monthEnd + 1);
  return day >= 1 && day <= 2 && monthEnd + 1 + day == key.size();
}

}  // namespace diro::vuruza::detail
