#include "jobs_text.h"

#include <diro/platform/text_helpers.h>

#include <glib.h>

namespace diro::jobs::detail {

std::optional<std::size_t> utf16Length(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  std::size_t units = 0;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  }
  return units;
}

std::optional<std::size_t> codePoints(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

std::string trimmed(std::string_view text) { return platform::diroTrimmedText(text); }

std::optional<std::string> limitedText(const platform::Json& map, const char* key, std::size_t limit) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return std::string();
  if (!found->is_string()) return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  auto length = utf16Length(text);
  if (!length || *length > limit) return std::nullopt;
  return text;
}

}  // namespace diro::jobs::detail
