#pragma once

// What the paint program keeps in the key-value preference store: the preference store as the
// paint store and the colour picker obtain it, and the account scope as it enters their keys.

#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <functional>
#include <string>
#include <string_view>

namespace diro::paint {

// Gives the preference store when it is first needed; a failure counts as the store not being
// available. Empty: the application's shared store.
using DiroPreferenceSource = std::function<platform::Task<platform::PreferenceStore*>()>;

// The store `source` gives (the shared store for an empty source).
platform::Task<platform::PreferenceStore*> obtainPreferences(const DiroPreferenceSource& source);


// Where the colour picker keeps the last choice of `profile` for `scope`: "diro.glow.color." +
// the encoded scope + "." + the profile (not encoded). An RGB value, or -1 for a cleared choice.
std::string diroGlowColorKey(std::string_view scope, std::string_view profile);

}  // namespace diro::paint
