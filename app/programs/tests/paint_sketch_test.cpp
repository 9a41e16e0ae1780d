// The paint page's drawing: chains from where a drag began, dots, what each segment carries,
// the controls' ranges and lines, and where a point of the zoomed view lands on the canvas.

#include <diro/programs/paint_sketch.h>

#include <gtest/gtest.h>

namespace diro::programs {
namespace {

using paint::PaintPoint;
using paint::PaintStroke;

TEST(PaintSketchTest, ADragIsAChainFromItsStartAndATapADot) {
  DiroPaintSketch sketch;
  // Counts the repaint signals, which come from changes to the strokes and not from moves that
  // only set a point.
  int repaints = 0;
  platform::Subscription counting = sketch.repaints().listen([&] { ++repaints; });
  const NativePaintBrush brush{.tool = PaintTool::brush, .color = 0xFF336699, .size = 12, .opacity = 0.5};

  // A move without a start only remembers its point.
  sketch.continueStroke({5, 5}, brush);
  EXPECT_TRUE(sketch.empty());
  EXPECT_EQ(repaints, 0);
  sketch.endDrag();

  // Sets the point where the first segment begins; nothing is drawn until a move follows.
  sketch.startDrag({10, 20});
  sketch.continueStroke({15, 22}, brush);
  sketch.continueStroke({30, 40}, brush);
  sketch.endDrag();
  ASSERT_EQ(sketch.strokes().size(), 2u);
  // The segment carries its own colour, size and opacity, so a later change of brush leaves it as
  // it was drawn.
  EXPECT_EQ(sketch.strokes()[0],
            (PaintStroke{.start = {10, 20}, .end = {15, 22}, .color = 0xFF336699, .size = 12, .opacity = 0.5,
                         .isEraser = false, .glossy = false, .finish = paint::PaintStrokeFinish::ink}));
  // The end of one segment becomes the start of the next, which keeps the chain free of gaps.
  EXPECT_EQ(sketch.strokes()[1].start, (PaintPoint{15, 22}));
  EXPECT_EQ(sketch.strokes()[1].end, (PaintPoint{30, 40}));
  EXPECT_EQ(repaints, 2);

  // After the end the next move starts a new chain instead of joining the old one.
  sketch.continueStroke({100, 100}, brush);
  EXPECT_EQ(sketch.strokes().size(), 2u);

  sketch.dot({50, 60}, {.tool = PaintTool::eraser, .color = 0xFF336699, .size = 3, .opacity = 1});
  ASSERT_EQ(sketch.strokes().size(), 3u);
  EXPECT_EQ(sketch.strokes()[2].start, (PaintPoint{50, 60}));
  // The end is moved by 0.01 both ways, so the dot is a segment with a length above zero.
  EXPECT_EQ(sketch.strokes()[2].end, (PaintPoint{50.01, 60.01}));
  EXPECT_TRUE(sketch.strokes()[2].isEraser) << "a tap with the eraser erases a dot";
  // Two segments and one dot: the moves that only remembered a point added no repaint.
  EXPECT_EQ(repaints, 3);

  sketch.clear();
  EXPECT_TRUE(sketch.empty());
  sketch.clear();
  EXPECT_EQ(repaints, 5) << "clearing an empty canvas shows the count again";
}

TEST(PaintSketchTest, ControlsKeepTheirRangesAndLines) {
  struct Case {
    double value;
    double size, opacity, zoom;
    const char* sizeLine;
    const char* opacityLine;
    const char* zoomLine;
  };
  // Size is held to 1 to 80, opacity to 0.1 to 1 and zoom to 0.5 to 3. Zoom is also snapped: 1.37
  // gives 1.25 and 0.55 gives 0.5. The lines are written from the raw value, so 7 reads "700%"
  // although the opacity used is 1. Halves round up in them: 2.5 reads 3 and 1.25 reads 1.3.
  const Case cases[] = {
      {7, 7, 1, 3, "Brush Size · 7", "Opacity · 700%", "Zoom · 7.0×"},
      {1, 1, 1, 1, "Brush Size · 1", "Opacity · 100%", "Zoom · 1.0×"},
      {0, 1, 0.1, 0.5, "Brush Size · 0", "Opacity · 0%", "Zoom · 0.0×"},
      {0.55, 1, 0.55, 0.5, "Brush Size · 1", "Opacity · 55%", "Zoom · 0.6×"},
      {1.25, 1.25, 1, 1.25, "Brush Size · 1", "Opacity · 125%", "Zoom · 1.3×"},
      {1.37, 1.37, 1, 1.25, "Brush Size · 1", "Opacity · 137%", "Zoom · 1.4×"},
      {2.5, 2.5, 1, 2.5, "Brush Size · 3", "Opacity · 250%", "Zoom · 2.5×"},
      {80.4, 80, 1, 3, "Brush Size · 80", "Opacity · 8040%", "Zoom · 80.4×"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(nativePaintSize(c.value), c.size);
    EXPECT_DOUBLE_EQ(nativePaintOpacity(c.value), c.opacity);
    EXPECT_DOUBLE_EQ(nativePaintZoom(c.value), c.zoom);
    EXPECT_EQ(nativePaintSizeLine(c.value), c.sizeLine);
    EXPECT_EQ(nativePaintOpacityLine(c.value), c.opacityLine);
    EXPECT_EQ(nativePaintZoomLine(c.value), c.zoomLine);
  }
}

TEST(PaintSketchTest, TheZoomChangesOnlyWhatIsShown) {
  // The canvas is 300 by 225 at zoom 1, so the space left of it is (328 - 300) / 2 = 14.
  const paint::PaintSize box{328, kNativePaintBoxHeight};
  // The canvas centred in the box at zoom 1, and twice as large about the same centre at 2.
  EXPECT_EQ(nativePaintShownCanvas(box, 1).origin, (PaintPoint{14, 12.5}));
  // At zoom 2 the canvas is wider than the box: (328 - 600) / 2 = -136, so its origin lies
  // outside.
  EXPECT_EQ(nativePaintShownCanvas(box, 2).origin, (PaintPoint{-136, -100}));
  EXPECT_EQ(nativePaintShownCanvas(box, 2).size, (paint::PaintSize{600, 450}));
  for (PaintPoint canvas : {PaintPoint{150, 112.5}, PaintPoint{0, 0}, PaintPoint{100, 80}, PaintPoint{240, 30}}) {
    for (double zoom : {0.5, 1.0, 2.0, 3.0}) {
      const NativePaintShownCanvas shown = nativePaintShownCanvas(box, zoom);
      // Scales a canvas point and adds the shown origin; the function must undo both steps, at
      // zooms below and above 1. The comparison allows for rounding in the division.
      const PaintPoint inBox{shown.origin.x + canvas.x * zoom, shown.origin.y + canvas.y * zoom};
      const PaintPoint back = nativePaintCanvasPoint(inBox, box, zoom);
      EXPECT_NEAR(back.x, canvas.x, 1e-9) << zoom;
      EXPECT_NEAR(back.y, canvas.y, 1e-9) << zoom;
    }
  }
  // The canvas's own corner counts as inside; x 13 is one short of the left edge at 14.
  EXPECT_TRUE(nativePaintShownCanvas(box, 1).contains({14, 12.5}));
  EXPECT_FALSE(nativePaintShownCanvas(box, 1).contains({13, 100}));
  // At half size the canvas starts at x (328 - 150) / 2 = 89, so a point at 20 misses it.
  EXPECT_FALSE(nativePaintShownCanvas(box, 0.5).contains({20, 20}));
}

}  // namespace
}  // namespace diro::programs
