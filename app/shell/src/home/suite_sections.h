#pragma once

// The temple suite's catalogue as the home hands it to the suite page, and the rules the page
// shows it by: which sections are visible, the installed apps after "System & Apps", the FAVES
// view made from the use counts, and the section rectangles the gaze selection looks at.

#include <diro/dashboard/suite_catalogue.h>
#include <diro/devices/diro_eye_tracking.h>
#include <diro/devices/diro_linux_apps.h>
#include <diro/rings/temple_usage.h>
#include <diro/ui/material_icon.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::shell {

inline constexpr const char* kSuiteAppsSection = "System & Apps";
inline constexpr const char* kSuiteFavesSection = "Faves";
inline constexpr const char* kSuiteRecentSection = "Used in past 3 days";
inline constexpr int kSuiteMostFaves = 5;
// The band at the top of the screen (the page's bar) that counts for no section.
inline constexpr double kSuiteEyeTopBand = 100;

struct SuiteEntry {
  bool visible = true;
  // Shown in place of the label; none: the label.
  std::optional<dashboard::DiroDashSuiteLabel> titleView;
  std::string label;
  ui::DiroMaterialIcon icon;
  std::function<void()> onOpen;
  std::optional<std::string> key;
  std::optional<std::string> info;
  // The name and section a use is counted under; none: the label and the containing section.
  std::optional<std::string> destinationId;
  std::optional<std::string> sectionTitle;

  std::string countedName() const { return destinationId ? *destinationId : label; }
  std::string countedSection(const std::string& containing) const { return sectionTitle ? *sectionTitle : containing; }
  std::string tileId(const std::string& containing) const { return countedSection(containing) + ":" + countedName(); }
};

struct SuiteSection {
  std::string title;
  std::vector<SuiteEntry> entries;
};

// The sections with a visible entry, each with only its visible entries.
std::vector<SuiteSection> visibleSuiteSections(const std::vector<SuiteSection>& sections);

// A section's tiles: its entries, and after those of "System & Apps" one tile per installed app
// in the controller's order, counted as "app:" + its id, opened by `openApp`.
std::vector<SuiteEntry> orderedSuiteEntries(const SuiteSection& section, const std::vector<devices::DiroLinuxApp>& apps,
                                            const std::function<void(const devices::DiroLinuxApp&)>& openApp);

struct SuiteShowing {
  const std::vector<SuiteSection>* sections = nullptr;  // the catalogue as opened
  const std::vector<devices::DiroLinuxApp>* apps = nullptr;
  std::function<void(const devices::DiroLinuxApp&)> openApp;
  const rings::DiroTempleUsage* usage = nullptr;
  std::optional<std::string> category;
};

// What the page shows, with the tiles of each section already in order: the category's
// section (unless `ignoreCategory`); else, with FAVES off, the visible sections; else "Faves"
// (the five most used tiles, ties in catalogue order) and "Used in past 3 days" (the tiles used
// within 72 hours, most recent first).
std::vector<SuiteSection> displaySuiteSections(const SuiteShowing& showing, bool ignoreCategory = false);

// A tile's box on screen, in window pixels.
struct SuiteTileBox {
  std::string section;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The gaze targets: per section, in the order sections first appear, the box that holds its
// tiles' parts below the top band, as fractions of a `screenWidth` x `screenHeight` screen; a
// tile with no part there adds nothing.
devices::DiroEyeTargets suiteSectionTargets(const std::vector<SuiteTileBox>& tiles, double screenWidth,
                                            double screenHeight);

}  // namespace diro::shell
