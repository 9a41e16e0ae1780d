// The two kernel texts the memory budget controller reads: /proc/meminfo and
// /proc/pressure/memory. Anything that is not exactly what the kernel writes is refused.
#include <optional>

#include "ostrel/core/linux_memory_budget.h"
#include "ostrel/core/linux_text.h"

namespace ostrel::core::detail {
namespace {

// Multiplying by 1024 adds ten bits, so a count below 2^54 gives a byte value below 2^64 and the
// product in KilobyteValue cannot wrap.
constexpr std::uint64_t kMaxKilobytes = std::uint64_t{1} << 54;
constexpr std::uint32_t kMaxAverage = 10000;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// "   <digits> kB" after a meminfo label, in bytes.
std::optional<std::uint64_t> KilobyteValue(std::string_view rest) {
  std::size_t i = 0;
  while (i < rest.size() && Blank(rest[i])) ++i;
  const std::size_t start = i;
  while (i < rest.size() && !Blank(rest[i])) ++i;
  const auto number = ParseDecimal(rest.substr(start, i - start));
  if (!number || *number >= kMaxKilobytes) return std::nullopt;
  const std::size_t unit = i;
  while (i < rest.size() && Blank(rest[i])) ++i;
  // When i still equals unit, either no blank followed the number or the text ended there. The
  // comparison takes in the whole remainder, so a trailing blank or carriage return after "kB" is
  // refused too. "   8 kB" gives 8192.
  if (i == unit || rest.substr(i) != "kB") return std::nullopt;
  return *number * 1024;
}

// "12.34" in hundredths of a percent, at most 100.00.
std::optional<std::uint32_t> Average(std::string_view text) {
  // Four to six characters with the point third from the end leaves one to three digits before it,
  // from "0.00" to "100.00".
  if (text.size() < 4 || text.size() > 6 || text[text.size() - 3] != '.') return std::nullopt;
  const auto whole = ParseDecimal(text.substr(0, text.size() - 3));
  const auto hundredths = ParseDecimal(text.substr(text.size() - 2));
  // The whole part is bounded before it is multiplied, which keeps the next line from overflowing.
  // "100.50" still passes here and is refused below, as 10050 exceeds 10000.
  if (!whole || !hundredths || *whole > kMaxAverage / 100) return std::nullopt;
  const std::uint64_t value = *whole * 100 + *hundredths;
  if (value > kMaxAverage) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// One "some" or "full" line after its first word: avg10, avg60, avg300 and total, once each.
std::optional<std::uint32_t> PressureFigures(std::string_view rest) {
  constexpr std::string_view kKeys[] = {"avg10", "avg60", "avg300", "total"};
  bool seen[4] = {};
  std::uint32_t avg10 = 0;
  for (const std::string_view piece : Split(rest, ' ')) {
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = piece.substr(0, equals);
    const std::string_view value = piece.substr(equals + 1);
    int index = -1;
    for (int k = 0; k < 4; ++k) {
      if (key == kKeys[k]) index = k;
    }
    if (index < 0 || seen[index]) return std::nullopt;
    seen[index] = true;
    // The total is a plain counter and not a percentage, so it must not go through Average.
    if (index == 3) {
      if (!ParseDecimal(value)) return std::nullopt;
      continue;
    }
    const auto average = Average(value);
    if (!average) return std::nullopt;
    if (index == 0) avg10 = *average;
  }
  for (const bool found : seen) {
    if (!found) return std::nullopt;
  }
  return avg10;
}

}  // namespace

// Other meminfo labels are passed over unread. The two wanted labels must each appear exactly once
// with a well-formed value, or the whole text is refused.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view text) {
  constexpr std::string_view kTotal = "MemTotal:";
  constexpr std::string_view kAvailable = "MemAvailable:";
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> available;
  for (const std::string_view line : Split(text, '\n')) {
    std::optional<std::uint64_t>* target = nullptr;
    std::string_view rest;
    if (line.starts_with(kTotal)) {
      target = &total;
      rest = line.substr(kTotal.size());
    } else if (line.size() >= 13 && line.starts_with(kAvailable)) {
      target = &available;
      rest = line.substr(kAvailable.size());
    } else {
      continue;
    }
    if (target->has_value()) return std::nullopt;
    *target = KilobyteValue(rest);
    if (!target->has_value()) return std::nullopt;
  }
  // A zero total or more available than total cannot describe a real machine, so the caller gets
  // nothing instead of a misleading budget.
  if (!total || !available || *total == 0 || *available > *total) return std::nullopt;
  return available;
}

std::optional<MemoryPressure> ParseMemoryPressure(std::string_view text) {
  std::optional<std::uint32_t> some;
  std::optional<std::uint32_t> full;
  for (const std::string_view line : Split(text, '\n')) {
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    std::optional<std::uint32_t>* target = word == "some" ? &some : word == "full" ? &full : nullptr;
    if (target == nullptr || target->has_value()) return std::nullopt;
    // Adding 1 to npos would wrap to 0 and pass the whole line on as figures. A bare "some" gets
    // an empty rest instead, which PressureFigures refuses because no key was seen.
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    *target = PressureFigures(rest);
    if (!target->has_value()) return std::nullopt;
  }
  if (!some || !full) return std::nullopt;
  return MemoryPressure{*some, *full};
}

}  // namespace ostrel::core::detail
