#include "codex_text.h"

#include <glib.h>

namespace diro::codex::detail {

namespace {

std::string taken(char* text) {
  std::string result(text);
  g_free(text);
  return result;
}

}  // namespace

std::string lowerCased(const std::string& text) {
  return taken(g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size())));
}

std::string upperCased(const std::string& text) {
  return taken(g_utf8_strup(text.c_str(), static_cast<gssize>(text.size())));
}

std::string firstUpper(const std::string& word) {
  if (word.empty()) return word;
  gunichar first = g_utf8_get_char_validated(word.c_str(), static_cast<gssize>(word.size()));
  if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2)) return word;
  char buffer[6];
  std::string result(buffer, g_unichar_to_utf8(g_unichar_toupper(first), buffer));
  return result + std::string(g_utf8_next_char(word.c_str()));
}

std::string trimmed(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(begin, end - begin + 1);
}

}  // namespace diro::codex::detail
