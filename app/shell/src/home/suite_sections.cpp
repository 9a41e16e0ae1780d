/*
 * Turns the catalogue, the installed apps and the use counts into the sections to show, and tile
 * boxes into gaze rectangles. displaySuiteSections() drops hidden entries, appends the apps, and
 * then either picks one category, returns everything, or ranks the used tiles into two lists. The
 * functions build new vectors and keep no state between calls.
 */
#include "suite_sections.h"

#include <algorithm>

namespace diro::shell {

std::vector<SuiteSection> visibleSuiteSections(const std::vector<SuiteSection>& sections) {
  std::vector<SuiteSection> visible;
  for (const SuiteSection& section : sections) {
    SuiteSection kept{section.title, {}};
    std::ranges::copy_if(section.entries, std::back_inserter(kept.entries),
                         [](const SuiteEntry& entry) { return entry.visible; });
    // A section left without entries is dropped here, before apps are appended, so app tiles
    // appear only if "System & Apps" has a visible entry of its own.
    if (!kept.entries.empty()) visible.push_back(std::move(kept));
  }
  return visible;
}

std::vector<SuiteEntry> orderedSuiteEntries(const SuiteSection& section, const std::vector<devices::DiroLinuxApp>& apps,
                                            const std::function<void(const devices::DiroLinuxApp&)>& openApp) {
  std::vector<SuiteEntry> entries = section.entries;
  if (section.title != kSuiteAppsSection) return entries;
  for (const devices::DiroLinuxApp& app : apps) {
    // onOpen captures copies of the app and the callback, so a tile still works after the
    // controller's list changes. An app with id "maps" is counted as "app:maps".
    entries.push_back(SuiteEntry{
        .label = app.title,
        .icon = {"apps", ui::DiroIconStyle::outlined},
        .onOpen = [openApp, app] { openApp(app); },
        .destinationId = "app:" + app.id,
    });
  }
  return entries;
}

namespace {

// Keeps the count beside the entry so that ranking need not look it up again.
struct Candidate {
  SuiteEntry entry;
  std::int64_t clicks = 0;
};

std::vector<SuiteEntry> entriesOf(const std::vector<Candidate>& candidates) {
  std::vector<SuiteEntry> entries;
  for (const Candidate& candidate : candidates) entries.push_back(candidate.entry);
  return entries;
}

}  // namespace

std::vector<SuiteSection> displaySuiteSections(const SuiteShowing& showing, bool ignoreCategory) {
  std::vector<SuiteSection> shown;
  for (const SuiteSection& section : visibleSuiteSections(*showing.sections)) {
    shown.push_back({section.title, orderedSuiteEntries(section, *showing.apps, showing.openApp)});
  }
  if (showing.category && !ignoreCategory) {
    // A category that matches no visible section gives an empty result. The use counts are not
    // consulted on this path.
    std::erase_if(shown, [&](const SuiteSection& section) { return section.title != *showing.category; });
    return shown;
  }
  const rings::DiroTempleUsage& usage = *showing.usage;
  if (!usage.favesEnabled()) return shown;

  std::vector<Candidate> candidates;
  for (const SuiteSection& section : shown) {
    for (const SuiteEntry& entry : section.entries) {
      const std::string name = entry.countedName();
      const std::int64_t clicks = usage.destinationCount(section.title, name);
      // A tile without a counted use gets into neither list.
      if (clicks <= 0) continue;
      SuiteEntry copy = entry;
      // The copy pins its origin, because it will be shown under another title. For "app:maps" the
      // key becomes "temple-favorite-System & Apps:app:maps". The lambdas below dereference both
      // optionals and rely on their being set here.
      copy.key = "temple-favorite-" + section.title + ":" + name;
      copy.destinationId = name;
      copy.sectionTitle = section.title;
      copy.visible = true;
      candidates.push_back({std::move(copy), clicks});
    }
  }
  std::vector<Candidate> faves =
      rings::DiroTempleUsage::rank(candidates, [](const Candidate& candidate) { return candidate.clicks; });
  // Only the faves are cut: of 12 used tiles 5 stay, while the recent list below draws on all 12.
  if (faves.size() > static_cast<std::size_t>(kSuiteMostFaves)) faves.resize(kSuiteMostFaves);

  std::vector<Candidate> recent;
  std::ranges::copy_if(candidates, std::back_inserter(recent), [&](const Candidate& candidate) {
    return usage.usedRecently(*candidate.entry.sectionTitle, *candidate.entry.destinationId);
  });
  recent = rings::DiroTempleUsage::rank(recent, [&](const Candidate& candidate) {
    return usage.lastUsed(*candidate.entry.sectionTitle, *candidate.entry.destinationId);
  });
  for (Candidate& candidate : recent) {
    // One tile can be in both lists, so the recent copy gets a key of its own.
    candidate.entry.key = "temple-used-" + *candidate.entry.sectionTitle + ":" + *candidate.entry.destinationId;
  }
  // Both sections are returned even when they hold no tiles.
  return {{kSuiteFavesSection, entriesOf(faves)}, {kSuiteRecentSection, entriesOf(recent)}};
}

devices::DiroEyeTargets suiteSectionTargets(const std::vector<SuiteTileBox>& tiles, double screenWidth,
                                            double screenHeight) {
  devices::DiroEyeTargets targets;
  // Guards the divisions below against a window without a size.
  if (screenWidth <= 0 || screenHeight <= 0) return targets;
  for (const SuiteTileBox& tile : tiles) {
    // Clipped to the screen below the top band.
    const double left = std::max(tile.x, 0.0);
    const double top = std::max(tile.y, kSuiteEyeTopBand);
    const double right = std::min(tile.x + tile.width, screenWidth);
    const double bottom = std::min(tile.y + tile.height, screenHeight);
    // A tile at y 20 with height 70 ends at 90, above the band's lower edge at 100, and is
    // skipped.
    if (right <= left || bottom <= top) continue;
    // On a screen 800 high, a tile at y 60 with height 90 is clipped to 100..150 and becomes
    // 0.125..0.1875.
    const devices::DiroEyeRect rect{left / screenWidth, top / screenHeight, right / screenWidth, bottom / screenHeight};
    // A linear search over the result keeps sections in order of first appearance.
    auto found = std::ranges::find(targets, tile.section, &std::pair<std::string, devices::DiroEyeRect>::first);
    if (found == targets.end()) {
      targets.emplace_back(tile.section, rect);
      continue;
    }
    devices::DiroEyeRect& grown = found->second;
    // The rectangle grows to the union, gaps included: 0.1..0.3 and 0.5..0.7 become 0.1..0.7.
    grown = {std::min(grown.left, rect.left), std::min(grown.top, rect.top), std::max(grown.right, rect.right),
             std::max(grown.bottom, rect.bottom)};
  }
  return targets;
}

}  // namespace diro::shell
