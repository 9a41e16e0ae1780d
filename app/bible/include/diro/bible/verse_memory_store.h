#pragma once

// RememberThatVerseStore: the verse memory of one account scope, one JSON text in the
// preference store under "diro_remember_that_verse_v1_" + the scope made safe (every UTF-16
// unit outside A-Z, a-z, 0-9, "_" and "-" becomes "_").
//
// load() makes the best of a damaged text (see RememberThatVerseState::fromJson); a text it
// cannot read at all gives the empty state, and before the first save() replaces it the text
// is copied once to the same key followed by ".unreadable", so no count or claimed level is
// lost for good.
//
//   RememberThatVerseStore store(uid.empty() ? "signed-out" : uid);
//   RememberThatVerseState state = co_await store.load();
//   co_await store.save(state.select(verse));

#include <diro/bible/verse_memory.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <optional>
#include <string>

namespace diro::bible {

class RememberThatVerseStore {
 public:
  // `preferences`: by default the application's store, fetched on the first load or save.
  explicit RememberThatVerseStore(std::string scope, platform::PreferenceStore* preferences = nullptr);

  static std::string keyFor(const std::string& scope);
  const std::string& key() const { return key_; }

  // The saved state; the empty state when nothing is saved or the text cannot be read. The
  // preference store's own errors (and a value of another type under the key) reach the caller.
  platform::Task<RememberThatVerseState> load();
  // Replaces the stored text whole. StateError "Verse progress could not be saved." when the
  // preference store did not write (the previous text stays).
  platform::Task<void> save(RememberThatVerseState state);

 private:
  platform::PreferenceStore& preferences();

  std::string key_;
  platform::PreferenceStore* preferences_;
  // The text the last load could not read, until it has been copied aside.
  std::optional<std::string> unreadable_;
};

}  // namespace diro::bible
