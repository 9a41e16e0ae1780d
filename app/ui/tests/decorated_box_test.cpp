/*
 * Checks what a decorated box paints by reading single pixels of it. A fixture lays out a box of
 * known size with a smaller opaque child in its middle, so fixed coordinates fall on the corner,
 * the edge, the bare decoration or the child. A table of decorations then gives the colour
 * expected at each point, and a second test hides the decoration and shows it again.
 */
#include <diro/testing/screen.h>
#include <diro/ui/decorated_box.h>

#include <gtest/gtest.h>

#include <memory>

namespace diro::ui {
namespace {

// Alpha is the top byte, so these are opaque; an expected 0 in the cases means that nothing was
// painted at that point.
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;

// A 100 x 100 decorated box holding a 40 x 40 green square at its centre.
struct Fixture {
  explicit Fixture(BoxDecoration decoration, DecorationPosition position = DecorationPosition::background)
      : box(decoration, position) {
    box.set_size_request(100, 100);
    inner.set_size_request(40, 40);
    inner.set_halign(Gtk::ALIGN_CENTER);
    inner.set_valign(Gtk::ALIGN_CENTER);
    box.add(inner);
    // Start alignment keeps the holder at the 100 x 100 the box asks for. Filling the 200 x 200
    // window instead would move the child and the edges away from the pixels read below.
    holder.set_halign(Gtk::ALIGN_START);
    holder.set_valign(Gtk::ALIGN_START);
    holder.add(box);
    window.show(holder);
  }
  testing::TestWindow window{200, 200};
  Gtk::EventBox holder;
  DecoratedBox box;
  ColoredBox inner{kGreen};
};

TEST(DecoratedBoxTest, PaintsItsDecorationBehindOrOverTheChildUnlessHidden) {
  struct Case {
    const char* name;
    BoxDecoration decoration;
    DecorationPosition position;
    bool hidden;
    Argb corner;  // (2, 2): inside a square box, outside a round one
    Argb edge;    // (50, 0): on the border's line
    Argb middle;  // (50, 50): the child
  };
  const Case cases[] = {
      {"a colour behind", {.color = kRed}, DecorationPosition::background, false, kRed, kRed, kGreen},
      {"a colour over the child", {.color = kRed}, DecorationPosition::foreground, false, kRed, kRed, kRed},
      {"hidden", {.color = kRed, .borderColor = kBlue}, DecorationPosition::background, true, 0, 0, kGreen},
      {"hidden over the child", {.color = kRed}, DecorationPosition::foreground, true, 0, 0, kGreen},
      {"round corners", {.color = kRed, .borderRadius = 30}, DecorationPosition::background, false, 0, kRed, kGreen},
      {"a border only", {.borderColor = kBlue, .borderWidth = 4}, DecorationPosition::background, false, kBlue, kBlue, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture(c.decoration, c.position);
    fixture.box.setDecorationHidden(c.hidden);
    // With a radius of 30 the corner's arc is centred on (30, 30). The point (2, 2) is about 39.6
    // away from there, outside the arc, and so stays unpainted.
    EXPECT_EQ(testing::drawnPixel(fixture.box, 2, 2), c.corner);
    EXPECT_EQ(testing::drawnPixel(fixture.box, 50, 1), c.edge);
    EXPECT_EQ(testing::drawnPixel(fixture.box, 50, 50), c.middle);
    // The child covers 30 to 70 on both axes, so y = 20 is above it and shows only the
    // decoration's fill: nothing when that is hidden or has a border but no colour.
    EXPECT_EQ(testing::drawnPixel(fixture.box, 50, 20), c.hidden || !c.decoration.color ? 0 : kRed)
        << "between the edge and the child";
  }
}

TEST(DecoratedBoxTest, ShowingTheDecorationAgainPaintsItAsBefore) {
  Fixture fixture({.color = kRed});
  fixture.box.setDecorationHidden(true);
  fixture.box.setDecorationHidden(false);
  EXPECT_EQ(testing::drawnPixel(fixture.box, 10, 10), kRed);
  fixture.inner.setColor(kBlue);
  EXPECT_EQ(testing::drawnPixel(fixture.box, 50, 50), kBlue);
}

}  // namespace
}  // namespace diro::ui
