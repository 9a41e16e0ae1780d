#include "text.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace diro::accounts::detail {
namespace {

bool isWhiteSpace(gunichar c) {
  constexpr std::array<gunichar, 15> kSpaces = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,
                                                0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
  if (c >= 0x2000 && c <= 0x200A) return true;
  return std::find(kSpaces.begin(), kSpaces.end(), c) != kSpaces.end();
}

// The length of the white space character that starts `text`, or 0.
std::size_t leadingSpace(std::string_view text) {
  if (text.empty()) return 0;
  const gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isWhiteSpace(c)) {
    return 0;
  }
  return static_cast<std::size_t>(g_utf8_next_char(text.data()) - text.data());
}

// The length of the white space character that ends `text`, or 0.
std::size_t trailingSpace(std::string_view text) {
  // A UTF-8 character is at most four bytes; find where the last one starts.
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const std::string_view tail = text.substr(text.size() - length);
    if ((static_cast<unsigned char>(tail.front()) & 0xC0) == 0x80) continue;
    return leadingSpace(tail) == length ? length : 0;
  }
  return 0;
}

}  // namespace

std::string trimmed(std::string_view text) {
  while (std::size_t length = leadingSpace(text)) text.remove_prefix(length);
  while (std::size_t length = trailingSpace(text)) text.remove_suffix(length);
  return std::string(text);
}

std::size_t characterCount(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text.size();
  return static_cast<std::size_t>(
      g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<platform::Json> parseJsonOrNothing(std::string_view body) {
  platform::Json value = platform::parseJsonOrDiscarded(body);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<std::string> nonEmptyString(const platform::Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  return text;
}



}  // namespace diro::accounts::detail
