#include <diro/ui/wheel_pass_through.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::ui {
namespace {

// A page taller than the window with `middle` across its middle.
struct TallPage {
  explicit TallPage(Gtk::Widget& middle) {
    scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    top.set_size_request(-1, 300);
    bottom.set_size_request(-1, 900);
    middle.set_size_request(-1, 200);
    column.pack_start(top, Gtk::PACK_SHRINK);
    column.pack_start(middle, Gtk::PACK_SHRINK);
    column.pack_start(bottom, Gtk::PACK_SHRINK);
    scroller.add(column);
  }
  Gtk::ScrolledWindow scroller;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label top{"above"}, bottom{"below"};
};

// The slider is made before the page that holds it.
struct Slider {
  Gtk::Scale slider{Gtk::Adjustment::create(50, 0, 255, 1, 10, 0)};
};
struct SliderPage : Slider, TallPage {
  SliderPage() : TallPage(slider) { slider.set_draw_value(false); }
};

TEST(WheelPassThrough, AWheelTurnOverAFocusedSliderScrollsThePageAndLeavesTheValue) {
  for (const bool passing : {false, true}) {
    diro::testing::TestWindow window(360, 400);
    SliderPage page;
    if (passing) letWheelScrollPast(page.column);
    window.show(page.scroller);
    diro::testing::pumpFrame(page.scroller);
    // As after the user has moved it: a slider with the focus takes the wheel.
    page.slider.grab_focus();
    diro::testing::scrollAt(window, {180, 200}, 1);  // over the slider
    diro::testing::pump();
    if (passing) {
      EXPECT_EQ(page.slider.get_value(), 50) << "the slider keeps its value";
      EXPECT_GT(page.scroller.get_vadjustment()->get_value(), 0) << "the page scrolled";
    } else {
      EXPECT_NE(page.slider.get_value(), 50) << "without it the slider takes the wheel: scrolling changes a colour";
    }
  }
}

// A drop-down takes wheel turns too: each one picks the next entry.
TEST(WheelPassThrough, AWheelTurnOverADropDownScrollsThePageAndKeepsTheChoice) {
  for (const bool passing : {false, true}) {
    diro::testing::TestWindow window(360, 400);
    Gtk::ComboBoxText choice;
    for (const char* entry : {"Bloodstream", "Skin surface", "Oral cavity"}) choice.append(entry);
    choice.set_active(0);
    TallPage page(choice);
    if (passing) letWheelScrollPast(page.column);
    window.show(page.scroller);
    diro::testing::pumpFrame(page.scroller);
    diro::testing::scrollAt(window, {180, 200}, 1);  // over the drop-down
    diro::testing::pump();
    if (passing) {
      EXPECT_EQ(choice.get_active_row_number(), 0) << "the choice stays";
      EXPECT_GT(page.scroller.get_vadjustment()->get_value(), 0) << "the page scrolled";
    } else {
      EXPECT_NE(choice.get_active_row_number(), 0) << "without it the wheel changes the choice";
    }
  }
}

}  // namespace
}  // namespace diro::ui
