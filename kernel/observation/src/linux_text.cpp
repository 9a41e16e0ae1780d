#include "ostrel/core/linux_text.h"

#include <limits>

namespace ostrel::core {
namespace {

constexpr std::size_t kMaxCpuListChars = 4096;
constexpr std::uint64_t kMaxCpuNumber = 4095;
constexpr std::uint64_t kMaxRangeWidth = 255;
constexpr std::size_t kMaxCpus = 256;

bool Insert(std::set<std::uint32_t>& cpus, std::uint64_t cpu) {
  if (cpu > kMaxCpuNumber || cpus.size() >= kMaxCpus) return false;
  return cpus.insert(static_cast<std::uint32_t>(cpu)).second;
}

bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool ParseCpuList(std::string_view text, std::set<std::uint32_t>& cpus) {
  if (text.empty()) return false;
  if (text.back() == '\n') text.remove_suffix(1);
  if (text.empty() || text.size() > kMaxCpuListChars) return false;
  for (const std::string_view piece : Split(text, ',')) {
    if (piece.empty()) return false;
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos) {
      const auto cpu = ParseDecimal(piece);
      if (!cpu || !Insert(cpus, *cpu)) return false;
      continue;
    }
    const auto first = ParseDecimal(piece.substr(0, dash));
    const auto last = ParseDecimal(piece.substr(dash + 1));
    if (!first || !last || *last < *first || *last - *first > kMaxRangeWidth) return false;
    if (*last > kMaxCpuNumber) return false;
    for (std::uint64_t cpu = *first; cpu <= *last; ++cpu) {
      if (!Insert(cpus, cpu)) return false;
    }
  }
  return !cpus.empty();
}

std::optional<std::string> ParseBootId(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (text.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash_position = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_position ? text[i] != '-' : !LowerHex(text[i])) return std::nullopt;
  }
  return std::string(text);
}

}  // namespace ostrel::core
