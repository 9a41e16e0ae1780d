// A child laid out at its design size and drawn smaller when the box is.

#include <diro/testing/screen.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/scaled_down_box.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <vector>
#include <cairomm/context.h>
#include <cairomm/surface.h>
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

// A design full of detail at every pixel (diagonal stripes, a ring) with a band drawn beyond its
// place: a part of the picture drawn where it does not lie, or cut too close to what the
// scaled-down paint samples around each pixel, changes what the repaint shows.
class Detailed : public Shadowed {
 public:
  Detailed() : Shadowed(30) {}

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Shadowed::on_draw(cr);
    const int width = get_allocated_width(), height = get_allocated_height();
    cr->set_source_rgb(0, 0, 1);
    cr->set_line_width(3);
    for (int x = -height; x < width; x += 9) {
      cr->move_to(x, 0);
      cr->line_to(x + height, height);
    }
    cr->stroke();
    cr->set_source_rgba(1, 1, 0, 0.7);
    cr->arc(width * 0.6, height * 0.4, height * 0.3, 0, 6.3);
    cr->stroke();
    return true;
  }
};

// A repaint of part of the box (the light's square or the bands along the window's edges)
// shows there what a repaint of the whole box shows, and touches nothing outside its clip; at a
// slight scale and at a strong one, where the filter that scales down reaches further.
TEST(ScaledDownBoxTest, ARepaintOfPartOfTheBoxShowsWhatTheWholeRepaintShowsThere) {
  testing::TestWindow window(360, 400);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  ScaledDownBox fitted(407, 407);
  fitted.set_size_request(320, 330);  // 360 wide in the column, centred with room on the sides
  Detailed card;
  fitted.add(card);
  column.pack_start(fitted, Gtk::PACK_SHRINK);
  window.show(column);
  struct Case {
    const char* what;
    std::vector<std::array<double, 4>> clip;
  };
  const std::vector<Case> cases{
      {"a square across the top", {{-40, -60, 250, 190}}},
      {"bands along the edges", {{0, 0, 360, 12}, {0, 0, 12, 330}, {348, 0, 12, 330}, {0, 318, 360, 12}}},
      {"a strip inside", {{97, 151, 61, 7}}},
      {"the band beyond the card's place", {{0, 290, 360, 40}}},
  };
  for (const int design : {407, 740}) {
    fitted.setDesignSize(design, design);
    testing::pumpFrame(fitted);
    SCOPED_TRACE(::testing::Message() << "scaled by " << fitted.scale());
    ASSERT_LT(fitted.scale(), 0.85);
    const int width = fitted.get_allocated_width(), height = fitted.get_allocated_height();
    auto paint = [&](const std::vector<std::array<double, 4>>& clip) {
      auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
      auto cr = Cairo::Context::create(surface);
      cr->set_source_rgb(0.5, 0.5, 0.5);  // what lay there before the repaint
      cr->paint();
      for (const auto& [x, y, w, h] : clip) cr->rectangle(x, y, w, h);
      if (!clip.empty()) cr->clip();
      gtk_widget_draw(GTK_WIDGET(fitted.gobj()), cr->cobj());
      surface->flush();
      return surface;
    };
    const auto whole = paint({});
    const auto untouched = paint({{0, 0, 0, 0}});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const auto part = paint(c.clip);
      int largest = 0, outside = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          bool inClip = false;
          for (const auto& [cx, cy, cw, ch] : c.clip) inClip |= x >= cx && x < cx + cw && y >= cy && y < cy + ch;
          const auto pixelOf = [&](const Cairo::RefPtr<Cairo::ImageSurface>& s) {
            return *reinterpret_cast<const std::uint32_t*>(s->get_data() + y * s->get_stride() + x * 4);
          };
          if (!inClip) {
            outside += pixelOf(part) != pixelOf(untouched);
            continue;
          }
          for (int shift = 0; shift < 32; shift += 8) {
            const int a = (pixelOf(part) >> shift) & 0xFF, b = (pixelOf(whole) >> shift) & 0xFF;
            largest = std::max(largest, std::abs(a - b));
          }
        }
      }
      // A part drawn where it does not lie, or cut closer than the filter reaches, differs by
      // tens of levels; through a clip the scaled-down paint samples the picture a rounding
      // apart (a few levels on the stripes' edges), as it did when the whole child was drawn
      // at every repaint.
      EXPECT_LE(largest, 8) << "the largest difference from the whole repaint inside the clip";
      EXPECT_EQ(outside, 0) << "pixels outside the clip touched";
    }
  }
}

}  // namespace
}  // namespace diro::ui
