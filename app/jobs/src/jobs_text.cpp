/*
 * Checks UTF-8 with GLib before measuring it, and reads length-limited strings out of JSON maps
 * using the UTF-16 measure, so malformed text is refused there as well.
 */
#include "jobs_text.h"

#include <diro/platform/utf16_text.h>

#include <glib.h>

namespace diro::jobs::detail {

std::optional<std::size_t> utf16Length(std::string_view text) {
  // Given an explicit length, GLib also refuses text with a NUL byte inside it.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return static_cast<std::size_t>(platform::utf16Length(text));
}

std::optional<std::size_t> codePoints(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  return static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
}

std::optional<std::string> limitedText(const platform::Json& map, const char* key, std::size_t limit) {
  auto found = map.find(key);
  // An empty string counts as success, so callers must test the optional itself.
  if (found == map.end() || found->is_null()) return std::string();
  if (!found->is_string()) return std::nullopt;
  const std::string& text = found->get_ref<const std::string&>();
  auto length = utf16Length(text);
  if (!length || *length > limit) return std::nullopt;
  return text;
}

}  // namespace diro::jobs::detail
