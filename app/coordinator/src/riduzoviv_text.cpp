/*
 * Works on UTF-8 text by code points rather than bytes: finding and collapsing white space,
 * cutting text into pieces, and converting to and from UTF-32. The walks share one decoding step
 * that advances by at least one byte whatever it meets, so malformed text neither stops them nor
 * loses bytes. The id test and the UTF-16 ordering do without that walk.
 */
#include "riduzoviv_text.h"

#include <glib.h>

#include <algorithm>

namespace diro::coordinator::detail {
namespace {

// The code point at `at`, its length and whether it is a valid character; a byte that starts
// no valid character is taken as itself, one byte long, so a walk always moves on.
struct CodePoint {
  gunichar value;
  std::size_t length;
  bool valid;
};

// `at` must lie before the end of `text`. The bytes C3 A9 give U+00E9 with length 2; a lone C3
// gives the value C3 with length 1, marked invalid. GLib's two error values stand for a malformed
// and a cut-off sequence, and both are handled this way.
CodePoint codePointAt(std::string_view text, std::size_t at) {
  const char* start = text.data() + at;
  const gssize left = static_cast<gssize>(text.size() - at);
  gunichar value = g_utf8_get_char_validated(start, left);
  if (value == static_cast<gunichar>(-1) || value == static_cast<gunichar>(-2)) {
    return {static_cast<unsigned char>(*start), 1, false};
  }
  const char* next = g_utf8_next_char(start);
  return {value, static_cast<std::size_t>(next - start), true};
}

// White space as the platform's trimming counts it; a byte that is no character never is.
bool isSpace(const CodePoint& c) { return c.valid && platform::diroIsSpaceOrMark(c.value); }

}  // namespace

bool containsWhiteSpace(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = codePointAt(text, at);
    if (isSpace(c)) return true;
    at += c.length;
  }
  return false;
}

// Compares with fixed ASCII ranges, so the locale has no say and accented letters are refused, as
// is empty text.
bool isPlainId(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  });
}

// Joined together, the pieces give the text back unchanged: "abcde" by 2 becomes "ab", "cd", "e".
// Empty text gives no pieces, and a size of 0 is never reached by the count, so the text stays in
// one piece.
std::vector<std::string> codePointPieces(std::string_view text, std::size_t codePoints) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    at += codePointAt(text, at).length;
    if (++count == codePoints) {
      pieces.emplace_back(text.substr(start, at - start));
      start = at;
      count = 0;
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

// Runs at the ends shrink to one space too and are not trimmed away: "  a  b " becomes " a b ".
std::string collapseWhiteSpace(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool inSpace = false;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = codePointAt(text, at);
    if (isSpace(c)) {
      if (!inSpace) collapsed += ' ';
      inSpace = true;
    } else {
      collapsed.append(text.substr(at, c.length));
      inSpace = false;
    }
    at += c.length;
  }
  return collapsed;
}

std::u32string codePointsOf(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = codePointAt(text, at);
    // An invalid byte enters as the code point of the same number, so converting back with utf8Of
    // yields different bytes for it: a lone E9 returns as C3 A9.
    points.push_back(static_cast<char32_t>(c.value));
    at += c.length;
  }
  return points;
}

std::string utf8Of(std::u32string_view codePoints) {
  std::string text;
  text.reserve(codePoints.size());
  // g_unichar_to_utf8 can write up to 6 bytes and adds no terminator, hence the explicit length
  // below.
  char buffer[6];
  for (char32_t c : codePoints) {
    const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    text.append(buffer, static_cast<std::size_t>(length));
  }
  return text;
}

// Differs from byte order beyond the Basic Multilingual Plane: U+1F600 starts with the unit D83D
// and so sorts before U+FF5E, although its UTF-8 bytes sort after.
bool utf16Less(std::string_view a, std::string_view b) { return platform::toUtf16(a) < platform::toUtf16(b); }

}  // namespace diro::coordinator::detail
