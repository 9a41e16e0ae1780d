// The paragraph label and the gap that pages build their columns of text from, and the tile a
// sheet offers as one answer.

#include <diro/testing/screen.h>
#include <diro/ui/choice_tile.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>

namespace diro::ui {
namespace {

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
  EXPECT_EQ(testing::textOf(column), "Saved\n" + paragraph.get_text() + "\n");
}

TEST(ChoiceTileTest, ShowsItsIconTitleAndSubtitleOnlyWhenGivenAndLeavesThePressToTheCaller) {
  testing::TestWindow window(360, 720);
  Gtk::Box sheet(Gtk::ORIENTATION_VERTICAL);
  Gtk::Button& merge = choiceTile("insert-object-symbolic", "Merge", "Combine files into one larger orb", "merge-tile");
  Gtk::Button& bare = choiceTile("edit-delete-symbolic", "Delete", "", "delete-tile");
  int pressed = 0;
  merge.signal_clicked().connect([&pressed] { ++pressed; });
  sheet.pack_start(merge, Gtk::PACK_SHRINK);
  sheet.pack_start(bare, Gtk::PACK_SHRINK);
  window.show(sheet);
  testing::pumpFrame(sheet);

  EXPECT_EQ(testing::textOf(merge), "Merge\nCombine files into one larger orb\n");
  EXPECT_EQ(testing::textOf(bare), "Delete\n");
  EXPECT_TRUE(merge.get_style_context()->has_class("diro-list-tile"));
  EXPECT_EQ(&testing::find<Gtk::Button>(sheet, "merge-tile"), &merge);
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
