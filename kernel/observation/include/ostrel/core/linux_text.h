#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::core {

// All-digit text as an unsigned 64-bit number; nothing on any other byte, on an empty text
// or on overflow.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits);

// Every piece between separators, empty pieces included ("" gives one empty piece).
std::vector<std::string_view> Split(std::string_view text, char separator);

// The kernel's CPU list format ("0-3,6,8-11") into `cpus`, which must start empty for the
// duplicate rule to hold. Refuses empty pieces, signs, spaces, ranges wider than 255, numbers
// above 4095, repeats and more than 256 members.
bool ParseCpuList(std::string_view text, std::set<std::uint32_t>& cpus);

// A boot id as the kernel writes it: 36 lower-case hexadecimal characters with dashes at 8,
// 13, 18 and 23, optionally followed by one line feed. Answers the id without the line feed.
std::optional<std::string> ParseBootId(std::string_view text);

}  // namespace ostrel::core
