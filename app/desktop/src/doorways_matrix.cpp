/*
 * Maps a flat run of rooms onto sectors, wings, hallways and doors, and back from an address to a
 * room. The room counts come first: a mansion reserve, a fixed block and a remainder are taken
 * from the total, and the rest forms the RAM matrix. Hallway, wing and sector counts are derived
 * from the chosen space, and the coordinate methods clamp to it. Indexes count from 0, while the
 * numbers in a coordinate count from 1.
 */
#include <diro/desktop/doorways_matrix.h>

#include <algorithm>
#include <array>

namespace diro::desktop {
namespace {

// Seconds along the walk at which each door stands; the two sides interleave.
constexpr std::array<double, 10> kLeftPoints{1.57, 3.69, 4.96, 6.3, 7.48, 8.49, 9.46, 10.56, 11.66, 13.06};
// Entry 0 belongs to door 11. With the ten on the left, there are points for 21 doors, and a
// longer hallway would read past the end.
constexpr std::array<double, 11> kRightPoints{1.55, 3.52, 5.04, 6.24, 7.07, 8.19, 9.33, 10.11, 10.84, 11.91, 13.2};
constexpr int kLeftDoors = 10;
// Rooms that belong to neither space.
constexpr std::int64_t kFixedBlock = 189;
// The built-in model the room counts describe.
constexpr std::int64_t kModelBytes = 3LL << 30;

// Rounds up for a non-negative a and a positive b: ceilDiv(7, 3) is (7 + 2) / 3 = 3.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

}  // namespace

std::string diroDoorwaysSpaceTitle(DiroDoorwaysSpace space) {
  return space == DiroDoorwaysSpace::ramMatrix ? "RAM Matrix" : "Mansion";
}

std::string diroDoorwaysPlaceName(DiroDoorwaysSpace space) {
  return space == DiroDoorwaysSpace::ramMatrix ? "Citadel" : "My Mansion";
}

std::string diroDoorwaysSpaceName(DiroDoorwaysSpace space) {
  return space == DiroDoorwaysSpace::ramMatrix ? "ramMatrix" : "mansion";
}

std::string DiroDoorwaysCoordinate::roomKey() const {
  return "S" + std::to_string(sector) + "-W" + std::to_string(wing) + "-H" + std::to_string(hallway) + "-D" +
         std::to_string(door) + "-R" + std::to_string(room);
}

std::string DiroDoorwaysCoordinate::label() const {
  return "Sector " + std::to_string(sector) + " / Wing " + std::to_string(wing) + " / Hallway " +
         std::to_string(hallway) + " / Door " + std::to_string(door) + " / Room " + std::to_string(room);
}

std::int64_t DiroDoorwaysCoordinate::globalHallway() const {
  return (sector - 1) * DiroDoorwaysMatrix::kHallwaysPerSector + (wing - 1) * DiroDoorwaysMatrix::kHallwaysPerWing +
         hallway;
}

DiroDoorwaysMatrix::DiroDoorwaysMatrix(std::string deviceLabel, int memoryGb, DiroDoorwaysSpace space)
    : deviceLabel_(std::move(deviceLabel)), memoryGb_(memoryGb), space_(space) {}

// The device's memory size does not enter, so matrices made for different devices have the same
// counts.
std::int64_t DiroDoorwaysMatrix::totalRooms() const { return kModelBytes / kRoomBytes; }

// At least one room, so that a modulo by mappedRooms, as the label hash does, never divides by
// zero.
std::int64_t DiroDoorwaysMatrix::mansionReserveRooms() const {
  return std::max<std::int64_t>(1, totalRooms() / 1000);
}

// The rooms left over after filling whole hallways. The % operator keeps the sign of a negative
// dividend, so -1 is turned into kDoorsPerHallway - 1.
std::int64_t DiroDoorwaysMatrix::discardedRooms() const {
  const std::int64_t rest = (totalRooms() - mansionReserveRooms() - kFixedBlock) % kDoorsPerHallway;
  return rest < 0 ? rest + kDoorsPerHallway : rest;
}

std::int64_t DiroDoorwaysMatrix::ramMatrixRooms() const {
  return std::max<std::int64_t>(kDoorsPerHallway,
                                totalRooms() - mansionReserveRooms() - kFixedBlock - discardedRooms());
}

std::int64_t DiroDoorwaysMatrix::mappedRooms() const {
  return space_ == DiroDoorwaysSpace::mansion ? mansionReserveRooms() : ramMatrixRooms();
}

// A partly filled last hallway counts as a full one, and wings and sectors round up in the same
// way.
std::int64_t DiroDoorwaysMatrix::mappedHallways() const {
  return std::max<std::int64_t>(1, ceilDiv(mappedRooms(), kDoorsPerHallway));
}

std::int64_t DiroDoorwaysMatrix::mappedWings() const {
  return std::max<std::int64_t>(1, ceilDiv(mappedHallways(), kHallwaysPerWing));
}

std::int64_t DiroDoorwaysMatrix::mappedSectors() const {
  return std::max<std::int64_t>(1, ceilDiv(mappedWings(), kWingsPerSector));
}

// An index outside the space lands on its first or last room. The room number runs through the
// whole space and does not restart at each door: index 0 gives 1 in every field.
DiroDoorwaysCoordinate DiroDoorwaysMatrix::coordinateForRoomIndex(std::int64_t index) const {
  const std::int64_t r = std::clamp<std::int64_t>(index, 0, mappedRooms() - 1);
  return {.sector = r / kRoomsPerSector + 1,
          .wing = (r / kRoomsPerWing) % kWingsPerSector + 1,
          .hallway = (r / kDoorsPerHallway) % kHallwaysPerWing + 1,
          .door = r % kDoorsPerHallway + 1,
          .room = r + 1};
}

// Gives the first room of the hallway. The parts are not checked one by one; only the resulting
// index is clamped.
DiroDoorwaysCoordinate DiroDoorwaysMatrix::coordinateForAddress(std::int64_t sector, std::int64_t wing,
                                                                std::int64_t hallway) const {
  const std::int64_t firstHallway = (sector - 1) * kHallwaysPerSector + (wing - 1) * kHallwaysPerWing + (hallway - 1);
  return coordinateForRoomIndex(firstHallway * kDoorsPerHallway);
}

// The last hallway may have fewer doors when the rooms do not divide evenly, hence the smaller
// count.
std::vector<DiroDoorwaysDoor> DiroDoorwaysMatrix::doorsForHallway(std::int64_t hallwayNumber) const {
  const std::int64_t first = (std::clamp<std::int64_t>(hallwayNumber, 1, mappedHallways()) - 1) * kDoorsPerHallway;
  const std::int64_t count = std::min<std::int64_t>(kDoorsPerHallway, mappedRooms() - first);
  std::vector<DiroDoorwaysDoor> doors;
  doors.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const DiroDoorSide side = sideForDoor(i + 1);
    // Door 11 has i = 10 and so reads entry 0 on the right. Dividing by the walk's length below
    // turns seconds into a fraction of it.
    const double point = side == DiroDoorSide::left ? kLeftPoints[i] : kRightPoints[i - kLeftDoors];
    doors.push_back({.number = i + 1,
                     .side = side,
                     .coordinate = coordinateForRoomIndex(first + i),
                     .position = point / kWalkSeconds});
  }
  return doors;
}

DiroDoorSide DiroDoorwaysMatrix::sideForDoor(int door) {
  return door > kLeftDoors ? DiroDoorSide::right : DiroDoorSide::left;
}

std::string diroDoorwaysCompact(std::int64_t n) {
  struct Unit {
    std::int64_t size;
    const char* suffix;
  };
  constexpr Unit kUnits[] = {{1'000'000'000, "B"}, {1'000'000, "M"}, {1'000, "K"}};
  for (const Unit& unit : kUnits) {
    if (n < unit.size) continue;
    // Tenths of n / size, an exact half rounding up; worked in integers so that a tie is a tie
    // (a binary double gives 1.2 for 1.25).
    const std::int64_t whole = n / unit.size;
    const std::int64_t rest = n % unit.size;
    // For 1250, whole is 1 and rest is 250, so (5000 + 1000) / 2000 = 3 and the 13 tenths print as
    // "1.3K".
    const std::int64_t tenths = whole * 10 + (rest * 20 + unit.size) / (unit.size * 2);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + unit.suffix;
  }
  return std::to_string(n);
}

}  // namespace diro::desktop
