#pragma once

// What the orb screens decide about one folder without drawing anything: how its entries fall
// into folder orbs and the Miscellaneous orb, the keys under which orb placements are kept,
// the colour of a folder everywhere it shows, which names the New Folder prompt lets through,
// and how large an orb grows when another one is combined into it.

#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::files {

struct DiroOrbDirectoryGrouping {
  // The folders, then every other entry (files, links, anything else), each sorted by
  // lower-cased name in UTF-16 code units.
  std::vector<DiroDirectoryEntry> folders;
  std::vector<DiroDirectoryEntry> looseFiles;
  bool operator==(const DiroOrbDirectoryGrouping&) const = default;
};

DiroOrbDirectoryGrouping groupDiroOrbDirectory(const std::vector<DiroDirectoryEntry>& entries);

// The Miscellaneous orb of a canvas stands for its loose files under a path that never exists
// on disk: the canvas's scope followed by this.
inline constexpr std::string_view kDiroMiscellaneousSuffix = "/.diro-virtual-miscellaneous";
std::string diroMiscellaneousOrbPath(std::string_view scope);

// The key of an orb's placement: the canvas's scope, "::", the orb's path.
std::string diroOrbLayoutKey(std::string_view scope, std::string_view orbPath);

// `layouts` with `key` holding `layout`: in its place when the key was there, else at the end.
DiroOrbLayouts diroWithOrbLayout(DiroOrbLayouts layouts, const std::string& key, const DiroOrbLayout& layout);

// One of four colours picked by the sum of the path's UTF-16 code units, so that a folder has
// one colour on the canvas, in the rows and on the saved-Orbits page. ARGB.
std::uint32_t diroOrbColor(std::string_view path);

// Nothing when the New Folder prompt lets `name` through, else the sentence to show.
std::optional<std::string> diroOrbFolderNameError(std::string_view name);

// The placement of a target orb after another was combined into it: the target's offset (0,
// -130 without a placement), and a diameter of the root of the sum of the squares of both
// (96 for either without a placement) within 64..220.
double diroMergedOrbDiameter(double targetDiameter, double sourceDiameter);
DiroOrbLayout diroMergedOrbLayout(const std::optional<DiroOrbLayout>& target,
                                  const std::optional<DiroOrbLayout>& source);

}  // namespace diro::files
