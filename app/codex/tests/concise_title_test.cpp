/*
 * Checks the shortened catalogue title for a table of raw titles, and that the patterns it cuts
 * with are kept in the process-wide pattern cache. The table runs through one loop; the cache
 * check needs an emptied cache first, because other titles leave entries behind.
 */
#include <diro/codex/codex_records.h>
#include <diro/platform/pattern_cache.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

TEST(ConciseCodexTitle, Cases) {
  // 72 and 73 characters without a comma, a cut phrase or more than ten words stay whole.
  const std::string seventyTwo = "Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdef";
  // The added letter joins the last word, "Abcdefi", so the word count stays at seven and the
  // length alone changes.
  const std::string seventyThree = seventyTwo + "i";
  ASSERT_EQ(seventyTwo.size(), 72u);
  struct Case {
    std::string text;
    std::string expected;
  };
  // Neighbouring rows pin a limit from both sides. Two titles of 88 characters and nine words
  // differ in where the comma stands: 24 characters before it give a cut, 23 keep the whole title.
  const std::vector<Case> cases = {
      {"  ", "Untitled Work"},
      {"the great journey , made by a traveller", "The Great Journey, Made by a Traveller"},
      {"A Treatise: of the Sinne", "A Treatise: of the Sin"},
      {"A Sermon Preached: at the Court of the King", "A Sermon Preached"},
      {"The Whole Duty of Man, or, a Plain Account", "The Whole Duty of Man"},
      {"Of the Rule of Faith wherein the grounds are shewn", "Of the Rule of Faith"},
      {"Sermons upon several occasions / by a divine", "Sermons Upon Several Occasions"},
      {"A Letter written to a friend; with some remarks", "A Letter Written to a Friend"},
      {seventyTwo, seventyTwo},
      {seventyThree, seventyThree},
      {seventyTwo + ", and more words after it", seventyTwo},
      {"Abcdefghij Abcdefghij Ab, cdefghijkl mnopqrstuv wxyzabcdef ghijklmnop qrstuvwxyz abcdefg",
       "Abcdefghij Abcdefghij Ab"},
      {"Abcdefghij Abcdefghij A, cdefghijkl mnopqrstuv wxyzabcdef ghijklmnop qrstuvwxyz abcdefgh",
       "Abcdefghij Abcdefghij A, Cdefghijkl Mnopqrstuv Wxyzabcdef Ghijklmnop Qrstuvwxyz Abcdefgh"},
      {"An Exposition upon the Whole Book of the Psalms, with an Argument to Each Psalm of David",
       "An Exposition Upon the Whole Book of the Psalms"},
      {"A very long title that keeps going on and on for the instruction of the reader in all things",
       "A Very Long Title That Keeps Going on and On"},
      {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen",
       "One Two Three Four Five Six Seven Eight Nine Ten"},
      {"BOOK IV of the 2nd part iv", "Book IV of the 2nd Part Iv"},
      {"The End --- \u2014 ...", "The End"},
      {"THE   Good\tNews .", "The Good News"},
  };
  for (const Case& c : cases) {
    // Names the raw title in a failure; since the check below doesn't abort, the remaining rows
    // still run.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(conciseCodexTitle(c.text), c.expected);
  }
}

TEST(ConciseCodexTitle, CutPatternsComeFromTheSharedCache) {
  // Without this, the exact count below would depend on which tests ran earlier in the process.
  platform::DiroPatternCache::clear();
  conciseCodexTitle("A Treatise: of the Sinne");
  // This pattern needs white space after the colon, so it matches in "Treatise: of" but not in
  // "3:16".
  EXPECT_TRUE(platform::DiroPatternCache::contains(R"(\s*:\s+)", false, false));
  EXPECT_EQ(platform::DiroPatternCache::size(), 15u);
}

}  // namespace
}  // namespace diro::codex
