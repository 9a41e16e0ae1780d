/*
 * Keeps one memorising state per scope as JSON text in the preference store. Loading returns an
 * empty state when nothing is stored or the text cannot be read, and in the second case remembers
 * the raw text. The next save writes that text under a second key before it replaces the original,
 * so the two methods depend on the same store object being used for both.
 */
#include <diro/bible/verse_memory_store.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

namespace diro::bible {
namespace {

constexpr const char* kPrefix = "diro_remember_that_verse_v1_";

bool safeUnit(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
         unit == u'_' || unit == u'-';
}

}  // namespace

RememberThatVerseStore::RememberThatVerseStore(std::string scope, platform::PreferenceStore* preferences)
    : key_(keyFor(scope)), preferences_(preferences) {}

// Each UTF-16 unit outside letters, digits, underscore and hyphen becomes one underscore, so
// "user.1" ends the key as "user_1" and a character made of a surrogate pair gives two
// underscores.
std::string RememberThatVerseStore::keyFor(const std::string& scope) {
  std::string key = kPrefix;
  for (char16_t unit : platform::toUtf16(scope)) key.push_back(safeUnit(unit) ? static_cast<char>(unit) : '_');
  return key;
}

platform::PreferenceStore& RememberThatVerseStore::preferences() {
  // The shared store is looked up at first use, and just when the constructor was given none.
  if (!preferences_) preferences_ = &platform::PreferenceStore::shared();
  return *preferences_;
}

platform::Task<RememberThatVerseState> RememberThatVerseStore::load() {
  platform::PreferenceStore& store = preferences();
  // A value of another type throws instead of counting as no memory, which a later save would
  // overwrite.
  if (store.contains(key_) && !store.getString(key_)) {
    throw StateError("The verse memory is stored as something other than text.");
  }
  std::optional<std::string> stored = store.getString(key_);
  if (!stored) co_return RememberThatVerseState();
  platform::OrderedJson object = platform::parseOrderedJsonOrDiscarded(*stored);
  try {
    // Caught just below, so text that is not an object takes the same path as text with malformed
    // fields.
    if (!object.is_object()) throw FormatError("The verse memory is not an object.");
    RememberThatVerseState state = RememberThatVerseState::fromJson(object);
    unreadable_.reset();
    co_return state;
  } catch (const FormatError&) {
    unreadable_ = *stored;
  }
  co_return RememberThatVerseState();
}

// The state is taken by value, so the coroutine holds its own copy across the waits.
platform::Task<void> RememberThatVerseStore::save(RememberThatVerseState state) {
  platform::PreferenceStore& store = preferences();
  if (unreadable_) {
    // Kept aside before the text that could not be read is replaced.
    platform::PreferenceWrite keepingAside = store.setString(key_ + ".unreadable", *unreadable_);
    const bool keptAside = co_await keepingAside;
    if (!keptAside) throw StateError("Verse progress could not be saved.");
    // Cleared after the copy is known to be written; if that write fails, the next save tries
    // again and the original stays in place.
    unreadable_.reset();
  }
  platform::PreferenceWrite writing = store.setString(key_, state.toJson().dump());
  const bool written = co_await writing;
  if (!written) throw StateError("Verse progress could not be saved.");
  co_return;
}

}  // namespace diro::bible
