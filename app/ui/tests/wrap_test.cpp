/*
 * Checks where a wrap container puts its children by laying out real GTK widgets. One helper
 * builds a new window per call, runs a frame and returns the visible children's corners in order,
 * then the wrap's size. The test compares that list with positions worked out by hand.
 */
#include <diro/ui/wrap.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

namespace diro::ui {
namespace {

struct Placement {
  int x, y;
  bool operator==(const Placement&) const = default;
};

// Five 100 x 48 children in a wrap across a 360 pixel window.
std::vector<Placement> placements(WrapOptions options, bool hideSecond = false, int height = 48) {
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  Wrap wrap(options);
  std::vector<std::unique_ptr<Gtk::Label>> children;
  for (int i = 0; i < 5; ++i) {
    children.push_back(std::make_unique<Gtk::Label>());
    children.back()->set_size_request(100, i == 4 ? height : 48);
    wrap.add(*children.back());
  }
  // Shrink packing gives the wrap its own height, not the window's leftover.
  root.pack_start(wrap, Gtk::PACK_SHRINK);
  window.show(root);
  if (hideSecond) children[1]->hide();
  testing::pumpFrame(wrap);
  std::vector<Placement> placed;
  for (auto& child : children) {
    if (!child->get_visible()) continue;
    Gtk::Allocation at = child->get_allocation();
    placed.push_back({at.get_x(), at.get_y()});
  }
  placed.push_back({wrap.get_allocated_width(), wrap.get_allocated_height()});
  return placed;
}

// Three children and two 8-pixel gaps take 316 of 360; a fourth would need 424. With spaceBetween
// the 44 left over widen both gaps by 22, so x steps by 130.
TEST(Wrap, LinesBreakWhenFullAndAlignEachOnItsOwn) {
  // The last entry is the wrap's own size.
  EXPECT_EQ(placements({.spacing = 8, .runSpacing = 8, .alignment = WrapAlignment::spaceBetween}),
            (std::vector<Placement>{{0, 0}, {130, 0}, {260, 0}, {0, 56}, {260, 56}, {360, 104}}));
  EXPECT_EQ(placements({.spacing = 8, .runSpacing = 4}),
            (std::vector<Placement>{{0, 0}, {108, 0}, {216, 0}, {0, 52}, {108, 52}, {360, 100}}));
  // The lines take 320 and 210, so they shift by 40 and 150; centring halves that.
  EXPECT_EQ(placements({.spacing = 10, .alignment = WrapAlignment::end}),
            (std::vector<Placement>{{40, 0}, {150, 0}, {260, 0}, {150, 48}, {260, 48}, {360, 96}}));
  EXPECT_EQ(placements({.spacing = 10, .alignment = WrapAlignment::center}),
            (std::vector<Placement>{{20, 0}, {130, 0}, {240, 0}, {75, 48}, {185, 48}, {360, 96}}));
  // A hidden child takes no place; a line is as high as its highest child.
  EXPECT_EQ(placements({.spacing = 8, .runSpacing = 8}, true, 70),
            (std::vector<Placement>{{0, 0}, {108, 0}, {216, 0}, {0, 56}, {360, 126}}));
}

}  // namespace
}  // namespace diro::ui
