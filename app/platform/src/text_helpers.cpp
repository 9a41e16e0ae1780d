/*
 * Small text helpers: trimming and splitting at white space, lower-casing, cutting out segments,
 * percent-encoding, and normalising U.S. phone input. Trimming and splitting share isSpaceAt,
 * which steps through UTF-8 one character at a time and keeps malformed bytes as ordinary text.
 * The phone functions first reduce the input to its ASCII digits and throw FormatError when the
 * count does not fit.
 */
#include <diro/platform/text_helpers.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace diro::platform {

namespace {

// Whether the character at `at` is white space by `isSpace`; `length` becomes its length in
// bytes. A byte that starts no valid character is one byte long and never white space, so a
// walk always moves on and keeps it.
template <class IsSpace>
bool isSpaceAt(std::string_view text, std::size_t at, std::size_t& length, IsSpace isSpace) {
  const char* start = text.data() + at;
  // The remaining length bounds the read, as a string_view need not end in a NUL.
  const gunichar c = g_utf8_get_char_validated(start, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
    length = 1;
    return false;
  }
  length = static_cast<std::size_t>(g_utf8_next_char(start) - start);
  return isSpace(c);
}

template <class IsSpace>
std::string_view trimmedBy(std::string_view text, IsSpace isSpace) {
  // Scans forward only, moving end past each non-space character. For " a b " begin is 1 and end
  // becomes 2, then 4, giving "a b". Text that is all white space leaves end equal to begin. The
  // result points into the caller's text and must not outlive it.
  std::size_t begin = 0;
  std::size_t length = 0;
  while (begin < text.size() && isSpaceAt(text, begin, length, isSpace)) begin += length;
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size(); at += length) {
    if (!isSpaceAt(text, at, length, isSpace)) end = at + length;
  }
  return text.substr(begin, end - begin);
}

bool isGlibSpace(gunichar c) { return g_unichar_isspace(c); }

std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

// GLib does not class U+FEFF as white space, so it is tested separately. diroTrimmedText therefore
// keeps that mark, while diroTrimSpaceAndMark removes it.
bool diroIsSpaceOrMark(char32_t c) { return c == 0xFEFF || g_unichar_isspace(c); }

std::string diroTrimmedText(std::string_view text) { return std::string(trimmedBy(text, isGlibSpace)); }

std::string_view diroTrimSpaceAndMark(std::string_view text) { return trimmedBy(text, diroIsSpaceOrMark); }

bool diroIsBlank(std::string_view text) { return diroTrimSpaceAndMark(text).empty(); }

std::vector<std::string> diroSplitAtSpaceAndMark(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    if (isSpaceAt(text, at, length, diroIsSpaceOrMark)) {
      // Runs of separators produce no empty pieces.
      if (!current.empty()) pieces.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied explicitly.
      current.clear();
    } else {
      current.append(text.substr(at, length));
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

std::string diroLowerCased(std::string_view text) {
  // An empty view may hold a null pointer, which must not reach GLib.
  if (text.empty()) return {};
  std::unique_ptr<gchar, decltype(&g_free)> lower(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), g_free);
  return lower ? std::string(lower.get()) : std::string(text);
}

std::string diroFirstSegment(std::string_view text) {
  // Without a '#', find returns npos and substr takes the whole text.
  return std::string(text.substr(0, text.find('#')));
}

std::string diroLastSegment(std::string_view text, std::string_view delimiter) {
  // rfind would match an empty delimiter at the very end and yield an empty segment.
  if (delimiter.empty()) return std::string(text);
  const auto at = text.rfind(delimiter);
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(at + delimiter.size()));
}

namespace {

// Works byte by byte, so "é" in UTF-8 becomes "%C3%A9". A '%' is escaped too, so encoding twice
// turns "%20" into "%2520".
std::string escapedComponent(std::string_view text, std::string_view alsoKept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because a negative char would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        (c != '\0' && alsoKept.find(c) != std::string_view::npos)) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    }
  }
  return result;
}

}  // namespace

// Keeps the same characters as JavaScript's encodeURIComponent; the strict variant escapes these
// five as well.
std::string diroUriComponent(std::string_view text) { return escapedComponent(text, "!*'()"); }

std::string diroUriStrictComponent(std::string_view text) { return escapedComponent(text, {}); }

bool diroCanRenderVideo(std::string_view name) {
  static constexpr std::array<std::string_view, 10> extensions = {
      "mp4", "webm", "mkv", "mov", "m4v", "avi", "mpeg", "mpg", "3gp", "wmv"};
  // Only the part after the last dot counts, so "clip.mp4.txt" does not match.
  std::string extension = diroLastSegment(name, ".");
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::string normalizeUsAreaCode(std::string_view text) {
  std::string digits = digitsOf(text);
  // "1 (415)" gives "1415" and then "415".
  if (digits.size() == 4 && digits.front() == '1') digits.erase(0, 1);
  // The size is tested first, so digits[0] exists; codes starting with 0 or 1 are refused.
  if (digits.size() != 3 || digits[0] < '2') {
    throw FormatError("Enter a three-digit U.S. area code (optional leading 1).");
  }
  return digits;
}

std::string normalizeUsCallNumber(std::string_view text) {
  // Checked before digits are extracted, which would reduce it to "86" and refuse it.
  if (text == "*86") return std::string(text);
  const std::string digits = digitsOf(text);
  // "(212) 555-0100" becomes "+12125550100", the same as with a leading 1.
  if (digits.size() == 10) return "+1" + digits;
  if (digits.size() == 11 && digits.front() == '1') return "+" + digits;
  throw FormatError("Enter a valid 10-digit U.S. phone number.");
}

}  // namespace diro::platform
