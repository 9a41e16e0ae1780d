// Block text, reading styles, pagination against Pango with one packaged font, the prose reflow
// and the continuous reader's pieces.

#include <diro/codex/codex_reading_pages.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

using platform::OrderedJson;

constexpr std::uint32_t kInk = 0xff202020;
constexpr double kLine = 20 * 1.85;  // a paragraph line at the unscaled size
constexpr double kGap = 12;

// Built on first use and then shared by the tests. Naming one font file keeps line breaks and
// heights independent of the other fonts on the machine.
const DiroCodexTypesetter& notoSerif() {
  static const auto typesetter =
      DiroCodexTypesetter::withOnlyFont("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf");
  return *typesetter;
}

// Identity scaling makes the laid out size equal the style's size, which is what lets kLine be
// worked out from 20.
double unscaled(double size) { return size; }

DiroCodexBlock block(OrderedJson object) { return DiroCodexBlock::fromJson(object); }

// Height comes before width here, as in codexReadingPages; both are doubles, so swapping them
// still compiles.
std::vector<DiroCodexPage> paginate(const std::vector<DiroCodexBlock>& blocks, double height,
                                    double width, const DiroCodexTypesetter& typesetter = notoSerif()) {
  return codexReadingPages(blocks, kInk, unscaled, height, width, typesetter);
}

// words(3) gives "word0 word1 word2". The numbering makes each word distinct, so a piece that is
// lost, repeated or out of order shows when the pieces are joined again.
std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " word" : "word") + std::to_string(i);
  return text;
}

// Counts lines by asking for the line around an offset, jumping to that line's end and skipping
// the spaces there. The font size is left at the request's default, so the counts agree with the
// pages only while that default breaks lines as body text does.
int linesOf(const std::string& text, double width) {
  DiroCodexLayoutRequest request;
  request.text = text;
  request.maxLines = 1;
  request.width = width;
  auto laidOut = notoSerif().layout(request);
  // With one line allowed, the height tells nothing; count lines through their boundaries.
  int lines = 0;
  std::u16string units(text.begin(), text.end());  // ASCII text in these tests
  for (int offset = 0; offset < static_cast<int>(units.size()); ++lines) {
    // Taking at least offset + 1 moves the loop on even if a boundary ends at or before the offset
    // it was asked about.
    offset = std::max(laidOut->lineBoundary(offset).second, offset + 1);
    while (offset < static_cast<int>(units.size()) && units[offset] == ' ') ++offset;
  }
  return lines;
}

// Records what the pages asked to be measured, measuring with the real typesetter.
class RecordingTypesetter : public DiroCodexTypesetter {
 public:
  std::unique_ptr<DiroCodexParagraph> layout(const DiroCodexLayoutRequest& request) const override {
    // The request is copied before it is passed on, so the tests can check direction, size and
    // line limit in the order the blocks were measured.
    requests.push_back(request);
    return notoSerif().layout(request);
  }
  // Mutable because layout() is const in the interface.
  mutable std::vector<DiroCodexLayoutRequest> requests;
};

// A paragraph that always overflows and ends its last line where the test says.
class FixedBoundaryTypesetter : public DiroCodexTypesetter {
 public:
  // lineEnd counts UTF-16 units from the start of whatever text is being laid out, so it applies
  // afresh to each remainder of a cut block.
  explicit FixedBoundaryTypesetter(int lineEnd) : lineEnd_(lineEnd) {}
  std::unique_ptr<DiroCodexParagraph> layout(const DiroCodexLayoutRequest&) const override {
    struct Paragraph : DiroCodexParagraph {
      int end;
      explicit Paragraph(int end) : end(end) {}
      // Claiming overflow on each layout forces the cutting path, even for a remainder that would
      // fit. Pagination then ends only because each cut consumes at least one unit.
      bool exceededMaxLines() const override { return true; }
      double height() const override { return kLine; }
      int positionAt(double, double) const override { return 0; }
      // The same range comes back for whichever offset is asked, which leaves lineEnd as the one
      // thing that decides the cut.
      std::pair<int, int> lineBoundary(int) const override { return {0, end}; }
    };
    return std::make_unique<Paragraph>(lineEnd_);
  }

 private:
  int lineEnd_;
};

std::vector<std::string> pieceTexts(const std::vector<DiroCodexPage>& pages) {
  std::vector<std::string> texts;
  for (const auto& page : pages) {
    for (const auto& piece : page) texts.push_back(piece.text());
  }
  return texts;
}

// A block's own text wins over the fallback members. Among those, null ones are passed over, rows
// comes before content, and paragraphs is tried last. A list gets one bullet per item, so the
// nested array c, d shares a bullet across two lines. A map without text yields its values in
// their stored order with type left out, hence "1\n2\ntrue"; a map with text yields that text
// alone.
TEST(CodexBlockText, FlatteningAndFallbacks) {
  struct Case {
    const char* name;
    OrderedJson object;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"nested list", {{"type", "list"}, {"items", {"a", {{"text", "b"}}, {"c", "d"}}}},
       "\u2022 a\n\u2022 b\n\u2022 c\nd"},
      {"list without items uses its text", {{"type", "list"}, {"text", "t"}}, "t"},
      {"source link", {{"type", "source-link"}, {"text", "Source"}, {"url", "https://x.test/a"}},
       "Source\nhttps://x.test/a"},
      {"lines fallback", {{"lines", {"one", "two"}}}, "one\ntwo"},
      {"paragraphs last in order", {{"paragraphs", {"p"}}}, "p"},
      {"rows before content", {{"content", "c"}, {"rows", {"r"}}}, "r"},
      {"a null fallback is skipped", {{"items", nullptr}, {"lines", {"l"}}}, "l"},
      {"empty items keep their separators", {{"lines", {"a", "", "b"}}}, "a\n\nb"},
      {"map without text", {{"content", {{"type", "x"}, {"a", "1"}, {"b", {2, true}}}}}, "1\n2\ntrue"},
      {"map with text", {{"content", {{"text", {"x", "y"}}, {"a", "1"}}}}, "x\ny"},
      {"numbers in their text form", {{"content", 2.5}}, "2.5"},
      {"text wins", {{"text", "t"}, {"lines", {"l"}}}, "t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codexBlockText(block(c.object)), c.text);
  }
  // A piece is drawn like its block but carries only its text.
  DiroCodexBlock piece = codexPieceBlock(
      block({{"type", "source-link"}, {"text", "Source"}, {"url", "u"}, {"direction", "rtl"}}), "Sou");
  EXPECT_EQ(codexBlockText(piece), "Sou");
  EXPECT_EQ(piece.type(), "source-link");
  EXPECT_EQ(piece.source()["direction"], "rtl");
  DiroCodexBlock listPiece = codexPieceBlock(block({{"type", "list"}, {"items", {"a"}}}), "x");
  // Cutting a list has to give the passed text, not the bullet line that the block's items would
  // flatten to.
  EXPECT_EQ(codexBlockText(listPiece), "x");
}

// Type names are matched with their case: "Heading" is no heading type and falls to the body style
// of 20 and 400.
TEST(CodexReadingStyle, HeadingsAndBody) {
  struct Case {
    const char* type;
    double size;
    int weight;
  };
  for (const Case& c : {Case{"heading", 25, 700}, Case{"subheading", 25, 700},
                        Case{"chapter-heading", 25, 700}, Case{"Heading", 20, 400},
                        Case{"paragraph", 20, 400}}) {
    SCOPED_TRACE(c.type);
    DiroCodexTextStyle style = codexReadingStyle(block({{"type", c.type}}), kInk);
    EXPECT_EQ(style.fontSize, c.size);
    EXPECT_EQ(style.fontWeight, c.weight);
    EXPECT_EQ(style.color, kInk);
    EXPECT_EQ(style.height, 1.85);
    EXPECT_EQ(style.letterSpacing, 0);
    EXPECT_EQ(style.fontFamily, "Libre Caslon Display");
  }
}

// Neither an empty text nor a list without items makes a piece, yet the result still holds one
// page. Callers can rely on a first page being there, even for no blocks at all.
TEST(CodexReadingPages, EmptyBlocksGiveOneEmptyPage) {
  auto pages = paginate({block({{"text", ""}}), block({{"type", "list"}})}, 400, 300);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].empty());
  EXPECT_EQ(paginate({}, 400, 300).size(), 1u);
}

// Two one-line blocks need 12 + 37 + 12 + 37 = 98. At exactly 98 they share a page, and at 97 the
// second moves to the next one.
TEST(CodexReadingPages, TheGapIsCountedPerPieceAndOnceAtTheBottom) {
  std::vector<DiroCodexBlock> two = {block({{"text", "One"}}), block({{"text", "Two"}})};
  EXPECT_EQ(paginate(two, kGap + kLine + kGap + kLine, 300).size(), 1u);
  EXPECT_EQ(paginate(two, kGap + kLine + kGap + kLine - 1, 300).size(), 2u);
}

TEST(CodexReadingPages, ALongBlockIsCutAtTheLastLineThatFits) {
  const double width = 220;
  const std::string text = words(60);
  // This is 12 + 111 + 5 = 128. Without the gap 116 remain, room for three lines of 37 but not for
  // four, and the spare 5 keeps rounding from deciding the result.
  const double height = kGap + 3 * kLine + 5;  // three lines per page
  auto pages = paginate({block({{"text", text}}), block({{"text", "After"}})}, height, width);
  std::string joined;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ASSERT_FALSE(pages[i].empty());
    for (const auto& piece : pages[i]) joined += piece.text();
  }
  // The joined pieces must equal the source exactly, so the spaces at a cut have to stay in one of
  // the pieces.
  EXPECT_EQ(joined, text + "After");
  const int total = linesOf(text, width);
  // More than six lines guarantee at least two full pages before the block's last piece, so the
  // loop below has something to check.
  ASSERT_GT(total, 6);
  // Every full page holds exactly three lines of the block, and its next piece starts a page.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
    // The block's last piece may share its page with "After" and be shorter than three lines.
    if (pages[i].back().text() == "After") break;
    // The other short case is a last piece followed by a page of its own for "After". With 8 lines
    // the pieces have 3, 3 and 2; the last one plus "After" needs 12 + 74 + 12 + 37 = 135, more
    // than 128, so its page is left out of the check.
    if (i + 2 < pages.size() || pages[i + 1].front().text() != "After") {
      EXPECT_EQ(linesOf(pages[i].front().text(), width), 3) << i;
    }
  }
  EXPECT_EQ(pages.back().back().text(), "After");
}

// The height of 10 is less than the gap alone, so the room for lines is negative. One line must
// still be taken, or the cutting would make no progress.
TEST(CodexReadingPages, ABoxShorterThanALineTakesOneLinePerPage) {
  const double width = 200;
  const std::string text = words(12);
  auto pages = paginate({block({{"text", text}})}, 10, width);
  EXPECT_EQ(static_cast<int>(pages.size()), linesOf(text, width));
  for (const auto& page : pages) {
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(linesOf(page[0].text(), width), 1) << page[0].text();
  }
}

// Cuts are made in UTF-16 units, where the clef takes two. In "ab", clef, "c" a line end of 3
// falls between its halves and moves back to 2. With the clef first, moving back from 1 would
// leave nothing, so the cut goes forward to 2. A line end of 0 is raised to 1 for the same reason.
TEST(CodexReadingPages, ASurrogatePairIsNeverSplit) {
  const std::string clef = "\U0001D11E";
  struct Case {
    const char* name;
    std::string text;
    int lineEnd;
    std::string firstPiece;
  };
  const std::vector<Case> cases = {
      {"a boundary inside the pair moves before it", "ab" + clef + "c", 3, "ab"},
      {"a pair at the start is taken whole", clef + "cd", 1, clef},
      {"an empty first line still takes one unit", "xyz", 0, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedBoundaryTypesetter typesetter(c.lineEnd);
    auto pages = paginate({block({{"text", c.text}})}, 400, 300, typesetter);
    EXPECT_EQ(pieceTexts(pages).front(), c.firstPiece);
  }
}

// Measuring compares the direction exactly with "rtl", while codexDrawsRightToLeft also accepts
// "RTL" and "right-to-left".
TEST(CodexReadingPages, OnlyRtlMeasuresRightToLeftAndTheScalerSizesTheText) {
  RecordingTypesetter recording;
  std::vector<DiroCodexBlock> blocks;
  for (const char* direction : {"rtl", "RTL", "right-to-left", ""}) {
    blocks.push_back(block({{"text", "word"}, {"direction", direction}}));
  }
  blocks.push_back(block({{"type", "subheading"}, {"text", "Heading"}}));
  // The height of 4000 holds the five blocks on one page, so each is measured once and the
  // requests line up with the blocks.
  codexReadingPages(blocks, kInk, [](double size) { return size * 2; }, 4000, 300, recording);
  ASSERT_EQ(recording.requests.size(), 5u);
  std::vector<bool> rightToLeft;
  for (const auto& request : recording.requests) rightToLeft.push_back(request.rightToLeft);
  EXPECT_EQ(rightToLeft, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(recording.requests[0].scaledFontSize, 40);
  EXPECT_EQ(recording.requests[4].scaledFontSize, 50);
  // The line limit comes from the scaled size: (4000 - 12) / 74 is about 53.9, cut to 53 whole
  // lines. Later blocks have less room, so the first request is the one to compare.
  EXPECT_EQ(recording.requests[0].maxLines, static_cast<int>((4000 - kGap) / (40 * 1.85)));
}

// A run with one break becomes a single space and takes the blanks around it along. A run with two
// or more breaks is kept character for character, including its spaces and tabs. Paragraph and
// page blocks are reflowed here; headings and lists pass through unchanged.
TEST(CodexReflow, SingleBreaksJoinAndParagraphBreaksStay) {
  struct Case {
    const char* name;
    std::string type;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"single break with spaces", "paragraph", "one  \n  two", "one two"},
      {"carriage return", "page", "one\r\ntwo", "one two"},
      {"blank line", "paragraph", "one\n\ntwo", "one\n\ntwo"},
      {"blank line with spaces and tabs", "paragraph", "one \t\n \n\ttwo", "one \t\n \n\ttwo"},
      {"headings untouched", "heading", "one\ntwo", "one\ntwo"},
      {"lists untouched", "list", "one\ntwo", "one\ntwo"},
  };
  std::vector<DiroCodexBlock> blocks;
  for (const Case& c : cases) blocks.push_back(block({{"type", c.type}, {"text", c.text}}));
  // The cases go through in one call, which also checks that the blocks keep their number and
  // order.
  auto reflowed = reflowProse(blocks);
  ASSERT_EQ(reflowed.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(reflowed[i].text(), cases[i].expected);
    EXPECT_EQ(reflowed[i].type(), cases[i].type);
  }
  // Text from a fallback member is reflowed too.
  EXPECT_EQ(reflowProse({block({{"lines", {"a", "b"}}})}).at(0).text(), "a b");
}

// Each chapter gives one heading item without a block, followed by its pieces. The 10000 units
// split into 4096, 4096 and 1808, and the empty block adds nothing, so the second heading stands
// at index 4.
TEST(CodexContinuousItems, PiecesOf4096UnitsAndHeadings) {
  OrderedJson longBlock = {{"text", std::string(10000, 'a')}};
  // A cut after 4096 units would fall between the clef's two halves, so the first piece stops at
  // 4095 and the pair opens the next one.
  std::string astral = std::string(4095, 'a') + "\U0001D11E" + "b";
  OrderedJson pairBlock = {{"text", astral}};
  OrderedJson book = {{"chapters",
                       {{{"id", "one"}, {"blocks", {longBlock, {{"text", ""}}}}},
                        {{"id", "two"}, {"blocks", {pairBlock}}}}}};
  DiroCodexContinuousItems continuous = codexContinuousItems(DiroCodexBook::fromJson(book), false);
  EXPECT_EQ(continuous.headingIndex, (std::vector<std::size_t>{0, 4}));
  ASSERT_EQ(continuous.items.size(), 7u);
  EXPECT_FALSE(continuous.items[0].block);
  // size() counts UTF-8 bytes, which equal UTF-16 units here because the text is ASCII.
  EXPECT_EQ(continuous.items[1].block->text().size(), 4096u);
  EXPECT_EQ(continuous.items[2].block->text().size(), 4096u);
  EXPECT_EQ(continuous.items[3].block->text().size(), 1808u);
  EXPECT_EQ(continuous.items[4].chapter, 1u);
  EXPECT_EQ(continuous.items[5].block->text(), std::string(4095, 'a'));
  EXPECT_EQ(continuous.items[6].block->text(), "\U0001D11E" "b");

  OrderedJson prose = {{"chapters", {{{"blocks", {{{"text", "a\nb"}}}}}}}};
  // The second argument turns the reflow on. Index 1 is the first piece, since the chapter's
  // heading takes index 0.
  EXPECT_EQ(codexContinuousItems(DiroCodexBook::fromJson(prose), true).items.at(1).block->text(), "a b");
  EXPECT_EQ(codexContinuousItems(DiroCodexBook::fromJson(prose), false).items.at(1).block->text(), "a\nb");
}

}  // namespace
}  // namespace diro::codex
