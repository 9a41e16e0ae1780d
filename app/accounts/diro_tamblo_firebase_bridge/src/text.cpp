#include "text.h"

#include <glib.h>

namespace diro::accounts::detail {

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<platform::Json> parseJsonOrNothing(std::string_view body) {
  platform::Json value = platform::Json::parse(body, nullptr, false);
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

std::string urlEncoded(std::string_view value) {
  const std::string copy(value);
  gchar* escaped = g_uri_escape_string(copy.c_str(), nullptr, FALSE);
  std::string result = escaped ? escaped : "";
  g_free(escaped);
  return result;
}

}  // namespace diro::accounts::detail
