#include "riduzoviv_text.h"

#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <memory>

namespace diro::coordinator::detail {
namespace {

// The code point at `at` and its length; a byte that starts no valid character is taken as
// itself, so a walk always moves on.
std::pair<gunichar, std::size_t> codePointAt(std::string_view text, std::size_t at) {
  const char* start = text.data() + at;
  const gssize left = static_cast<gssize>(text.size() - at);
  gunichar value = g_utf8_get_char_validated(start, left);
  if (value == static_cast<gunichar>(-1) || value == static_cast<gunichar>(-2)) {
    return {static_cast<unsigned char>(*start), 1};
  }
  const char* next = g_utf8_next_char(start);
  return {value, static_cast<std::size_t>(next - start)};
}

bool isSpace(gunichar c) { return g_unichar_isspace(c) || c == 0xFEFF; }

}  // namespace

std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto [c, length] = codePointAt(text, begin);
    if (!isSpace(c)) break;
    begin += length;
  }
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    auto [c, length] = codePointAt(text, at);
    at += length;
    if (!isSpace(c)) end = at;
  }
  return text.substr(begin, end - begin);
}

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

bool containsWhiteSpace(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = codePointAt(text, at);
    if (isSpace(c)) return true;
    at += length;
  }
  return false;
}

int utf16Units(std::string_view text) { return platform::utf16Length(text); }

std::string lowerCased(std::string_view text) {
  std::unique_ptr<gchar, decltype(&g_free)> lower(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), g_free);
  return lower ? std::string(lower.get()) : std::string(text);
}

bool isPlainId(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  });
}

std::vector<std::string> codePointPieces(std::string_view text, std::size_t codePoints) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    at += codePointAt(text, at).second;
    if (++count == codePoints) {
      pieces.emplace_back(text.substr(start, at - start));
      start = at;
      count = 0;
    }
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = codePointAt(text, at);
    if (isSpace(c)) {
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(at, length));
    }
    at += length;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

std::string collapseWhiteSpace(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool inSpace = false;
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = codePointAt(text, at);
    if (isSpace(c)) {
      if (!inSpace) collapsed += ' ';
      inSpace = true;
    } else {
      collapsed.append(text.substr(at, length));
      inSpace = false;
    }
    at += length;
  }
  return collapsed;
}

std::u32string codePointsOf(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = codePointAt(text, at);
    points.push_back(static_cast<char32_t>(c));
    at += length;
  }
  return points;
}

std::string utf8Of(std::u32string_view codePoints) {
  std::string text;
  text.reserve(codePoints.size());
  char buffer[6];
  for (char32_t c : codePoints) {
    const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    text.append(buffer, static_cast<std::size_t>(length));
  }
  return text;
}

bool utf16Less(std::string_view a, std::string_view b) { return platform::toUtf16(a) < platform::toUtf16(b); }

}  // namespace diro::coordinator::detail
