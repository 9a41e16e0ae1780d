#include <diro/paint/paint_preferences.h>

#include <diro/platform/errors.h>

#include <glib.h>

namespace diro::paint {

platform::Task<platform::PreferenceStore*> obtainPreferences(const DiroPreferenceSource& source) {
  if (!source) co_return &platform::PreferenceStore::shared();
  platform::Task<platform::PreferenceStore*> obtaining = source();
  platform::PreferenceStore* store = co_await std::move(obtaining);
  if (!store) throw StateError("The preference store is not available.");
  co_return store;
}

std::string diroUriComponent(std::string_view text) {
  const std::string copy(text);
  gchar* escaped = g_uri_escape_string(copy.c_str(), "!*'()", FALSE);
  std::string encoded = escaped;
  g_free(escaped);
  return encoded;
}

std::string diroGlowColorKey(std::string_view scope, std::string_view profile) {
  return "diro.glow.color." + diroUriComponent(scope) + "." + std::string(profile);
}

}  // namespace diro::paint
