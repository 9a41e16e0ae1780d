#pragma once

// DiroDashFavoritesStore: the dashboard's eight favourite slots in the preference store, under
// "diro.kaelo_dash.favorites.v1" as a list of exactly eight strings in slot order ("" for an
// empty slot; one destination may stand in several slots).
//
// load() treats a value of another shape (missing, not a list, not eight entries) as no
// favourites and writes nothing; an entry that is not one of the ids offered reads as empty.
// It fails only when the preference store itself cannot be read.

#include <diro/platform/preferences.h>
#include <diro/platform/task.h>

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::dashboard {

inline constexpr int kDiroDashFavoriteSlotCount = 8;
using DiroDashFavoriteSlots = std::array<std::optional<std::string>, kDiroDashFavoriteSlotCount>;

class DiroDashFavoritesStore {
 public:
  static constexpr const char* kPreferenceKey = "diro.kaelo_dash.favorites.v1";

  // None: the application's preference store.
  explicit DiroDashFavoritesStore(platform::PreferenceStore* preferences = nullptr);
  virtual ~DiroDashFavoritesStore() = default;

  virtual platform::Task<DiroDashFavoriteSlots> load(std::set<std::string> validIds) const;
  // ArgumentError (name "slots", message "Requires eight slots", the length as its value) for
  // any other length; StateError "Favorites could not be saved" when the store did not write.
  virtual platform::Task<void> save(std::vector<std::optional<std::string>> slots) const;

 private:
  platform::PreferenceStore& preferences() const;

  platform::PreferenceStore* preferences_;
};

}  // namespace diro::dashboard
