/*
 * Implements the predicates used to check report JSON. They answer false for a wrong type or bad
 * content and leave raising an error to the caller. The text checks build on one another:
 * isFilledText lets isTextUpTo settle type and length first, then asks isBlank about the content.
 */
#include "report_rules.h"

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

namespace diro::finance::detail {

namespace {

bool isWhiteSpace(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

bool isBlank(std::string_view text) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    gunichar c = g_utf8_get_char_validated(at, end - at);
    // GLib yields -1 for an invalid sequence and -2 for a truncated one; either counts as content,
    // so malformed text is not blank.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return false;
    if (!isWhiteSpace(c)) return false;
    at = g_utf8_next_char(at);
  }
  return true;
}

bool isTextUpTo(const platform::OrderedJson& value, int limit) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  // UTF-8 never needs fewer bytes than UTF-16 needs units (a four-byte character is two units), so
  // a small enough byte count skips the exact count.
  return text.size() <= static_cast<std::size_t>(limit) || platform::utf16Length(text) <= limit;
}

bool isFilledText(const platform::OrderedJson& value, int limit) {
  return isTextUpTo(value, limit) && !isBlank(value.get_ref<const std::string&>());
}

bool hasExactly(const platform::OrderedJson& value, std::initializer_list<std::string_view> keys) {
  // Equal counts plus every key present rule out extra members, provided the listed keys are
  // distinct.
  if (!value.is_object() || value.size() != keys.size()) return false;
  for (std::string_view key : keys) {
    if (!value.contains(key)) return false;
  }
  return true;
}

bool parsesAsIsoDate(const platform::OrderedJson& value) {
  if (!value.is_string()) return false;
  try {
    platform::parseIsoDateTime(value.get_ref<const std::string&>());
    return true;
  } catch (const FormatError&) {
    return false;
  }
}

std::string textOr(const platform::OrderedJson& object, std::string_view key) {
  const platform::OrderedJson& value = zuVaderezuzMember(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace diro::finance::detail
