// The reader's rules without the toolkit: the paper box, when prose is reflowed, where the page
// bar leads across chapters, which pieces are drawn right to left, and its two texts.

#include <diro/codex/codex_reader_rules.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

using platform::OrderedJson;

// The third argument comes off the height one for one and leaves the width alone: with 34 in place
// of 0 the height drops from 454 to 420 while 279 stays.
TEST(CodexReaderRules, ThePaperLeavesRoomForItsFrameAndThePageBar) {
  EXPECT_EQ(codexPaperBox(360, 600, 0), (CodexPaperBox{279, 454}));
  EXPECT_EQ(codexPaperBox(360, 600, 34), (CodexPaperBox{279, 420}));
}

// Two conditions must hold together, the flag and a collection of works; "artifacts" fails with
// everything else set. After that, either continuous reading or a palette is enough.
TEST(CodexReaderRules, ProseIsReflowedOnlyForWorksAndInPagedReadingOnlyWithAPalette) {
  struct Case {
    bool flag;
    const char* collection;
    bool continuous, palette, reflowed;
  };
  // The first element names Case so that the list's type can be deduced; the bare braces after it
  // then convert to that type.
  for (const Case& c : {Case{true, "codex", false, true, true},
                        {true, "restored", true, true, true},
                        {true, "codex", false, false, false},  // paged, no palette
                        {true, "codex", true, false, true},
                        {false, "codex", true, true, false},
                        {true, "artifacts", true, true, false},
                        {true, "artifacts", false, true, false}}) {
    EXPECT_EQ(codexEffectiveReflow(c.flag, c.collection, c.continuous, c.palette), c.reflowed)
        << c.flag << " " << c.collection << " " << c.continuous << " " << c.palette;
  }
}

TEST(CodexReaderRules, ThePageBarMovesAcrossChaptersToTheirFirstPage) {
  using Place = CodexReadingPlace;
  // The function gets the place alone, without the page count of the chapter before, so stepping
  // back from page 0 can't land on that chapter's last page.
  EXPECT_EQ(codexPreviousPlace({2, 3}), (Place{2, 2}));
  EXPECT_EQ(codexPreviousPlace({2, 0}), (Place{1, 0})) << "the chapter before opens at its first page";
  EXPECT_EQ(codexPreviousPlace({0, 0}), std::nullopt);

  // The arguments after the place are the pages in its chapter and the chapters in the book. Page
  // 2 of 3 is the last, so {0, 2} leads to {1, 0}, while {1, 2} ends a book of two.
  EXPECT_EQ(codexNextPlace({0, 0}, 3, 2), (Place{0, 1}));
  EXPECT_EQ(codexNextPlace({0, 2}, 3, 2), (Place{1, 0}));
  EXPECT_EQ(codexNextPlace({1, 2}, 3, 2), std::nullopt);
  EXPECT_EQ(codexNextPlace({0, 0}, 1, 2), (Place{1, 0})) << "one empty page leads on";
  EXPECT_EQ(codexNextPlace({0, 0}, 1, 1), std::nullopt);
  EXPECT_EQ(codexNextPlace({0, 0}, 0, 1), std::nullopt) << "before the pages are cut";

  EXPECT_EQ(codexPageCounter(0, 1), "Page 1 of 1");
  EXPECT_EQ(codexPageCounter(6, 12), "Page 7 of 12");
}

// The word may sit inside a longer value, as "auto-rtl" shows, but the hyphens of "right-to-left"
// count. A value that isn't a string reads as left to right.
TEST(CodexReaderRules, PiecesSayingRtlOrRightToLeftInAnyCaseAreDrawnRightToLeft) {
  struct Case {
    OrderedJson direction;
    bool rtl;
  };
  for (const Case& c : {Case{"rtl", true}, {"RTL", true}, {"Right-To-Left", true}, {"auto-rtl", true},
                        {"ltr", false}, {"right to left", false}, {OrderedJson(3), false}, {nullptr, false}}) {
    OrderedJson source{{"text", "x"}};
    // A null case stands for a block with no direction member.
    if (!c.direction.is_null()) source["direction"] = c.direction;
    EXPECT_EQ(codexDrawsRightToLeft(DiroCodexBlock::fromJson(source)), c.rtl) << c.direction.dump();
  }
}

TEST(CodexReaderRules, TheInformationJoinsTheAuthorsAboveTheDescription) {
  const DiroCodexEntry both = DiroCodexEntry::fromJson(
      {{"id", "w1"}, {"title", "Grace"}, {"authors", {"John Bunyan", "An Editor"}}, {"description", "A life."}});
  EXPECT_EQ(codexReaderInformation(both), "John Bunyan, An Editor\n\nA life.");
  // The blank line stays when both parts are missing, so the result isn't empty.
  EXPECT_EQ(codexReaderInformation(DiroCodexEntry::fromJson({{"id", "w2"}, {"title", "Letters"}})), "\n\n");
}

}  // namespace
}  // namespace diro::codex
