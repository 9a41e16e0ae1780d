// The Accénts cleanup and its revisions: which runs of blanks and line feeds are joined and in
// which order, what an empty document gives, and how undo, redo, a jump and a new cleanup after
// stepping back move through the list.

#include <diro/programs/accent_revisions.h>

#include <gtest/gtest.h>

namespace diro::programs {
namespace {

TEST(AccentCleanupTest, BlanksAndLineFeedsAreJoinedInTheirOrder) {
  struct Case {
    const char* name;
    std::string document;
    // Empty when nothing is left after trimming, which differs from a document cleaned to an empty
    // text.
    std::optional<std::string> cleaned;
  };
  // The results fit one order: trim the ends, join runs of blanks into one space, then cut three
  // or more line feeds to two. In "A\n\n  \n\n\nB" the two spaces become one, which still parts
  // the line feeds, so the pair before it stays and the three after it become two.
  const Case cases[] = {
      {"two spaces and a tab", "Dear  \tfriend", "Dear friend"},
      {"a tab then spaces", "one\t  \t two", "one two"},
      {"four line feeds", "First.\n\n\n\nSecond.", "First.\n\nSecond."},
      {"three line feeds", "First.\n\n\nSecond.", "First.\n\nSecond."},
      {"two line feeds stay", "First.\n\nSecond.", "First.\n\nSecond."},
      {"one line feed stays", "First.\nSecond.", "First.\nSecond."},
      {"a line of spaces between line feeds", "First.\n    \nSecond.", "First.\n \nSecond."},
      {"a line of spaces inside a longer run", "A\n\n  \n\n\nB", "A\n\n \n\nB"},
      {"carriage returns are left", "A\r\n\r\n\r\nB", "A\r\n\r\n\r\nB"},
      {"trimmed first", " \n\t Title  \n\n\n\n", "Title"},
      {"blanks at the ends of inner lines", "a \nb", "a \nb"},
      {"only spaces and line feeds", "   \n\n \t ", std::nullopt},
      {"empty", "", std::nullopt},
      {"a byte-order mark is white space at the ends", "\xEF\xBB\xBF", std::nullopt},
      {"letters beyond ASCII are kept", "Accénts  über", "Accénts über"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroAccentCleanup(c.document), c.cleaned) << c.name;
  }
}

TEST(AccentRevisionsTest, UndoAndRedoStopAtTheEnds) {
  DiroAccentRevisions revisions;
  // With no revisions the index is -1; the first record moves it to 0.
  EXPECT_EQ(revisions.current(), -1);
  EXPECT_EQ(revisions.undo(), std::nullopt);
  EXPECT_EQ(revisions.redo(), std::nullopt);
  EXPECT_EQ(revisions.current(), -1) << "nothing moved";

  revisions.record("one");
  EXPECT_EQ(revisions.current(), 0);
  EXPECT_EQ(revisions.undo(), std::nullopt) << "the first revision has none before it";
  EXPECT_EQ(revisions.redo(), std::nullopt);
  revisions.record("two");
  // Undo returns the text it lands on, not the one it leaves.
  EXPECT_EQ(revisions.undo(), "one");
  EXPECT_EQ(revisions.current(), 0);
  EXPECT_EQ(revisions.redo(), "two");
  EXPECT_EQ(revisions.redo(), std::nullopt);
  EXPECT_EQ(revisions.current(), 1);
}

TEST(AccentRevisionsTest, ARevisionAfterSteppingBackDropsTheLaterOnes) {
  DiroAccentRevisions revisions;
  revisions.record("one");
  revisions.record("two");
  revisions.record("three");
  EXPECT_EQ(revisions.current(), 2);
  EXPECT_EQ(revisions.undo(), "two");
  EXPECT_EQ(revisions.undo(), "one");
  // The index stands at 0 here, so "two" and "three" are cut before "four" is added at index 1.
  revisions.record("four");
  EXPECT_EQ(revisions.all(), (std::vector<std::string>{"one", "four"}));
  EXPECT_EQ(revisions.current(), 1);

  // The same text twice is two revisions.
  revisions.record("four");
  EXPECT_EQ(revisions.all(), (std::vector<std::string>{"one", "four", "four"}));

  // A jump back counts as stepping back.
  EXPECT_EQ(revisions.select(0), "one");
  // The list has three entries, so 3 is the first index past its end.
  EXPECT_EQ(revisions.select(3), std::nullopt);
  EXPECT_EQ(revisions.select(-1), std::nullopt);
  EXPECT_EQ(revisions.current(), 0) << "an index outside the list moves nothing";
  // The jump left the index at 0, so both "four" entries are dropped, just as after two undos.
  revisions.record("five");
  EXPECT_EQ(revisions.all(), (std::vector<std::string>{"one", "five"}));
}

}  // namespace
}  // namespace diro::programs
