/*
 * Checks and parses the short texts that kernel files hold: plain bytes, CPU lists and boot ids.
 * The parsers accept one trailing newline and refuse anything else out of form rather than
 * repairing it.
 */
#include "ostrel/core/linux_text.h"

#include <limits>

namespace ostrel::core {
namespace {

constexpr std::size_t kMaxCpuListChars = 4096;
constexpr std::uint64_t kMaxCpuNumber = 4095;
constexpr std::uint64_t kMaxRangeWidth = 255;
constexpr std::size_t kMaxCpus = 256;

// The range test comes before the narrowing cast, and the size test stops the 257th CPU.
bool Insert(CpuSet& cpus, std::uint64_t cpu) {
  if (cpu > kMaxCpuNumber || cpus.size() >= kMaxCpus) return false;
  // A number listed twice makes the list invalid.
  return cpus.insert(static_cast<std::uint32_t>(cpu)).second;
}

bool LowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool PlainTextBytes(std::string_view text, unsigned char highest) {
  // Byte arithmetic without an early exit: the compiler checks many bytes at a time.
  unsigned char refused = 0;
  for (const char byte : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
    // character, hence the cast before comparing.
    const auto c = static_cast<unsigned char>(byte);
    const auto control = static_cast<unsigned char>((c < 0x20) & (c != '\t') & (c != '\n') & (c != '\r'));
    refused |= control | static_cast<unsigned char>(c > highest);
  }
  return refused == 0;
}

// The pieces are views into text and are valid only as long as its characters are.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  VisitPieces(text, separator, [&pieces](std::string_view piece) {
    pieces.push_back(piece);
    return true;
  });
  return pieces;
}

// Adds to cpus, so the caller passes an empty set; on failure it may hold part of the list.
// "0-2,5" gives 0, 1, 2 and 5, while "0,,2" fails on its empty piece and "0-2,1" on the repeated
// 1.
bool ParseCpuList(std::string_view text, CpuSet& cpus) {
  if (text.empty()) return false;
  if (text.back() == '\n') text.remove_suffix(1);
  if (text.empty() || text.size() > kMaxCpuListChars) return false;
  const bool parsed = VisitPieces(text, ',', [&cpus](std::string_view piece) {
    if (piece.empty()) return false;
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos) {
      const auto cpu = ParseDecimal(piece);
      return cpu && Insert(cpus, *cpu);
    }
    const auto first = ParseDecimal(piece.substr(0, dash));
    const auto last = ParseDecimal(piece.substr(dash + 1));
    // The order test comes before the subtraction, which would wrap for "3-1". The width is last
    // minus first, so 0-255 passes with 256 CPUs and 0-256 does not.
    if (!first || !last || *last < *first || *last - *first > kMaxRangeWidth) return false;
    if (*last > kMaxCpuNumber) return false;
    // A leading range, the usual whole list, sizes the set once.
    if (cpus.empty()) cpus.reserve(static_cast<std::size_t>(*last - *first + 1));
    for (std::uint64_t cpu = *first; cpu <= *last; ++cpu) {
      if (!Insert(cpus, cpu)) return false;
    }
    return true;
  });
  return parsed && !cpus.empty();
}

// Requires dashes at offsets 8, 13, 18 and 23 and lowercase hex digits elsewhere; uppercase is
// refused. The returned string is without the newline.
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
