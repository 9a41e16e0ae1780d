// Text shown and measured in a style, with the text scale.

#include <diro/testing/screen.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/wrapping_label.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <functional>
#include <vector>

namespace diro::ui {
namespace {

// The height is a multiple of the size, so one line is 20 * 1.25 = 25 pixels at scale 1.
const TextStyle kTitle{.size = 20, .weight = 600, .height = 1.25, .color = 0xFF102030};
const std::string kLong = "Practice the passages you want to remember, every morning and every night";

// Compares the height GTK gives a real label with the one measureTextHeight() computes for the
// same text, style, scale and width. Code that relies on the measurement would reserve the wrong
// room if the two drifted apart.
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
    // Together with the width in characters above, this keeps the natural width small too, so the
    // size request of 240 decides.
    label.set_max_width_chars(1);
    label.set_halign(Gtk::ALIGN_START);
    applyTextStyle(label, kTitle, scale);
    box.pack_start(label, Gtk::PACK_SHRINK);
    window.show(box);
    testing::pumpFrame(label);
    const double measured = measureTextHeight(label, kLong, kTitle, scale, 240);
    EXPECT_EQ(label.get_allocated_height(), int(measured));
    // At scale 1.0 the bound is 60 and a line is 25 high, so the text needs at least three lines
    // to pass it.
    EXPECT_GT(measured, 3 * 20 * scale) << "wrapped into several lines";
  }
}

TEST(StyledTextTest, TheScaleGrowsSizesAndLineHeightsAndColourAndWeightAreKept) {
  testing::TestWindow window(360, 720);
  // Shown in a window first, so the measurement uses the font settings of a widget that is really
  // on screen.
  Gtk::Label context;
  window.show(context);
  // A width of 0 sets no limit here: the word stays on one line, as the 25 expected below shows.
  const double one = measureTextHeight(context, "Bible", kTitle, 1.0, 0);
  const double two = measureTextHeight(context, "Bible", kTitle, 2.0, 0);
  EXPECT_NEAR(one, 25, 1.5) << "size 20 at line height 1.25";
  EXPECT_NEAR(two, 2 * one, 2);
  TextStyle loose = kTitle;
  loose.height = 2;
  // The same size at line height 2 gives 20 * 2 = 40.
  EXPECT_NEAR(measureTextHeight(context, "Bible", loose, 1.0, 0), 40, 1.5);

  Pango::AttrList attributes = textStyleAttributes(kTitle, 1.5);
  // A new iterator stands at the start of the text, so each lookup gives the attribute in force
  // there, or null when there is none. The caller owns the iterator and must destroy it.
  PangoAttrIterator* it = pango_attr_list_get_iterator(attributes.gobj());
  auto* size = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_ABSOLUTE_SIZE));
  ASSERT_TRUE(size);
  // The size is in Pango units, PANGO_SCALE to the pixel: 20 * 1.5 = 30 pixels.
  EXPECT_EQ(size->value, 30 * PANGO_SCALE);
  auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
  ASSERT_TRUE(weight);
  EXPECT_EQ(weight->value, 600);
  auto* ink = reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND));
  ASSERT_TRUE(ink);
  // Pango colours have 16 bits a channel. Multiplying by 257 repeats the byte, 0x10 to 0x1010, so
  // that 0xFF becomes the full 0xFFFF.
  EXPECT_EQ(ink->color.red, 0x10 * 257);
  EXPECT_EQ(ink->color.blue, 0x30 * 257);
  pango_attr_iterator_destroy(it);
  // Nothing for what the style leaves to the surroundings.
  Pango::AttrList bare = textStyleAttributes(TextStyle{}, 2);
  // A style without a size gets no size attribute even at scale 2, so the label's own font size
  // stays in force.
  PangoAttrIterator* none = pango_attr_list_get_iterator(bare.gobj());
  EXPECT_EQ(pango_attr_iterator_get(none, PANGO_ATTR_ABSOLUTE_SIZE), nullptr);
  pango_attr_iterator_destroy(none);
}


// A wrapping label answers every size question as GTK's own label does, so a page that uses it
// is laid out the same; only the work behind the answers differs.
TEST(WrappingLabelTest, AnswersEverySizeQuestionAsTheToolkitsLabel) {
  struct Case {
    const char* name;
    std::function<void(Gtk::Label&)> set;
  };
  const Case cases[] = {
      {"wrapped between words and letters", [](Gtk::Label& label) {
         label.set_line_wrap(true);
         label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
       }},
      {"wrapped between words", [](Gtk::Label& label) {
         label.set_line_wrap(true);
         label.set_line_wrap_mode(Pango::WRAP_WORD);
       }},
      {"two lines at most", [](Gtk::Label& label) {
         label.set_line_wrap(true);
         // GTK heeds the line limit only when the label both wraps and ellipsizes, so this case
         // sets all three.
         label.set_lines(2);
         label.set_ellipsize(Pango::ELLIPSIZE_END);
       }},
      {"with margins", [](Gtk::Label& label) {
         label.set_line_wrap(true);
         // GTK counts margins in the sizes it reports, here 24 + 10 = 34 in width and 6 + 3 = 9 in
         // height, and takes them off a given width before asking the label.
         label.set_margin_start(24);
         label.set_margin_end(10);
         label.set_margin_top(6);
         label.set_margin_bottom(3);
       }},
      {"with a size request", [](Gtk::Label& label) {
         label.set_line_wrap(true);
         // A size request raises the reported minimum, so the answer can be larger than what the
         // text needs.
         label.set_size_request(200, 90);
       }},
      {"on one line", [](Gtk::Label& label) { label.set_ellipsize(Pango::ELLIPSIZE_END); }},
      {"unwrapped", [](Gtk::Label&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestWindow window(360, 720);
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
    // Each label in a row beside an icon-sized box, as in a card, so that its allocation asks
    // the row's questions of it.
    Gtk::Box plainRow(Gtk::ORIENTATION_HORIZONTAL, 14);
    Gtk::Box keptRow(Gtk::ORIENTATION_HORIZONTAL, 14);
    Gtk::Box plainIcon, keptIcon;
    plainIcon.set_size_request(24, 24);
    keptIcon.set_size_request(24, 24);
    Gtk::Label plain(kLong);
    WrappingLabel kept(kLong);
    // Both labels go through one loop as Gtk::Label pointers, so their setup cannot differ. The
    // cast gives the list a single element type.
    for (Gtk::Label* label : {&plain, static_cast<Gtk::Label*>(&kept)}) {
      label->set_xalign(0);
      applyTextStyle(*label, kTitle);
      c.set(*label);
    }
    plainRow.pack_start(plainIcon, Gtk::PACK_SHRINK);
    plainRow.pack_start(plain, Gtk::PACK_EXPAND_WIDGET);
    keptRow.pack_start(keptIcon, Gtk::PACK_SHRINK);
    keptRow.pack_start(kept, Gtk::PACK_EXPAND_WIDGET);
    column.pack_start(plainRow, Gtk::PACK_SHRINK);
    column.pack_start(keptRow, Gtk::PACK_SHRINK);
    window.show(column);
    testing::pumpFrame(column);

    // Gathers 18 numbers, a minimum and a natural size for each of nine questions, so one
    // comparison covers them all. The widths run from a narrow 120 to 2000, which is more than the
    // whole text needs on one line.
    const auto answers = [](Gtk::Widget& widget) {
      std::vector<int> sizes;
      int minimum = 0, natural = 0;
      widget.get_preferred_width(minimum, natural);
      sizes.insert(sizes.end(), {minimum, natural});
      widget.get_preferred_height(minimum, natural);
      sizes.insert(sizes.end(), {minimum, natural});
      for (int height : {1, 40, 300}) {
        widget.get_preferred_width_for_height(height, minimum, natural);
        sizes.insert(sizes.end(), {minimum, natural});
      }
      for (int width : {120, 240, 330, 2000}) {
        widget.get_preferred_height_for_width(width, minimum, natural);
        sizes.insert(sizes.end(), {minimum, natural});
      }
      return sizes;
    };
    EXPECT_EQ(answers(kept), answers(plain));
    // The rows put further widths to their labels: at 240, the icon and the spacing leave 240 - 24
    // - 14 = 202 for a label that can shrink that far.
    EXPECT_EQ(answers(keptRow), answers(plainRow));
    // Equal answers could still lead to a different layout, so the sizes really given are compared
    // as well.
    EXPECT_EQ(kept.get_allocated_width(), plain.get_allocated_width());
    EXPECT_EQ(kept.get_allocated_height(), plain.get_allocated_height());
    EXPECT_EQ(keptRow.get_allocated_height(), plainRow.get_allocated_height());
  }
}

}  // namespace
}  // namespace diro::ui
