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

// The placement of a target orb after another was combined into it: the target's offset, and
// a diameter of the root of the sum of the squares of both, within 64..220, so the combined orb
// keeps the area of both spheres. An orb without a placement counts with the defaults of the
// screen that combines: the directory view's (0, -130, 96) or the shelf's (0, -132, 88).
struct DiroOrbGrowthDefaults {
  double dy;
  double diameter;
};
inline constexpr DiroOrbGrowthDefaults kDiroDirectoryGrowth{-130, 96};
inline constexpr DiroOrbGrowthDefaults kDiroShelfGrowth{-132, 88};
double diroMergedOrbDiameter(double targetDiameter, double sourceDiameter);
DiroOrbLayout diroMergedOrbLayout(const std::optional<DiroOrbLayout>& target,
                                  const std::optional<DiroOrbLayout>& source,
                                  DiroOrbGrowthDefaults defaults = kDiroDirectoryGrowth);

// `text` without the white space around it (the folder-name rules' white space).
std::string diroTrimmedName(std::string_view text);

}  // namespace diro::files
