// The mansion room grammar and the key card's walk from sector to door.

#include <diro/protection/dirav_room.h>

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <vector>

namespace diro::protection {
namespace {

// Both ends are included, so range(1, 4) gives 1, 2, 3, 4. The last value must not be smaller than
// the first.
std::vector<int> range(int first, int last) {
  std::vector<int> values(last - first + 1);
  std::iota(values.begin(), values.end(), first);
  return values;
}

TEST(DiravRoomTest, RoomsAreNumberedFromTheFirstDoorAndGroupedByThousands) {
  struct Case {
    DiroDiravRoom room;
    std::string number;
    bool valid;
  };
  // A hallway has 21 doors, a wing 64 hallways and a sector 64 wings, so sector 2 starts at 21 *
  // 64 * 64 + 1 = 86,017. Rooms are valid up to 1,048,576, yet a number is still written for those
  // beyond.
  const std::vector<Case> cases{
      {{1, 1, 1, 1}, "1", true},
      {{1, 1, 2, 1}, "22", true},
      {{2, 1, 1, 1}, "86,017", true},
      {{1, 2, 1, 1}, "1,345", true},
      {{13, 13, 13, 4}, "1,048,576", true},
      {{13, 13, 13, 5}, "1,048,577", false},
      {{13, 64, 64, 21}, "1,118,208", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroDiravRoomNumberText(c.room), c.number) << c.room.toJson().dump();
    EXPECT_EQ(diroDiravRoomValid(c.room), c.valid) << c.room.toJson().dump();
  }
}

TEST(DiravRoomTest, OnlyValuesThatLeadToAValidRoomAreOffered) {
  struct Case {
    DiroDiravRoom room;
    int level;
    std::vector<int> offered;
  };
  // A value is offered if the room it leads to, with later levels at 1, is valid. In sector 13,
  // wing 13, hallway 13 begins at 1,048,573 and is offered; hallway 14 would begin at 1,048,594
  // and is not. From 1,048,573 only four doors remain.
  const std::vector<Case> cases{
      {{1, 1, 1, 1}, 0, range(1, 13)},
      // Later levels count as 1: the full room of sector 12 does not hide sector 13.
      {{12, 64, 64, 21}, 0, range(1, 13)},
      {{13, 1, 1, 1}, 1, range(1, 13)},
      {{12, 1, 1, 1}, 1, range(1, 64)},
      {{13, 13, 1, 1}, 2, range(1, 13)},
      {{13, 13, 13, 1}, 3, range(1, 4)},
      {{13, 12, 64, 1}, 3, range(1, 21)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroDiravOfferedValues(c.room, c.level), c.offered) << c.room.toJson().dump() << " level " << c.level;
  }
}

TEST(DiravRoomTest, TheCardWalksFromSectorToDoorAndReportsOnlyChoices) {
  std::vector<DiroDiravRoom> changes;
  std::vector<bool> completions;
  DiroDiravRoomCard card({1, 1, 1, 1}, [&](const DiroDiravRoom& room) { changes.push_back(room); },
                         [&](bool complete) { completions.push_back(complete); });
  card.selectLevel(2);
  EXPECT_TRUE(changes.empty()) << "a level chip alone reports nothing";
  EXPECT_TRUE(completions.empty());
  card.selectLevel(0);
  // Each choice fills the current level and moves one deeper, until the door, where it reports
  // completion.
  for (int value : {3, 7, 9, 11}) card.choose(value);
  EXPECT_EQ(card.room(), (DiroDiravRoom{3, 7, 9, 11}));
  EXPECT_EQ(completions, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(card.level(), 3) << "the walk stays at the door";

  card.choose(11);
  EXPECT_EQ(completions.back(), true) << "the same door again completes once more";

  card.selectLevel(1);
  // A new wing sets hallway and door back to 1, since the old ones were chosen under another wing,
  // and the walk continues at the hallway.
  card.choose(5);
  EXPECT_EQ(card.room(), (DiroDiravRoom{3, 5, 1, 1}));
  EXPECT_EQ(changes.back(), (DiroDiravRoom{3, 5, 1, 1}));
  EXPECT_EQ(card.level(), 2);
  EXPECT_EQ(completions.back(), false);
}

TEST(DiravRoomTest, AMapWithoutEveryIntegerMemberIsNoRoom) {
  EXPECT_EQ(DiroDiravRoom::fromJson({{"sector", 2}, {"wing", 3}, {"hallway", 4}, {"door", 5}}), (DiroDiravRoom{2, 3, 4, 5}));
  // One lacks the door, one has a number written as text, and one is no object at all. None of
  // them is filled in or converted.
  for (const platform::Json& bad : {platform::Json{{"sector", 2}, {"wing", 3}, {"hallway", 4}},
                                    platform::Json{{"sector", 2}, {"wing", "3"}, {"hallway", 4}, {"door", 5}},
                                    platform::Json::array()}) {
    EXPECT_ANY_THROW(DiroDiravRoom::fromJson(bad)) << bad.dump();
  }
}

}  // namespace
}  // namespace diro::protection
