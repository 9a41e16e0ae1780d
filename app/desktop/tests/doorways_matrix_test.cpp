#include <diro/desktop/doorways_dirav.h>
#include <diro/desktop/doorways_matrix.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::desktop {
namespace {

const DiroDoorwaysMatrix kCitadel("Test Phone", 3, DiroDoorwaysSpace::ramMatrix);
const DiroDoorwaysMatrix kMansion("Test Phone", 3, DiroDoorwaysSpace::mansion);

TEST(DoorwaysMatrixTest, TheBuiltInModelCountsItsRooms) {
  EXPECT_EQ(kCitadel.totalRooms(), 786432);
  EXPECT_EQ(kCitadel.mansionReserveRooms(), 786);
  EXPECT_EQ(kCitadel.discardedRooms(), 15);
  EXPECT_EQ(kCitadel.ramMatrixRooms(), 785442);
  struct Sizes {
    const DiroDoorwaysMatrix* matrix;
    std::int64_t rooms, hallways, wings, sectors;
  };
  for (const Sizes& s : {Sizes{&kCitadel, 785442, 37402, 585, 10}, Sizes{&kMansion, 786, 38, 1, 1}}) {
    SCOPED_TRACE(diroDoorwaysSpaceName(s.matrix->space()));
    EXPECT_EQ(s.matrix->mappedRooms(), s.rooms);
    EXPECT_EQ(s.matrix->mappedHallways(), s.hallways);
    EXPECT_EQ(s.matrix->mappedWings(), s.wings);
    EXPECT_EQ(s.matrix->mappedSectors(), s.sectors);
  }
}

TEST(DoorwaysMatrixTest, RoomIndicesAndAddressesGiveCoordinatesInsideTheSpace) {
  struct Case {
    const char* what;
    DiroDoorwaysCoordinate got;
    const char* key;
  };
  const Case cases[] = {
      {"index -5, Citadel", kCitadel.coordinateForRoomIndex(-5), "S1-W1-H1-D1-R1"},
      {"index -5, Mansion", kMansion.coordinateForRoomIndex(-5), "S1-W1-H1-D1-R1"},
      {"index 10^9, Citadel", kCitadel.coordinateForRoomIndex(1'000'000'000), "S10-W9-H26-D21-R785442"},
      {"index 10^9, Mansion", kMansion.coordinateForRoomIndex(1'000'000'000), "S1-W1-H38-D9-R786"},
      {"index 1343 ends wing 1", kCitadel.coordinateForRoomIndex(1343), "S1-W1-H64-D21-R1344"},
      {"index 1344 opens wing 2", kCitadel.coordinateForRoomIndex(1344), "S1-W2-H1-D1-R1345"},
      {"address 1-1-1", kCitadel.coordinateForAddress(1, 1, 1), "S1-W1-H1-D1-R1"},
      {"address 2-1-1", kCitadel.coordinateForAddress(2, 1, 1), "S2-W1-H1-D1-R86017"},
      {"address 1-2-3", kCitadel.coordinateForAddress(1, 2, 3), "S1-W2-H3-D1-R1387"},
      {"address past the end", kCitadel.coordinateForAddress(64, 64, 64), "S10-W9-H26-D21-R785442"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got.roomKey(), c.key) << c.what;
  const DiroDoorwaysCoordinate third = kCitadel.coordinateForAddress(1, 2, 3);
  EXPECT_EQ(third.label(), "Sector 1 / Wing 2 / Hallway 3 / Door 1 / Room 1387");
  EXPECT_EQ(third.globalHallway(), 67);
  EXPECT_EQ(kCitadel.coordinateForAddress(2, 1, 1).globalHallway(), 4097);
}

TEST(DoorwaysMatrixTest, AHallwayListsItsDoorsAtTheirCalibratedPoints) {
  const std::vector<DiroDoorwaysDoor> full = kCitadel.doorsForHallway(5);
  ASSERT_EQ(full.size(), 21u);
  for (const DiroDoorwaysDoor& door : full) {
    EXPECT_EQ(door.side, door.number <= 10 ? DiroDoorSide::left : DiroDoorSide::right) << door.number;
    EXPECT_EQ(door.coordinate.door, door.number);
    EXPECT_EQ(door.coordinate.hallway, 5);
    EXPECT_EQ(door.coordinate.room, 4 * 21 + door.number);
  }
  EXPECT_DOUBLE_EQ(full[0].position, 1.57 / 13.2);
  EXPECT_DOUBLE_EQ(full[9].position, 13.06 / 13.2);
  EXPECT_DOUBLE_EQ(full[10].position, 1.55 / 13.2);
  EXPECT_EQ(full[20].position, 1.0);

  const std::vector<DiroDoorwaysDoor> shortHall = kMansion.doorsForHallway(38);
  ASSERT_EQ(shortHall.size(), 9u);
  for (const DiroDoorwaysDoor& door : shortHall) EXPECT_EQ(door.side, DiroDoorSide::left) << door.number;
  EXPECT_EQ(shortHall.back().coordinate.roomKey(), "S1-W1-H38-D9-R786");

  EXPECT_EQ(kCitadel.doorsForHallway(0), kCitadel.doorsForHallway(1));
  EXPECT_EQ(kCitadel.doorsForHallway(1'000'000), kCitadel.doorsForHallway(37402));
  EXPECT_EQ(kCitadel.doorsForHallway(1'000'000).back().coordinate.room, 785442);
  EXPECT_EQ(DiroDoorwaysMatrix::sideForDoor(10), DiroDoorSide::left);
  EXPECT_EQ(DiroDoorwaysMatrix::sideForDoor(11), DiroDoorSide::right);
}

TEST(DoorwaysMatrixTest, CompactCountsPickTheUnitFirstAndRoundATieUp) {
  struct Case {
    std::int64_t n;
    const char* text;
  };
  const Case cases[] = {{0, "0"},           {999, "999"},         {1000, "1.0K"},       {1250, "1.3K"},
                        {1249, "1.2K"},     {37402, "37.4K"},     {785442, "785.4K"},   {999999, "1000.0K"},
                        {1000000, "1.0M"},  {1050000, "1.1M"},    {999999999, "1000.0M"},
                        {1000000000, "1.0B"}, {2250000000, "2.3B"}};
  for (const Case& c : cases) EXPECT_EQ(diroDoorwaysCompact(c.n), c.text) << c.n;
}

TEST(DoorwaysDiravTest, ALabelLandsInOneRoomAndNamesItsPreparation) {
  EXPECT_EQ(diroDoorwaysLocalCoordinate(kCitadel, "abc").roomKey(), "S8-W1-H33-D18-R602802");
  // Characters beyond the first plane count as their two UTF-16 units: h = 17*31 + 0xD83D,
  // then *31 + 0xDE00.
  const std::int64_t h = ((17 * 31 + 0xD83D) * 31 + 0xDE00) % 785442;
  EXPECT_EQ(diroDoorwaysLocalCoordinate(kCitadel, "\U0001F600").room, h + 1);

  const DiroDoorwaysDiravRecord plain = diroDoorwaysPrepareRecord(kCitadel, "abc", false, false);
  const DiroDoorwaysDiravRecord gated = diroDoorwaysPrepareRecord(kCitadel, "abc", true, false);
  EXPECT_EQ(plain, diroDoorwaysPrepareRecord(kCitadel, "abc", false, false));
  EXPECT_NE(plain.id, gated.id);
  EXPECT_EQ(plain.coordinate, gated.coordinate);
  EXPECT_TRUE(plain.id.starts_with("local-")) << plain.id;
  EXPECT_TRUE(plain.id.ends_with("-false-false")) << plain.id;
  EXPECT_TRUE(gated.id.ends_with("-true-false")) << gated.id;
  EXPECT_TRUE(diroDoorwaysPrepareRecord(kCitadel, "abc", false, true).id.ends_with("-false-true"));
  EXPECT_NE(plain.id, diroDoorwaysPrepareRecord(kCitadel, "abd", false, false).id);
  EXPECT_TRUE(plain.localOnly);
  EXPECT_EQ(plain.fileLabel, "abc");
}

}  // namespace
}  // namespace diro::desktop
