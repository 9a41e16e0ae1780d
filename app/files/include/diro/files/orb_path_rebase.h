#pragma once

// After the folder engine moved entries, the saved Orbits and orb placements that pointed into
// them follow: an Orbit of a moved folder (or of anything below it) takes the new path and
// name, and every placement kept for a moved orb or on a moved folder's canvas is dropped. The
// engine reports canonical paths while Orbits and placement keys start with the storage root
// as the user reached it (perhaps through a link), so both forms are mapped.

#include <diro/files/file_orbs_store.h>
#include <diro/files/orb_file_operations.h>
#include <diro/platform/task.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace diro::files {

class DiroOrbPathMap {
 public:
  // `canonicalRoot` is `root` with every link resolved.
  DiroOrbPathMap(const DiroPathChanges& changes, const std::string& root, const std::string& canonicalRoot);

  // The new path of `path`: of itself when it moved, else of its nearest moved ancestor
  // followed by the rest of the path; nothing when neither it nor an ancestor moved.
  std::optional<std::string> mapped(std::string_view path) const;
  // Whether the placement under `key` ("<canvas folder>::<orb path>") names a moved canvas
  // folder or a moved orb. A key without "::" never does.
  bool affectsLayout(std::string_view key) const;

 private:
  std::map<std::string, std::string, std::less<>> changes_;
};

// The preferences with the Orbits of `location` moved along `map` (only the first Orbit of
// each key kept), the affected placements dropped and `layoutUpdates` put in.
DiroFileOrbPreferences diroRebaseOrbPreferences(const DiroFileOrbPreferences& preferences, const DiroOrbPathMap& map,
                                                DiroOrbitLocation location, const DiroOrbLayouts& layoutUpdates = {});

// Resolves `root`, then updates the store with diroRebaseOrbPreferences; fails when the root
// cannot be resolved or the store cannot be updated.
platform::Task<DiroFileOrbPreferences> diroRebaseOrbPaths(const DiroFileOrbStore& store, std::string root,
                                                          DiroOrbitLocation location, DiroPathChanges changes,
                                                          DiroOrbLayouts layoutUpdates = {});

}  // namespace diro::files
