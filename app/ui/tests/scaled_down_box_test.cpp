// A child laid out at its design size and drawn smaller when the box is.

#include <diro/testing/screen.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/scaled_down_box.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

namespace diro::ui {
namespace {

constexpr Argb kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A red square of `side` with a blue quarter in its top-left corner.
struct Quartered {
  explicit Quartered(int side) {
    quarter.set_size_request(side / 2, side / 2);
    quarter.set_halign(Gtk::ALIGN_START);
    quarter.set_valign(Gtk::ALIGN_START);
    square.add(quarter);
  }
  ColoredBox square{kRed};
  ColoredBox quarter{kBlue};
};

TEST(ScaledDownBoxTest, ASmallerBoxDrawsTheChildLaidOutAtItsDesignSizeScaledDown) {
  testing::TestWindow window(200, 300);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  ScaledDownBox fitted(400, 400);
  fitted.set_size_request(200, 200);
  Quartered content(400);
  fitted.add(content.square);
  column.pack_start(fitted, Gtk::PACK_SHRINK);
  window.show(column);
  testing::pumpFrame(fitted);

  EXPECT_EQ(content.square.get_allocated_width(), 400) << "laid out at its design size";
  EXPECT_EQ(content.quarter.get_allocated_width(), 200);
  EXPECT_DOUBLE_EQ(fitted.scale(), 0.5);
  EXPECT_EQ(testing::drawnPixel(fitted, 50, 50), kBlue) << "the quarter, drawn at half size";
  EXPECT_EQ(testing::drawnPixel(fitted, 150, 50), kRed);
  EXPECT_EQ(testing::drawnPixel(fitted, 150, 150), kRed);

  // Room enough: the child takes the box as it is and is drawn unscaled.
  fitted.setDesignSize(100, 100);
  testing::pumpFrame(fitted);
  EXPECT_DOUBLE_EQ(fitted.scale(), 1);
  EXPECT_EQ(content.square.get_allocated_width(), 200);
  EXPECT_EQ(testing::drawnPixel(fitted, 150, 150), kBlue) << "unscaled, the 200-pixel quarter fills the box";
}

}  // namespace
}  // namespace diro::ui
