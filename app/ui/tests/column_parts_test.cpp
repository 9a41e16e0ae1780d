// The paragraph label and the gap that pages build their columns of text from, and the tile a
// sheet offers as one answer.

#include <diro/testing/screen.h>
#include <diro/ui/choice_tile.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>
#include <diro/ui/line_breaks.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::ui {
namespace {

// The window is 200 pixels wide, and the column must end up at exactly that width although the
// paragraph holds a word too long for it. The one-line label serves as the measure of a line's
// height, so the test does not depend on the font.
TEST(ColumnPartsTest, AParagraphWrapsFromTheStartAndAGapHoldsItsHeight) {
  testing::TestWindow window(200, 720);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label& oneLine = wrappingLabel("Saved", "diro-body-medium");
  // A word longer than the column breaks inside itself rather than widening the column.
  Gtk::Label& paragraph = wrappingLabel(
      "Practice the passages you want to remember, every morning and every night, "
      "Unbreakableandunusuallylongwordthatnocolumnholds");
  Gtk::Widget& gap = verticalGap(24);
  column.pack_start(oneLine, Gtk::PACK_SHRINK);
  column.pack_start(gap, Gtk::PACK_SHRINK);
  column.pack_start(paragraph, Gtk::PACK_SHRINK);
  window.show(column);
  testing::pumpFrame(column);

  EXPECT_EQ(column.get_allocated_width(), 200);
  EXPECT_GT(paragraph.get_allocated_height(), 3 * oneLine.get_allocated_height());
  EXPECT_EQ(paragraph.get_xalign(), 0);
  EXPECT_EQ(gap.get_allocated_height(), 24);
  EXPECT_TRUE(oneLine.get_style_context()->has_class("diro-body-medium"));
  // Each label's text is followed by a line feed, and the gap adds nothing to what is read.
  EXPECT_EQ(testing::textOf(column), "Saved\n" + paragraph.get_text() + "\n");
}

// The text without the zero-width spaces that withLineBreaks adds.
std::string withoutAddedBreaks(std::string text) {
  // In UTF-8 the zero-width space takes three bytes, which is why three are erased for each one
  // found. The loop ends when a search finds no more.
  for (std::size_t at; (at = text.find("\u200B")) != std::string::npos;) text.erase(at, 3);
  return text;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(LineBreaksTest, OnlyALongRunWithoutABreakGetsPlacesToBreakBetweenItsCharacters) {
  const std::string z = "\u200B";
  const std::string x16(16, 'x');
  const std::string accented16 = repeated("e\u0301", 16);  // clusters of two characters each
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // A run of up to 64 characters is left alone; a longer one gets a break after every 16. So 65
  // characters make four groups of 16 and a single one, and 70 make four groups and 6. Spaces,
  // line feeds and slashes end a run, which is why long texts containing them stay as they are. A
  // letter with its combining accent counts as one, and text that is not valid UTF-8 comes back
  // unchanged even when it is long enough.
  const Case cases[] = {
      {"short", "Saved", "Saved"},
      {"words", repeated("Practice the passage. ", 20), repeated("Practice the passage. ", 20)},
      {"a run at the limit", "Key: " + std::string(64, 'x') + " end", "Key: " + std::string(64, 'x') + " end"},
      {"one character over", std::string(65, 'x'), x16 + z + x16 + z + x16 + z + x16 + z + "x"},
      {"a long run among words", "Summary: " + std::string(70, 'y') + " and more",
       "Summary: " + repeated(std::string(16, 'y') + z, 4) + "yyyyyy and more"},
      {"runs split by a line feed", std::string(40, 'x') + "\n" + std::string(40, 'x'),
       std::string(40, 'x') + "\n" + std::string(40, 'x')},
      {"an address with places to break", repeated("example/", 12), repeated("example/", 12)},
      {"never inside a cluster", repeated("e\u0301", 70),
       accented16 + z + accented16 + z + accented16 + z + accented16 + z + repeated("e\u0301", 6)},
      {"not UTF-8", std::string(70, 'x') + "\xff", std::string(70, 'x') + "\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string given = withLineBreaks(c.text);
    EXPECT_EQ(given, c.expected);
    // Taking the added breaks out again must give the input back, which holds for every case
    // whatever its expected text says.
    EXPECT_EQ(withoutAddedBreaks(given), c.text) << "nothing but the breaks is added";
  }
}

TEST(LineBreaksTest, AParagraphOfOneLongRunWrapsInsideItsColumn) {
  testing::TestWindow window(360, 720);
  // A page's column, which scrolls.
  Gtk::ScrolledWindow scrolled;
  // With sideways scrolling switched off, the scrolled window asks for at least the minimum width
  // of its content, so a token that could not break would push the page wider than the window.
  scrolled.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  scrolled.add(column);
  const std::string token(8000, 'k');
  Gtk::Label& paragraph = wrappingLabel(token);
  column.pack_start(paragraph, Gtk::PACK_SHRINK);
  window.show(scrolled);
  testing::pumpFrame(column);
  EXPECT_LE(paragraph.get_allocated_width(), 360);
  // More than 100 lines from 8000 characters means fewer than 80 characters a line on average, so
  // the token really wraps and is not cut off.
  EXPECT_GT(paragraph.get_layout()->get_line_count(), 100);
  EXPECT_EQ(withoutAddedBreaks(paragraph.get_text()), token) << "every character is shown";
}

TEST(ChoiceTileTest, ShowsItsIconTitleAndSubtitleOnlyWhenGivenAndLeavesThePressToTheCaller) {
  testing::TestWindow window(360, 720);
  Gtk::Box sheet(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button& merge = choiceTile("insert-object-symbolic", "Merge", "Combine files into one larger orb", "merge-tile");
  // An empty subtitle must leave no blank line behind, as the single line of text read from this
  // tile below shows.
  Gtk::Button& bare = choiceTile("edit-delete-symbolic", "Delete", "", "delete-tile");
  int pressed = 0;
  // The tile is a plain button that does nothing of its own; the handler connected here is what
  // the press at the end reaches.
  merge.signal_clicked().connect([&pressed] { ++pressed; });
  sheet.pack_start(merge, Gtk::PACK_SHRINK);
  sheet.pack_start(bare, Gtk::PACK_SHRINK);
  window.show(sheet);
  testing::pumpFrame(sheet);

  EXPECT_EQ(testing::textOf(merge), "Merge\nCombine files into one larger orb\n");
  EXPECT_EQ(testing::textOf(bare), "Delete\n");
  EXPECT_TRUE(merge.get_style_context()->has_class("diro-list-tile"));
  // Comparing addresses shows that the last argument names the button itself and not something
  // inside it.
  EXPECT_EQ(&testing::find<Gtk::Button>(sheet, "merge-tile"), &merge);
  // The casts pin down the layout: the button holds a box whose first child is the icon. The
  // asserts stop the test before a null pointer is used if that changes.
  auto* line = dynamic_cast<Gtk::Box*>(merge.get_child());
  ASSERT_NE(line, nullptr);
  auto* glyph = dynamic_cast<Gtk::Image*>(line->get_children().front());
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->property_icon_name().get_value(), "insert-object-symbolic");
  testing::press(sheet, "merge-tile");
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace diro::ui
