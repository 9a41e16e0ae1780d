#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/core/cpu_set.h"

namespace ostrel::core {

// All-digit text as an unsigned 64-bit number; nothing on any other byte, on an empty text
// or on overflow. Inline: /proc/stat alone holds a few hundred numbers per reading.
inline std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // Up to 19 digits cannot overflow 64 bits: only longer numbers need the check per digit.
  constexpr std::size_t kAlwaysFits = 19;
  if (digits.size() <= kAlwaysFits) {
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
  }
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Every piece between separators, empty pieces included ("" gives one empty piece).
std::vector<std::string_view> Split(std::string_view text, char separator);

// Hands the pieces that Split would give to `visit` one by one, without building the list;
// stops at the first piece for which `visit` answers false and then answers false itself.
template <typename Visit>
bool VisitPieces(std::string_view text, char separator, Visit&& visit) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) return visit(text.substr(start));
    if (!visit(text.substr(start, end - start))) return false;
    start = end + 1;
  }
}

// True when every byte of `text` is a tab, a line feed, a carriage return or a byte from
// 0x20 up to `highest`.
bool PlainTextBytes(std::string_view text, unsigned char highest);

// The kernel's CPU list format ("0-3,6,8-11") into `cpus`, which must start empty for the
// duplicate rule to hold. Refuses empty pieces, signs, spaces, ranges wider than 255, numbers
// above 4095, repeats and more than 256 members.
bool ParseCpuList(std::string_view text, CpuSet& cpus);

// A boot id as the kernel writes it: 36 lower-case hexadecimal characters with dashes at 8,
// 13, 18 and 23, optionally followed by one line feed. Answers the id without the line feed.
std::optional<std::string> ParseBootId(std::string_view text);

}  // namespace ostrel::core
