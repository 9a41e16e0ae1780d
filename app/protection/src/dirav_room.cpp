/*
 * Maps a four-level room address to one running number and back to the choices a card may offer.
 * The card walks from sector to door, resetting the deeper levels at each choice and reporting
 * through its two callbacks.
 */
#include <diro/platform/errors.h>
#include <diro/protection/dirav_room.h>

#include <array>

namespace diro::protection {
namespace {

constexpr std::array<const char*, kDiravRoomLevels> kNames{"sector", "wing", "hallway", "door"};
constexpr std::array<int, kDiravRoomLevels> kSizes{13, 64, 64, 21};

}  // namespace

platform::Json DiroDiravRoom::toJson() const {
  return {{"sector", sector}, {"wing", wing}, {"hallway", hallway}, {"door", door}};
}

DiroDiravRoom DiroDiravRoom::fromJson(const platform::Json& json) {
  if (!json.is_object()) throw FormatError("Invalid Dirav room.");
  DiroDiravRoom room;
  for (int level = 0; level < kDiravRoomLevels; ++level) {
    const auto member = json.find(kNames[level]);
    if (member == json.end() || !member->is_number_integer()) throw FormatError("Invalid Dirav room.");
    room.at(level) = member->get<int>();
  }
  return room;
}

// Any level outside 0 to 2 yields the door, so callers keep within kDiravRoomLevels.
int& DiroDiravRoom::at(int level) {
  switch (level) {
    case 0: return sector;
    case 1: return wing;
    case 2: return hallway;
    default: return door;
  }
}

int DiroDiravRoom::at(int level) const { return const_cast<DiroDiravRoom&>(*this).at(level); }

const char* diroDiravRoomLevelName(int level) { return kNames.at(level); }
int diroDiravRoomLevelSize(int level) { return kSizes.at(level); }

// A mixed-radix number counted from 1, with the door as lowest digit. Sector 1, wing 1, hallway 2,
// door 3 gives (0 * 64 + 1) * 21 + 3 = 24. The widened sector carries the multiplication in 64
// bits.
std::int64_t diroDiravRoomNumber(const DiroDiravRoom& room) {
  return ((((std::int64_t{room.sector} - 1) * 64 + (room.wing - 1)) * 64 + (room.hallway - 1)) * 21) + room.door;
}

std::string diroDiravRoomNumberText(const DiroDiravRoom& room) {
  const std::string digits = std::to_string(diroDiravRoomNumber(room));
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    grouped += digits[i];
    const std::size_t left = digits.size() - i - 1;
    // A comma follows a digit when a multiple of three digits remains: 1118208 becomes 1,118,208.
    // The sign is skipped, so -123456 does not become -,123,456.
    if (left > 0 && left % 3 == 0 && digits[i] != '-') grouped += ',';
  }
  return grouped;
}

bool diroDiravRoomValid(const DiroDiravRoom& room) { return diroDiravRoomNumber(room) <= kDiravLastRoom; }

std::vector<int> diroDiravOfferedValues(const DiroDiravRoom& room, int level) {
  std::vector<int> offered;
  for (int value = 1; value <= diroDiravRoomLevelSize(level); ++value) {
    DiroDiravRoom candidate = room;
    candidate.at(level) = value;
    // Deeper levels are set to 1, the lowest number under this value, so a value is offered when
    // at least its first room exists.
    for (int later = level + 1; later < kDiravRoomLevels; ++later) candidate.at(later) = 1;
    if (diroDiravRoomValid(candidate)) offered.push_back(value);
  }
  return offered;
}

DiroDiravRoomCard::DiroDiravRoomCard(DiroDiravRoom start, OnChanged onChanged, OnComplete onComplete)
    : room_(start), onChanged_(std::move(onChanged)), onComplete_(std::move(onComplete)) {}

void DiroDiravRoomCard::selectLevel(int level) {
  if (level >= 0 && level < kDiravRoomLevels) level_ = level;
}

void DiroDiravRoomCard::choose(int value) {
  // Decided before level_ moves; after the increment a hallway choice would look like a door
  // choice. At the door the level stays put, so another door can be chosen.
  const bool door = level_ == kDiravRoomLevels - 1;
  room_.at(level_) = value;
  for (int later = level_ + 1; later < kDiravRoomLevels; ++later) room_.at(later) = 1;
  if (!door) ++level_;
  if (onChanged_) onChanged_(room_);
  if (onComplete_) onComplete_(door);
}

}  // namespace diro::protection
