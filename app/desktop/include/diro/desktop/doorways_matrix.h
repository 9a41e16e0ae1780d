#pragma once

// The address grammar of the doorways program: working memory cut into rooms of 4 KB, 21
// rooms (one door each) off a hallway, 64 hallways a wing and 64 wings a sector. Two spaces
// share it: the RAM Matrix (the Citadel) and the Mansion, a small private reserve. Everything
// here is a value computed on demand; nothing is read from the device.

#include <cstdint>
#include <string>
#include <vector>

namespace diro::desktop {

enum class DiroDoorwaysSpace { ramMatrix, mansion };

// "RAM Matrix" or "Mansion".
std::string diroDoorwaysSpaceTitle(DiroDoorwaysSpace space);
// "Citadel" or "My Mansion".
std::string diroDoorwaysPlaceName(DiroDoorwaysSpace space);
// The member's own name, "ramMatrix" or "mansion", as route names and keys carry it.
std::string diroDoorwaysSpaceName(DiroDoorwaysSpace space);

enum class DiroDoorSide { left, right };

// Five 1-based numbers: the room's sector, wing, hallway within its wing, door within its
// hallway, and its room number in the whole space.
struct DiroDoorwaysCoordinate {
  std::int64_t sector = 1;
  std::int64_t wing = 1;
  std::int64_t hallway = 1;
  std::int64_t door = 1;
  std::int64_t room = 1;

  // S1-W1-H1-D1-R1
  std::string roomKey() const;
  // Sector 1 / Wing 1 / Hallway 1 / Door 1 / Room 1
  std::string label() const;
  // The hallway's number across the whole space, from 1.
  std::int64_t globalHallway() const;

  bool operator==(const DiroDoorwaysCoordinate&) const = default;
};

struct DiroDoorwaysDoor {
  int number = 1;
  DiroDoorSide side = DiroDoorSide::left;
  DiroDoorwaysCoordinate coordinate;
  // Where along the 13.2-second walk down the hallway the door stands, 0 to 1.
  double position = 0;

  bool operator==(const DiroDoorwaysDoor&) const = default;
};

class DiroDoorwaysMatrix {
 public:
  static constexpr std::int64_t kRoomBytes = 4096;
  static constexpr int kDoorsPerHallway = 21;
  static constexpr int kHallwaysPerWing = 64;
  static constexpr int kWingsPerSector = 64;
  static constexpr std::int64_t kHallwaysPerSector = kHallwaysPerWing * kWingsPerSector;
  static constexpr std::int64_t kRoomsPerWing = kDoorsPerHallway * kHallwaysPerWing;
  static constexpr std::int64_t kRoomsPerSector = kRoomsPerWing * kWingsPerSector;
  // The length of the walk the doors' calibrated points are measured along.
  static constexpr double kWalkSeconds = 13.2;

  DiroDoorwaysMatrix(std::string deviceLabel, int memoryGb, DiroDoorwaysSpace space);

  const std::string& deviceLabel() const { return deviceLabel_; }
  int memoryGb() const { return memoryGb_; }
  DiroDoorwaysSpace space() const { return space_; }

  // The counts of the 3 GB model; they read neither the label nor the memory field.
  std::int64_t totalRooms() const;
  std::int64_t mansionReserveRooms() const;
  std::int64_t discardedRooms() const;
  std::int64_t ramMatrixRooms() const;
  std::int64_t mappedRooms() const;
  std::int64_t mappedHallways() const;
  std::int64_t mappedWings() const;
  std::int64_t mappedSectors() const;

  // The room with this 0-based flat index; an index outside the space becomes its first or
  // last room.
  DiroDoorwaysCoordinate coordinateForRoomIndex(std::int64_t index) const;
  // Door 1 of that hallway; an address past the end gives the space's last room.
  DiroDoorwaysCoordinate coordinateForAddress(std::int64_t sector, std::int64_t wing, std::int64_t hallway) const;
  // The doors of hallway `hallwayNumber` (global, clamped to the space), in door order.
  std::vector<DiroDoorwaysDoor> doorsForHallway(std::int64_t hallwayNumber) const;

  static DiroDoorSide sideForDoor(int door);

 private:
  std::string deviceLabel_;
  int memoryGb_;
  DiroDoorwaysSpace space_;
};

// A count in few characters for titles and status lines: 999, 1.0K, 785.4K, 1.0M, 2.5B. The
// unit is chosen before rounding (999,999 gives 1000.0K) and an exact tie rounds up.
std::string diroDoorwaysCompact(std::int64_t n);

}  // namespace diro::desktop
