/*
 * Makes saved orbits and layouts follow entries that were moved on disk. DiroOrbPathMap turns the
 * list of changes into a lookup for paths and layout keys, diroRebaseOrbPreferences applies it to
 * one set of preferences without touching disk or store, and diroRebaseOrbPaths runs that as a
 * store transform. The root is resolved before the map is built, because the same entry may be
 * saved under the root as given or under its canonical form.
 */
#include <diro/files/orb_path_rebase.h>

#include <diro/files/file_system.h>
#include <diro/files/orb_directory.h>
#include <diro/platform/worker.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace diro::files {
namespace {

bool isUnder(std::string_view path, std::string_view root) {
  return path == root || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

// `path` as seen through `root` when it lies below the canonical root, else unchanged.
std::string throughRoot(const std::string& path, const std::string& root, const std::string& canonicalRoot) {
  if (!isUnder(path, canonicalRoot)) return path;
  return root + path.substr(canonicalRoot.size());
}

std::vector<std::size_t> separators(std::string_view key) {
  std::vector<std::size_t> at;
  // The search advances by one character, so "a:::b" yields both 1 and 2 and the caller can try
  // either split.
  for (std::size_t found = key.find("::"); found != std::string_view::npos; found = key.find("::", found + 1)) {
    at.push_back(found);
  }
  return at;
}

// The right part names an entry of the left part's folder (or the folder itself).
bool entryOfFolder(std::string_view folder, std::string_view entry) {
  if (!entry.starts_with('/')) return false;
  if (entry == folder) return true;
  // Covers a folder such as "/", where looking for one more slash after the prefix would fail.
  if (folder.ends_with('/')) return entry.starts_with(folder);
  return entry.size() > folder.size() && entry.starts_with(folder) && entry[folder.size()] == '/';
}

}  // namespace

DiroOrbPathMap::DiroOrbPathMap(const DiroPathChanges& changes, const std::string& root,
                               const std::string& canonicalRoot) {
  for (const auto& [from, to] : changes) changes_.insert_or_assign(from, to);
  if (root == canonicalRoot) return;
  for (const auto& [from, to] : changes) {
    if (!isUnder(from, canonicalRoot)) continue;
    // Adds the second spelling. With root "/data" and canonical root "/mnt/d", a change from
    // "/mnt/d/a" to "/mnt/d/b/a" is also stored as "/data/a" to "/data/b/a".
    changes_.insert_or_assign(throughRoot(from, root, canonicalRoot), throughRoot(to, root, canonicalRoot));
  }
}

// Tries the full path and then ever shorter ancestors, so an entry's own change wins over that of
// its folder. With "/a/b" moved to "/c/b", the path "/a/b/x/y" is cut twice, rest is 4, and the
// result is "/c/b" plus "/x/y". No value means that the path did not move.
std::optional<std::string> DiroOrbPathMap::mapped(std::string_view path) const {
  std::string_view prefix = path;
  // Where the part cut off so far begins in `path`.
  std::size_t rest = path.size();
  while (true) {
    if (auto found = changes_.find(prefix); found != changes_.end()) {
      return found->second + std::string(path.substr(rest));
    }
    if (prefix == "/" || prefix.empty()) return std::nullopt;
    const std::size_t cut = prefix.rfind('/');
    if (cut == std::string_view::npos) return std::nullopt;
    rest = cut;
    prefix = cut == 0 ? std::string_view("/") : prefix.substr(0, cut);
  }
}

bool DiroOrbPathMap::affectsLayout(std::string_view key) const {
  const std::vector<std::size_t> at = separators(key);
  if (at.empty()) return false;
  std::optional<std::size_t> split;
  if (at.size() == 1 || !key.starts_with('/')) {
    split = at.front();
  } else {
    // A folder whose name holds "::": split where the entry lies inside the folder.
    for (auto it = at.rbegin(); it != at.rend(); ++it) {
      // For "/a::b::/a::b/c" the rightmost split leaves "b/c", which is not absolute; the next one
      // gives the folder "/a::b" and the entry "/a::b/c", which fit.
      if (entryOfFolder(key.substr(0, *it), key.substr(*it + 2))) {
        split = *it;
        break;
      }
    }
  }
  // A key that cannot be split counts as unaffected, so its layout is kept.
  if (!split) return false;
  return mapped(key.substr(0, *split)).has_value() || mapped(key.substr(*split + 2)).has_value();
}

DiroFileOrbPreferences diroRebaseOrbPreferences(const DiroFileOrbPreferences& preferences, const DiroOrbPathMap& map,
                                                DiroOrbitLocation location, const DiroOrbLayouts& layoutUpdates) {
  std::vector<DiroOrbitRecord> orbits;
  std::set<std::string> keys;
  for (const DiroOrbitRecord& orbit : preferences.orbits()) {
    std::string path = orbit.path();
    // Orbits at other locations keep their paths, even if the text equals a moved one.
    if (orbit.location() == location) {
      if (auto moved = map.mapped(path)) path = *moved;
    }
    std::string key = std::string(name(orbit.location())) + ":" +
                      (orbit.location() == DiroOrbitLocation::cloud ? orbit.id() : path);
    // After a merge two orbits can point to the same path; the first one in the list stays. Cloud
    // orbits are compared by id instead.
    if (!keys.insert(std::move(key)).second) continue;
    const bool changed = path != orbit.path();
    // The name is renewed only when the path changed, so other orbits keep theirs. std::move here
    // merely binds a reference, so diroFileName still reads the full path.
    orbits.emplace_back(orbit.id(), changed ? diroFileName(path) : orbit.name(), orbit.location(), std::move(path));
  }
  DiroOrbLayouts layouts;
  for (const auto& [key, layout] : preferences.layouts()) {
    // Affected layouts are dropped, not renamed to the new path.
    if (!map.affectsLayout(key)) layouts.emplace_back(key, layout);
  }
  for (const auto& [key, layout] : layoutUpdates) layouts = diroWithOrbLayout(std::move(layouts), key, layout);
  return preferences.copyWith(std::nullopt, std::move(orbits), std::move(layouts));
}

platform::Task<DiroFileOrbPreferences> diroRebaseOrbPaths(const DiroFileOrbStore& store, std::string root,
                                                          DiroOrbitLocation location, DiroPathChanges changes,
                                                          DiroOrbLayouts layoutUpdates) {
  // Runs on a worker because it reads the disk. It throws when the root cannot be resolved, which
  // ends the task before the store is changed.
  auto resolve = [root] { return std::filesystem::canonical(root).string(); };
  platform::Task<std::string> resolving = platform::runOnWorker(resolve);
  std::string canonical = co_await std::move(resolving);
  auto map = std::make_shared<DiroOrbPathMap>(changes, root, canonical);
  auto updates = std::make_shared<DiroOrbLayouts>(std::move(layoutUpdates));
  // The transform works on the preferences the store passes in, not on an earlier snapshot. Shared
  // pointers keep the map and updates alive for as long as a copy of it exists.
  DiroFileOrbStore::Transform transform = [map, updates, location](const DiroFileOrbPreferences& now) {
    return diroRebaseOrbPreferences(now, *map, location, *updates);
  };
  platform::Task<DiroFileOrbPreferences> updating = store.update(std::move(transform));
  co_return co_await std::move(updating);
}

}  // namespace diro::files
