// The paint page as its user meets it: taps and drags on the canvas through the window system,
// where they land on the canvas at any zoom, the palette, swatches and tools, and the
// refusals of save and export; nothing is stored.

#include "programs_pages_fixture.h"
#include "program_choices.h"

#include <diro/paint/painting_palettes.h>
#include <diro/programs/pages/native_paint_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_input.h>
#include <diro/ui/decorated_box.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;
using paint::PaintPoint;

// Half of a canvas 300 points wide and 225 high. It is the fixed point of the zoom: this point
// stays in place at any zoom.
constexpr PaintPoint kCanvasCentre{150, 112.5};

class PaintScreen : public ProgramScreen {
 public:
  // The base is constructed first, since open(), back() and home() belong to it; page then refers
  // to the widget that the screen holds.
  explicit PaintScreen(PageLook look = {})
      : ProgramScreen(look), page(open(std::make_unique<DiroNativePaintPage>(back(), home()))) {}

  const std::vector<paint::PaintStroke>& strokes() { return page.sketch().strokes(); }
  std::string status() { return text("paint-status-text"); }

  // Where canvas point `point` is in the window at the page's zoom (the canvas brought into
  // view first): the canvas is centred in its box and scaled about its centre.
  WindowPoint at(PaintPoint point) {
    // Bringing the canvas into view can move it, so this has to happen before its position in the
    // window is read.
    Gtk::Widget& canvas = findRow(screen(), "paint-canvas", 0.5);
    int left = 0, upper = 0;
    canvas.translate_coordinates(*canvas.get_toplevel(), 0, 0, left, upper);
    const double zoom = page.zoom();
    // At zoom 2 the point (200, 140) lies (200 - 150) × 2 = 100 pixels right of the middle of the
    // canvas widget and (140 - 112.5) × 2 = 55 below it.
    return {left + canvas.get_allocated_width() / 2.0 + (point.x - kCanvasCentre.x) * zoom,
            upper + canvas.get_allocated_height() / 2.0 + (point.y - kCanvasCentre.y) * zoom};
  }
  GtkWidget* window() { return screen().gobj(); }
  void tapCanvas(PaintPoint point) {
    const WindowPoint target = at(point);
    input::click(window(), target);
    settle();
  }
  // A drag from `from` through `moves` points `step` apart.
  void dragCanvas(PaintPoint from, int moves, PaintPoint step) {
    // The start is worked out once, and the moves are offsets from it, so nothing scrolls the
    // canvas while the button is down.
    const WindowPoint start = at(from);
    const double zoom = page.zoom();
    input::movePointer(window(), start);
    input::buttonDown(window());
    for (int move = 1; move <= moves; ++move) {
      // step is given in canvas points and the zoom turns it into pixels: {10, 0} at zoom 2 moves
      // the pointer 20 pixels each time. Multiplying by the move number avoids adding up rounding.
      input::movePointer(window(), {start.x + step.x * move * zoom, start.y + step.y * move * zoom});
      // The toolkit joins moves that wait for the same frame into one: each gets a frame here, as
      // a finger's moves do.
      pumpFrame(screen());
    }
    // Released where the last move ended, so the release brings no extra distance of its own.
    input::buttonUp(window());
    settle();
  }
  // The slider keyed `key` taken to its lowest value and moved up `steps` steps with the keys.
  void slideTo(const std::string& key, int steps) {
    // The tap gives the slider the keyboard focus but may also change its value, so Home follows
    // to start from a known end.
    diro::testing::tap(find(screen(), key));
    pressKey(screen(), GDK_KEY_Home);
    for (int step = 0; step < steps; ++step) pressKey(screen(), GDK_KEY_Right);
    settle();
  }
  // The zoom starts at 0.5 and rises by 0.25 a step, so 6 steps give 0.5 + 1.5 = 2.0.
  void zoomTo(int quarters) { slideTo("paint-zoom", quarters); }
  // The selected swatch is recognised by its opaque white border and not by any flag of the page.
  bool ringed(int swatch) {
    auto& circle = find<ui::DecoratedBox>(screen(), "paint-color-" + std::to_string(swatch));
    return circle.decoration().borderColor == ui::Argb{0xFFFFFFFF};
  }

  DiroNativePaintPage& page;
};

TEST(PaintPageTest, OpensOnTheThirdPaletteAndRefusesAnEmptyCanvas) {
  // Declared before the screen, so it is there before the page opens and until after it has
  // closed.
  NothingStored nothingStored;
  PaintScreen screen;
  EXPECT_EQ(screen.text("paint-frame-title"), "Orvonix Paint");
  EXPECT_EQ(screen.text("paint-brush-size-line"), "Brush Size · 7");
  EXPECT_EQ(screen.text("paint-opacity-line"), "Opacity · 100%");
  EXPECT_EQ(screen.text("paint-zoom-line"), "Zoom · 1.0×");
  EXPECT_EQ(screen.text("paint-stroke-count"), "Freehand strokes: 0");
  const paint::PaintingPalette& third = paint::diroPaintingPalettes()[2];
  EXPECT_EQ(find<Gtk::ComboBoxText>(screen.screen(), "paint-palette").get_active_text(), third.title);
  EXPECT_EQ(screen.text("paint-palette-section-detail"), third.artist + " · " + third.era);
  EXPECT_EQ(screen.page.brush().color, third.colors[0]);
  EXPECT_TRUE(screen.ringed(0));
  EXPECT_FALSE(screen.ringed(1));
  EXPECT_EQ(find<Gtk::ComboBoxText>(screen.screen(), "paint-save-slot").get_active_text(), "Painting Slot 1");

  // With no strokes, save and export refuse the empty canvas before they speak of missing storage;
  // the next test gets the other sentences once something is drawn. Load gives its storage answer
  // either way.
  screen.tap("paint-save");
  EXPECT_EQ(screen.status(), "Draw a freehand stroke before saving.");
  screen.tap("paint-export");
  EXPECT_EQ(screen.status(), "Draw a freehand stroke before exporting.");
  screen.tap("paint-load");
  EXPECT_EQ(screen.status(), "Paint slot storage is not connected. Nothing was loaded.");
  EXPECT_TRUE(screen.strokes().empty());
}

TEST(PaintPageTest, ATapIsOneDotAndADragAChainFromWhereItBegan) {
  NothingStored nothingStored;
  PaintScreen screen;
  screen.tapCanvas({100, 80});
  ASSERT_EQ(screen.strokes().size(), 1u);
  EXPECT_EQ(screen.text("paint-stroke-count"), "Freehand strokes: 1");
  const paint::PaintStroke& dot = screen.strokes()[0];
  // One canvas point of tolerance, as pointer positions may be rounded on their way through the
  // window system.
  EXPECT_NEAR(dot.start.x, 100, 1);
  EXPECT_NEAR(dot.start.y, 80, 1);
  // A dot is stored as a very short stroke, 0.01 in both directions, so that it has a length to
  // draw.
  EXPECT_NEAR(dot.end.x - dot.start.x, 0.01, 1e-9);
  EXPECT_NEAR(dot.end.y - dot.start.y, 0.01, 1e-9);
  EXPECT_EQ(dot.finish, paint::PaintStrokeFinish::ink);
  EXPECT_FALSE(dot.glossy);
  EXPECT_FALSE(dot.isEraser);
  EXPECT_DOUBLE_EQ(dot.size, 7);
  EXPECT_DOUBLE_EQ(dot.opacity, 1);

  screen.dragCanvas({60, 60}, 5, {20, 10});
  // The dot is stroke 0 and the five moves add strokes 1 to 5.
  ASSERT_EQ(screen.strokes().size(), 6u) << "five moves, five segments";
  // Movement is needed before a press can be told from a tap, yet the chain has to begin at the
  // press and not where the drag was recognised.
  EXPECT_NEAR(screen.strokes()[1].start.x, 60, 1) << "the first from the drag's start";
  EXPECT_NEAR(screen.strokes()[1].start.y, 60, 1);
  // Starts at 2, because stroke 1 opens the chain and stroke 0 is the separate dot. The ends must
  // match exactly, so the line has no gaps.
  for (std::size_t segment = 2; segment < 6; ++segment) {
    EXPECT_EQ(screen.strokes()[segment].start, screen.strokes()[segment - 1].end) << "a chain";
  }
  // Five steps of (20, 10) from (60, 60) end at (160, 110).
  EXPECT_NEAR(screen.strokes()[5].end.x, 160, 1);
  EXPECT_NEAR(screen.strokes()[5].end.y, 110, 1);
  EXPECT_EQ(screen.text("paint-stroke-count"), "Freehand strokes: 6");

  // A finger that shakes a little while it taps still makes one dot where it lifted.
  const WindowPoint shaky = screen.at({200, 50});
  input::movePointer(screen.window(), shaky);
  input::buttonDown(screen.window());
  input::movePointer(screen.window(), {shaky.x + 3, shaky.y + 2});
  input::buttonUp(screen.window());
  screen.settle();
  ASSERT_EQ(screen.strokes().size(), 7u);
  EXPECT_NEAR(screen.strokes()[6].end.x - screen.strokes()[6].start.x, 0.01, 1e-9) << "a dot";
  // The press was at 200 and the pointer moved 3 pixels at zoom 1, so the dot lies at 203.
  EXPECT_NEAR(screen.strokes()[6].start.x, 203, 1);

  screen.tap("paint-load");
  EXPECT_EQ(screen.strokes().size(), 7u) << "load never changes the drawing";
  screen.tap("paint-save");
  EXPECT_EQ(screen.status(), "Paint slot storage is not connected. Nothing was reported as saved.");
  screen.tap("paint-export");
  EXPECT_EQ(screen.status(), "The image export adapter is not connected. No file or share sheet was created.");
  screen.tap("paint-clear");
  EXPECT_EQ(screen.status(), "Canvas cleared.");
  EXPECT_EQ(screen.text("paint-stroke-count"), "Freehand strokes: 0");
  // After clearing, export is back to the empty-canvas refusal: the check looks at the present
  // strokes, not at whether anything was ever drawn.
  screen.tap("paint-export");
  EXPECT_EQ(screen.status(), "Draw a freehand stroke before exporting.");
}

TEST(PaintPageTest, TheZoomChangesWhatIsShownNotWhereAStrokeLands) {
  PaintScreen screen;
  const PaintPoint points[] = {{120, 90}, {200, 140}};
  for (PaintPoint point : points) screen.tapCanvas(point);
  screen.zoomTo(6);
  EXPECT_EQ(screen.text("paint-zoom-line"), "Zoom · 2.0×");
  EXPECT_DOUBLE_EQ(screen.page.zoom(), 2);
  // The same canvas points as before, but at() now turns them into other window positions because
  // the zoom has changed.
  for (PaintPoint point : points) screen.tapCanvas(point);
  ASSERT_EQ(screen.strokes().size(), 4u);
  // Strokes 0 and 1 were made at zoom 1, strokes 2 and 3 at zoom 2; each pair must agree on canvas
  // coordinates.
  for (std::size_t at = 0; at < 2; ++at) {
    EXPECT_NEAR(screen.strokes()[at + 2].start.x, screen.strokes()[at].start.x, 1) << at;
    EXPECT_NEAR(screen.strokes()[at + 2].start.y, screen.strokes()[at].start.y, 1) << at;
  }
  // A drag at zoom 2 moves half as far on the canvas as on the screen.
  screen.dragCanvas({100, 100}, 2, {10, 0});
  ASSERT_EQ(screen.strokes().size(), 6u);
  // Two moves of 10 canvas points are 40 pixels on the screen, and 100 + 20 = 120 on the canvas.
  EXPECT_NEAR(screen.strokes()[5].end.x, 120, 1);
}

TEST(PaintPageTest, SizeAndOpacityHoldTheirRangesAndDrawTheNextStroke) {
  PaintScreen screen;
  // The count runs on from the opening of the screen, so the test compares with this earlier
  // number.
  const int ticks = screen.harness.sounds.count(sound::DiroOsSoundEvent::sliderTick);
  // The lowest size is 1, and 4 steps of 1 lead to 5.
  screen.slideTo("paint-brush-size", 4);
  EXPECT_EQ(screen.text("paint-brush-size-line"), "Brush Size · 5");
  EXPECT_GT(screen.harness.sounds.count(sound::DiroOsSoundEvent::sliderTick), ticks) << "the slider sounds";
  screen.slideTo("paint-opacity", 0);
  EXPECT_EQ(screen.text("paint-opacity-line"), "Opacity · 10%") << "the lowest opacity is 0.1";
  screen.tapCanvas({150, 100});
  ASSERT_EQ(screen.strokes().size(), 1u);
  EXPECT_DOUBLE_EQ(screen.strokes()[0].size, 5);
  EXPECT_NEAR(screen.strokes()[0].opacity, 0.1, 1e-9);
  // The key goes to whatever has the focus. Tapping the canvas has left it on the opacity slider,
  // so End takes that slider to its top.
  pressKey(screen.screen(), GDK_KEY_End);
  EXPECT_EQ(screen.text("paint-opacity-line"), "Opacity · 100%");
  // Zero steps: used here to move the focus to the zoom slider, so the End and Home that follow
  // reach that one.
  screen.slideTo("paint-zoom", 0);
  pressKey(screen.screen(), GDK_KEY_End);
  EXPECT_EQ(screen.text("paint-zoom-line"), "Zoom · 3.0×");
  pressKey(screen.screen(), GDK_KEY_Home);
  EXPECT_EQ(screen.text("paint-zoom-line"), "Zoom · 0.5×");
  EXPECT_EQ(screen.strokes().size(), 1u) << "the controls draw nothing";
}

TEST(PaintPageTest, APaletteOrSwatchChoiceTakesTheBrushAgain) {
  PaintScreen screen;
  const auto& palettes = paint::diroPaintingPalettes();
  screen.tap("paint-eraser");
  EXPECT_EQ(screen.page.brush().tool, PaintTool::eraser);
  screen.tapCanvas({150, 100});
  ASSERT_EQ(screen.strokes().size(), 1u);
  EXPECT_TRUE(screen.strokes()[0].isEraser) << "a tap with the eraser erases a dot";

  chooseItem(screen.screen(), "paint-palette", 0);
  EXPECT_EQ(screen.page.brush().tool, PaintTool::brush);
  EXPECT_EQ(screen.page.brush().color, palettes[0].colors[0]);
  EXPECT_EQ(screen.text("paint-palette-section-detail"), palettes[0].artist + " · " + palettes[0].era);
  EXPECT_TRUE(screen.ringed(0));

  // The eraser is chosen again because the palette change has already brought back the brush;
  // without this the swatch would have nothing to switch.
  screen.tap("paint-eraser");
  diro::testing::tap(find(screen.screen(), "paint-color-4"));
  screen.settle();
  EXPECT_EQ(screen.page.brush().tool, PaintTool::brush);
  EXPECT_EQ(screen.page.brush().color, palettes[0].colors[4]);
  EXPECT_TRUE(screen.ringed(4));
  EXPECT_FALSE(screen.ringed(0));
  // Drawn after the choice, to show that the colour and the tool reach the stroke and not just the
  // page's brush state.
  screen.tapCanvas({150, 100});
  EXPECT_EQ(screen.strokes().back().color, palettes[0].colors[4]);
  EXPECT_FALSE(screen.strokes().back().isEraser);
}

// The paint page drawn on in every look (the canvas in view), with the readable-text check.
TEST(PaintPageTest, ScreenshotsInEveryLook) {
  // The first part of each pair is appended to the picture's file name, the second sets up the
  // screen.
  for (const auto& [name, look] : programLooks()) {
    SCOPED_TRACE(name);
    PaintScreen screen(look);
    screen.dragCanvas({60, 80}, 8, {20, 6});
    screen.tapCanvas({220, 60});
    // Drawing scrolled the canvas into view; on the wider looks the list is taken back to its top
    // for the picture.
    if (look.width > 360) scrollListToTop(screen.screen(), "paint-list");
    // Lets one more frame be drawn, so the picture shows the latest strokes and scroll position.
    pumpFrame(screen.screen());
    saveScreenshot(screen.harness.window().window(), "paint" + name);
  }
}

}  // namespace
}  // namespace diro::programs
