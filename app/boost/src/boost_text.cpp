/*
 * Classifies white space one UTF-8 character at a time, and builds trimming and splitting on that
 * single test so both agree on what a space is. isSpaceAt reports the character's byte length, and
 * the loops step by it.
 */
#include "boost_text.h"

#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <memory>

namespace diro::boost::detail {
namespace {

// A malformed or cut-off sequence counts as one non-space byte, so loops still advance and the
// byte is kept.
bool isSpaceAt(std::string_view text, std::size_t at, std::size_t& length) {
  const char* start = text.data() + at;
  gunichar c = g_utf8_get_char_validated(start, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
    length = 1;
    return false;
  }
  length = static_cast<std::size_t>(g_utf8_next_char(start) - start);
  return g_unichar_isspace(c) || c == 0xFEFF;
}

}  // namespace

// The view points into the caller's storage. For "  a b ", begin stops at 2 and end at 5, giving
// "a b".
std::string_view trimmed(std::string_view text) {
  std::size_t begin = 0;
  std::size_t length = 0;
  while (begin < text.size() && isSpaceAt(text, begin, length)) begin += length;
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size(); at += length) {
    if (!isSpaceAt(text, at, length)) end = at + length;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    if (isSpaceAt(text, at, length)) {
      if (!current.empty()) pieces.push_back(std::move(current));
      // A moved-from string has an unspecified value; clearing it makes the next piece start
      // empty.
      current.clear();
    } else {
      current.append(text.substr(at, length));
    }
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

int utf16Units(std::string_view text) { return platform::utf16Length(text); }

std::string lowerCased(std::string_view text) {
  std::unique_ptr<gchar, decltype(&g_free)> lower(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), g_free);
  return lower ? std::string(lower.get()) : std::string(text);
}

}  // namespace diro::boost::detail
