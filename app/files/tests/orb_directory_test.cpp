/*
 * Checks the orb directory helpers with fixed inputs and exact results: grouping of listed
 * entries, layout keys, colours, folder-name errors and the size of a merged orb. The helpers are
 * called directly with values, so no test here creates a file or depends on the order of another.
 */
#include <diro/files/orb_directory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::files {
namespace {

std::vector<std::string> paths(const std::vector<DiroDirectoryEntry>& entries) {
  std::vector<std::string> shown;
  for (const DiroDirectoryEntry& entry : entries) shown.push_back(entry.path);
  return shown;
}

TEST(OrbGrouping, FoldersAndEverythingElseSortApartByLowerCasedName) {
  DiroOrbDirectoryGrouping grouping = groupDiroOrbDirectory({
      {"/h/zeta", DiroEntryKind::directory},
      {"/h/b.txt", DiroEntryKind::file},
      {"/h/Alpha", DiroEntryKind::directory},
      {"/h/link", DiroEntryKind::link},
      {"/h/A.md", DiroEntryKind::file},
      {"/h/fifo", DiroEntryKind::other},
      // "É" lower-cases to U+00E9, after every ASCII letter.
      {"/h/Émile", DiroEntryKind::directory},
      {"/h/beta", DiroEntryKind::directory},
  });
  EXPECT_THAT(paths(grouping.folders), ::testing::ElementsAre("/h/Alpha", "/h/beta", "/h/zeta", "/h/Émile"));
  // Links and other special entries stay in this list beside ordinary files; ElementsAre also pins
  // the order, which is why paths() keeps the order it is given.
  EXPECT_THAT(paths(grouping.looseFiles), ::testing::ElementsAre("/h/A.md", "/h/b.txt", "/h/fifo", "/h/link"));
  EXPECT_EQ(groupDiroOrbDirectory({}), DiroOrbDirectoryGrouping{});
}

TEST(OrbGrouping, KeysAndTheMiscellaneousPath) {
  EXPECT_EQ(diroOrbLayoutKey("/home/u/Photos", "/home/u/Photos/2024"), "/home/u/Photos::/home/u/Photos/2024");
  EXPECT_EQ(diroMiscellaneousOrbPath("/home/u"), "/home/u/.diro-virtual-miscellaneous");
}

TEST(OrbColour, PickedByTheSumOfUtf16Units) {
  struct Case {
    std::string path;
    std::uint32_t colour;
  };
  // "a" is 97 (1), "b" 98 (2), "c" 99 (3), "d" 100 (0); U+1F600 is two units 0xD83D + 0xDE00
  // summing to 112,701 (1), where its code point alone would give 0.
  const std::vector<Case> cases = {
      {"d", 0xFF6C2BD9}, {"a", 0xFF1565C0}, {"b", 0xFFD39B00}, {"c", 0xFFC62828},
      {"", 0xFF6C2BD9},  {"\xF0\x9F\x98\x80", 0xFF1565C0},
  };
  for (const Case& c : cases) EXPECT_EQ(diroOrbColor(c.path), c.colour) << c.path;
}

TEST(OrbFolderName, RulesInOrder) {
  const std::string bad = "Use a name without slashes, control characters, or surrounding spaces.";
  // 85 characters of 3 bytes make 255 bytes, the longest name accepted here. One ASCII letter more
  // gives 256 and is refused, so the limit counts bytes, not characters.
  std::string threeByte85;
  for (int i = 0; i < 85; ++i) threeByte85 += "\xE2\x82\xAC";  // €
  struct Case {
    std::string name;
    std::optional<std::string> error;
  };
  // Some literals are split, as in "\xC2\xA0" "a", because a hex escape takes in every hex digit
  // after it and would swallow the letter.
  const std::vector<Case> cases = {
      {"", "Enter a folder name."},
      {" a", bad},
      {"a ", bad},
      {"\xC2\xA0" "a", bad},         // no-break space at the start
      {"a\xE3\x80\x80", bad},        // ideographic space at the end
      {"\xEF\xBB\xBF" "a", bad},     // byte order mark
      {".", bad},
      {"..", bad},
      {"a/b", bad},
      {"a\\b", bad},
      {"a\tb", bad},
      {"a\x7F" "b", bad},
      {threeByte85, std::nullopt},
      {threeByte85 + "\xE2\x82\xAC", "This folder name is too long."},
      {threeByte85 + "a", "This folder name is too long."},  // 256 bytes
      {"a\xC2\xA0" "b", std::nullopt},
      {"...", std::nullopt},
      {".hidden", std::nullopt},
      {"Tax Returns 2024", std::nullopt},
      {"\xF0\x9F\x98\x80", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(diroOrbFolderNameError(c.name), c.error) << "name: " << c.name;
}

TEST(OrbMergeGrowth, RootOfTheSquaresWithinTheLimits) {
  // With no stored layout both orbs count as 96 wide: the root of 96² + 96² is 135.7645.
  EXPECT_NEAR(diroMergedOrbLayout(std::nullopt, std::nullopt).diameter(), 135.7645, 1e-4);
  EXPECT_EQ(diroMergedOrbLayout(std::nullopt, std::nullopt).dx(), 0);
  EXPECT_EQ(diroMergedOrbLayout(std::nullopt, std::nullopt).dy(), -130);
  // The root is 282.8 here, cut to the upper limit of 220; for 40 and 40 it is 56.6, raised to the
  // lower limit of 64.
  EXPECT_EQ(diroMergedOrbDiameter(200, 200), 220);
  EXPECT_EQ(diroMergedOrbDiameter(40, 40), 64);
  // 120² + 90² is 22,500, whose root is 150. The offsets come from the first layout; those of the
  // second are dropped.
  const DiroOrbLayout grown = diroMergedOrbLayout(DiroOrbLayout(10, 20, 120), DiroOrbLayout(-5, 5, 90));
  EXPECT_EQ(grown, DiroOrbLayout(10, 20, 150));
}

}  // namespace
}  // namespace diro::files
