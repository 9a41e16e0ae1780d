// Text shown and measured in a style, with the text scale.

#include <diro/testing/screen.h>
#include <diro/ui/styled_text.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

namespace diro::ui {
namespace {

const TextStyle kTitle{.size = 20, .weight = 600, .height = 1.25, .color = 0xFF102030};
const std::string kLong = "Practice the passages you want to remember, every morning and every night";

TEST(StyledTextTest, ALabelInTheStyleIsAsTallAsTheMeasurementAtItsWidth) {
  for (double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    testing::TestWindow window(360, 720);
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    Gtk::Label label(kLong);
    label.set_line_wrap(true);
    label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label.set_xalign(0);
    label.set_size_request(240, -1);
    // A wrapped label asks for no more than its shortest width, so it gets exactly 240.
    label.set_width_chars(1);
    label.set_max_width_chars(1);
    label.set_halign(Gtk::ALIGN_START);
    applyTextStyle(label, kTitle, scale);
    box.pack_start(label, Gtk::PACK_SHRINK);
    window.show(box);
    testing::pumpFrame(label);
    const double measured = measureTextHeight(label, kLong, kTitle, scale, 240);
    EXPECT_EQ(label.get_allocated_height(), int(measured));
    EXPECT_GT(measured, 3 * 20 * scale) << "wrapped into several lines";
  }
}

TEST(StyledTextTest, TheScaleGrowsSizesAndLineHeightsAndColourAndWeightAreKept) {
  testing::TestWindow window(360, 720);
  Gtk::Label context;
  window.show(context);
  const double one = measureTextHeight(context, "Bible", kTitle, 1.0, 0);
  const double two = measureTextHeight(context, "Bible", kTitle, 2.0, 0);
  EXPECT_NEAR(one, 25, 1.5) << "size 20 at line height 1.25";
  EXPECT_NEAR(two, 2 * one, 2);
  TextStyle loose = kTitle;
  loose.height = 2;
  EXPECT_NEAR(measureTextHeight(context, "Bible", loose, 1.0, 0), 40, 1.5);

  Pango::AttrList attributes = textStyleAttributes(kTitle, 1.5);
  PangoAttrIterator* it = pango_attr_list_get_iterator(attributes.gobj());
  auto* size = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_ABSOLUTE_SIZE));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->value, 30 * PANGO_SCALE);
  auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
  ASSERT_TRUE(weight);
  EXPECT_EQ(weight->value, 600);
  auto* ink = reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND));
  ASSERT_TRUE(ink);
  EXPECT_EQ(ink->color.red, 0x10 * 257);
  EXPECT_EQ(ink->color.blue, 0x30 * 257);
  pango_attr_iterator_destroy(it);
  // Nothing for what the style leaves to the surroundings.
  Pango::AttrList bare = textStyleAttributes(TextStyle{}, 2);
  PangoAttrIterator* none = pango_attr_list_get_iterator(bare.gobj());
  EXPECT_EQ(pango_attr_iterator_get(none, PANGO_ATTR_ABSOLUTE_SIZE), nullptr);
  pango_attr_iterator_destroy(none);
}

}  // namespace
}  // namespace diro::ui
