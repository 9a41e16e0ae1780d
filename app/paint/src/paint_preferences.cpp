/*
 * Picks the preference store to use and builds the key for a glow colour.
 */
#include <diro/paint/paint_preferences.h>
#include <diro/platform/text_helpers.h>

#include <diro/platform/errors.h>

#include <glib.h>

namespace diro::paint {

platform::Task<platform::PreferenceStore*> obtainPreferences(const DiroPreferenceSource& source) {
  // No source means the shared store; a source that yields null throws instead of falling back to
  // it.
  if (!source) co_return &platform::PreferenceStore::shared();
  platform::Task<platform::PreferenceStore*> obtaining = source();
  platform::PreferenceStore* store = co_await std::move(obtaining);
  if (!store) throw StateError("The preference store is not available.");
  co_return store;
}

std::string diroGlowColorKey(std::string_view scope, std::string_view profile) {
  return "diro.glow.color." + platform::diroUriComponent(scope) + "." + std::string(profile);
}

}  // namespace diro::paint
