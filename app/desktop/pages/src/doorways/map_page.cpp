/*
 * Lets the user pick a hallway by sector, wing and hallway number, then hands the chosen
 * coordinate to the enter callback. The three numbers form one address whose upper limits depend
 * on each other, so a change to one clamps those below it before the page is rebuilt. Sections are
 * made by index and read the current numbers, which keeps the diagram, steppers and button in
 * agreement.
 */
#include "doorways_pages.h"

#include <algorithm>

namespace diro::desktop::doorways {
namespace {

// Must match the indexes buildSection() handles, 0 to 4 plus the default for 5.
constexpr int kSections = 6;  // title, address, three steppers, enter

}  // namespace

MapPage::MapPage(DiroDoorwaysMatrix matrix, PageActions actions,
                 std::function<void(Gtk::Widget&, const DiroDoorwaysCoordinate&)> onEnterHallway)
    : DoorwaysPage("native-doorways-" + diroDoorwaysSpaceName(matrix.space()) + "-map", "native-doorways-map-list",
                   std::move(actions)),
      matrix_(std::move(matrix)),
      onEnterHallway_(std::move(onEnterHallway)) {
  start(kSections);
}

// Rounds hallways up to whole wings, then takes off the 64 wings of each earlier sector. With 5000
// hallways there are 79 wings, so sector 1 offers 64 and sector 2 offers 15.
std::int64_t MapPage::maxWingForSector() const {
  const std::int64_t wings = std::max<std::int64_t>(1, (matrix_.mappedHallways() + 63) / 64);
  return std::clamp<std::int64_t>(wings - (sector_ - 1) * 64, 1, 64);
}

// With 5000 hallways, sector 2 and wing 15 have 78 full wings before them, leaving 5000 - 4992 = 8
// hallways.
std::int64_t MapPage::maxHallwayForWing() const {
  return std::clamp<std::int64_t>(matrix_.mappedHallways() - ((sector_ - 1) * 64 + (wing_ - 1)) * 64, 1, 64);
}

// The order matters: the wing limit reads the new sector, and the hallway limit reads both.
void MapPage::setSector(std::int64_t value) {
  sector_ = std::clamp<std::int64_t>(value, 1, matrix_.mappedSectors());
  wing_ = std::clamp<std::int64_t>(wing_, 1, maxWingForSector());
  hallway_ = std::clamp<std::int64_t>(hallway_, 1, maxHallwayForWing());
  rebuild();
}

void MapPage::setWing(std::int64_t value) {
  wing_ = std::clamp<std::int64_t>(value, 1, maxWingForSector());
  hallway_ = std::clamp<std::int64_t>(hallway_, 1, maxHallwayForWing());
  rebuild();
}

void MapPage::setHallway(std::int64_t value) {
  hallway_ = std::clamp<std::int64_t>(value, 1, maxHallwayForWing());
  rebuild();
}

std::unique_ptr<Gtk::Widget> MapPage::buildSection(int index) {
  const DiroDoorwaysSpace space = matrix_.space();
  switch (index) {
    case 0:
      return doorwaysTitle(look(), upperCase(diroDoorwaysPlaceName(space)), diroDoorwaysSpaceTitle(space) + " Map",
                           diroDoorwaysCompact(matrix_.mappedRooms()) + " rooms across " +
                               diroDoorwaysCompact(matrix_.mappedHallways()) + " hallways.");
    case 1:
      // The map picks no door, so the diagram shows door 1.
      return addressDiagram(look(), sector_, wing_, hallway_, 1);
    case 2:
      return numberStepper(look(), "Sector", sector_, matrix_.mappedSectors(), "native-doorways-sector-stepper",
                           [this](std::int64_t v) { setSector(v); });
    case 3:
      return numberStepper(look(), "Wing", wing_, maxWingForSector(), "native-doorways-wing-stepper",
                           [this](std::int64_t v) { setWing(v); });
    case 4:
      return numberStepper(look(), "Hallway", hallway_, maxHallwayForWing(), "native-doorways-hallway-stepper",
                           [this](std::int64_t v) { setHallway(v); });
    default:
      return asSection(doorwaysButton(
          look(), ButtonKind::filled, "Enter Hallway", "native-doorways-enter-hallway",
          [this] { onEnterHallway_(*this, matrix_.coordinateForAddress(sector_, wing_, hallway_)); },
          "go-next-symbolic"));
  }
}

}  // namespace diro::desktop::doorways
