// A child laid out at its design size and drawn smaller when the box is.

#include <diro/testing/screen.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/scaled_down_box.h>

#include <gtest/gtest.h>
#include <cairomm/context.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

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

// A red square that draws a green band of `reach` below itself, as a card draws its shadow.
class Shadowed : public Gtk::DrawingArea {
 public:
  explicit Shadowed(int reach) : reach_(reach) {}

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::DrawingArea::on_size_allocate(allocation);
    set_clip(Gtk::Allocation(allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height() + reach_));
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const int width = get_allocated_width(), height = get_allocated_height();
    cr->set_source_rgb(1, 0, 0);
    cr->rectangle(0, 0, width, height);
    cr->fill();
    cr->set_source_rgb(0, 1, 0);
    cr->rectangle(0, height, width, reach_);
    cr->fill();
    return true;
  }

 private:
  int reach_;
};

// What the child draws beyond its place is drawn scaled down with it, not cut at its edge.
TEST(ScaledDownBoxTest, WhatTheChildDrawsBeyondItsPlaceIsScaledDownToo) {
  testing::TestWindow window(200, 300);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  ScaledDownBox fitted(400, 400);
  fitted.set_size_request(200, 240);  // the child drawn 200 high, 20 free above and below
  Shadowed card(40);
  fitted.add(card);
  column.pack_start(fitted, Gtk::PACK_SHRINK);
  window.show(column);
  testing::pumpFrame(fitted);
  ASSERT_DOUBLE_EQ(fitted.scale(), 0.5);
  EXPECT_EQ(testing::drawnPixel(fitted, 100, 120), kRed) << "the card";
  EXPECT_EQ(testing::drawnPixel(fitted, 100, 230), 0xFF00FF00u) << "its shadow, 40 design pixels below it";
}

}  // namespace
}  // namespace diro::ui
