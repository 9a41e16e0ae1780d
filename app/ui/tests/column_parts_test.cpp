// The paragraph label and the gap that pages build their columns of text from.

#include <diro/testing/screen.h>
#include <diro/ui/column_parts.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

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

}  // namespace
}  // namespace diro::ui
