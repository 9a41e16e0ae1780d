/*
 * Persists the favourite slots as one string list under a single preference key, one entry per
 * slot in slot order. Saving writes the whole list at once, and loading restores each id to its
 * position.
 */
#include <diro/dashboard/dash_favorites_store.h>

#include <diro/platform/errors.h>

namespace diro::dashboard {

DiroDashFavoritesStore::DiroDashFavoritesStore(platform::PreferenceStore* preferences)
    : preferences_(preferences) {}

// Without a store of its own, each call falls back to the shared one.
platform::PreferenceStore& DiroDashFavoritesStore::preferences() const {
  return preferences_ ? *preferences_ : platform::PreferenceStore::shared();
}

platform::Task<DiroDashFavoriteSlots> DiroDashFavoritesStore::load(std::set<std::string> validIds) const {
  std::optional<std::vector<std::string>> stored = preferences().getStringList(kPreferenceKey);
  DiroDashFavoriteSlots slots;
  // A missing list or one of another length gives untouched slots, never a partial restore.
  if (!stored || stored->size() != slots.size()) co_return slots;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // An id outside validIds leaves its slot unset; later ids don't move up.
    if (validIds.contains((*stored)[i])) slots[i] = (*stored)[i];
  }
  co_return slots;
}

platform::Task<void> DiroDashFavoritesStore::save(std::vector<std::optional<std::string>> slots) const {
  if (slots.size() != kDiroDashFavoriteSlotCount) {
    throw ArgumentError("slots", std::to_string(slots.size()), "Requires eight slots");
  }
  std::vector<std::string> entries;
  for (const std::optional<std::string>& slot : slots) entries.push_back(slot.value_or(""));
  platform::PreferenceWrite writing = preferences().setStringList(kPreferenceKey, entries);
  const bool written = co_await writing;
  if (!written) {
    throw StateError("Favorites could not be saved");
  }
  co_return;
}

}  // namespace diro::dashboard
