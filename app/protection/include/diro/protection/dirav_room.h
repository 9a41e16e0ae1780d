#pragma once

// The mansion room of the third Dirav layer: a key card address of sector (1-13), wing (1-64),
// hallway (1-64) and door (1-21). Rooms are numbered from 1 (1-1-1-1) to 1,048,576
// (13-13-13-4); a wing holds 1,344 rooms and a sector 86,016. DiroDiravRoomCard is the card's
// walk from sector to door, free of the toolkit, that the room key control shows.

#include <diro/platform/json.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace diro::protection {

struct DiroDiravRoom {
  int sector = 1;
  int wing = 1;
  int hallway = 1;
  int door = 1;

  // {"sector", "wing", "hallway", "door"}
  platform::Json toJson() const;
  // The room of such a map; FormatError "Invalid Dirav room." when a member is missing or not
  // an integer.
  static DiroDiravRoom fromJson(const platform::Json& room);

  int& at(int level);
  int at(int level) const;
  bool operator==(const DiroDiravRoom&) const = default;
};

inline constexpr int kDiravRoomLevels = 4;
inline constexpr std::int64_t kDiravLastRoom = 1048576;
// "sector", "wing", "hallway", "door"
const char* diroDiravRoomLevelName(int level);
// 13, 64, 64, 21
int diroDiravRoomLevelSize(int level);

std::int64_t diroDiravRoomNumber(const DiroDiravRoom& room);
// The room number with a comma before every group of three digits: "1,048,576".
std::string diroDiravRoomNumberText(const DiroDiravRoom& room);
// True while the room number is at most 1,048,576.
bool diroDiravRoomValid(const DiroDiravRoom& room);
// The values offered at `level`: those for which the room with that value there and 1 at every
// later level is valid.
std::vector<int> diroDiravOfferedValues(const DiroDiravRoom& room, int level);

// The card's walk: choosing a value sets it at the current level, resets the later ones to 1
// and moves one level on (staying at the door); it reports the new room and whether a door was
// chosen. Pressing a level chip only moves the walk.
class DiroDiravRoomCard {
 public:
  using OnChanged = std::function<void(const DiroDiravRoom&)>;
  using OnComplete = std::function<void(bool)>;

  DiroDiravRoomCard(DiroDiravRoom start, OnChanged onChanged, OnComplete onComplete);

  const DiroDiravRoom& room() const { return room_; }
  int level() const { return level_; }
  void selectLevel(int level);
  void choose(int value);

 private:
  DiroDiravRoom room_;
  int level_ = 0;
  OnChanged onChanged_;
  OnComplete onComplete_;
};

}  // namespace diro::protection
