/*
 * Feeds pointer events to PaintPageState and checks the segments, undo steps, zoom, pan and hook
 * counts that come out. The fixture holds one restored state per test together with builders for
 * touch, mouse and stylus events, and its drag helper plays a whole contact from down through the
 * moves to up. A stroke stays open until its pointer lifts, and undo and clear do nothing in the
 * meantime, so the tests close a contact before they check history. The last test leaves the state
 * aside, renders through CanvasPainter to a cairo image and compares single pixels.
 */
#include "canvas_painter.h"
#include "paint_page_state.h"

#include "../../tests/paint_test_images.h"

#include <diro/paint/painting_palettes.h>

#include <gtest/gtest.h>

namespace diro::paint {
namespace {

using ui::PointerDeviceKind;
using ui::PointerKind;

// A page's state over a 300 x 200 canvas area, restored, with the hooks counted.
class PaintPageStateTest : public ::testing::Test {
 protected:
  // Both values have to be in place before the first event: a down is ignored while restored is
  // false, and the first stroke takes its canvas size from viewSize.
  PaintPageStateTest() {
    state.viewSize = {300, 200};
    state.restored = true;
  }

  // Buttons and pressure follow from the kind: up and cancel carry no button and pressure 0,
  // everything else the primary button and pressure 1. The touch flag follows from the device, so
  // the two can't disagree unless a test changes them afterwards.
  static ui::PointerEvent event(PointerKind kind, ui::PointerId id, double x, double y, std::uint32_t ms = 0,
                                PointerDeviceKind device = PointerDeviceKind::touch) {
    ui::PointerEvent made;
    made.kind = kind;
    made.pointer = id;
    made.x = x;
    made.y = y;
    made.time = ms;
    made.touch = device == PointerDeviceKind::touch;
    made.deviceKind = device;
    made.buttons = kind == PointerKind::up || kind == PointerKind::cancel ? 0 : ui::kPrimaryButton;
    made.pressure = made.buttons ? 1 : 0;
    return made;
  }
  // Replaces the pressure that event() derives from the kind, so an up can carry pressure too. The
  // range 0 to 1 is set explicitly, which makes the given pressure also the normalised one.
  static ui::PointerEvent pen(PointerKind kind, double x, double y, double pressure,
                              PointerDeviceKind device = PointerDeviceKind::stylus) {
    ui::PointerEvent made = event(kind, 77, x, y, 0, device);
    made.touch = false;
    made.pressure = pressure;
    made.pressureMin = 0;
    made.pressureMax = 1;
    return made;
  }
  // Needs at least one point, as front() and back() are read unchecked. The up repeats the last
  // point, and a stroke gets a segment for each move and one for the up: three points leave three
  // segments, a single point leaves one dot.
  void drag(ui::PointerId id, std::vector<PaintPoint> points, std::uint32_t ms = 0) {
    state.down(event(PointerKind::down, id, points.front().x, points.front().y, ms));
    for (std::size_t i = 1; i < points.size(); ++i) state.move(event(PointerKind::move, id, points[i].x, points[i].y, ms));
    state.up(event(PointerKind::up, id, points.back().x, points.back().y, ms));
  }

  // Declared before state, so the counters are initialised before the hooks that capture this can
  // touch them, and they outlive the state on destruction.
  int repaints = 0, schedules = 0, redraws = 0, tools = 0, hides = 0;
  PaintPageState state{PaintPageState::Hooks{
      .repaint = [this] { ++repaints; },
      .schedule = [this] { ++schedules; },
      .redraw = [this] { ++redraws; },
      .openTools = [this] { ++tools; },
      .hideEdgeControls = [this] { ++hides; },
  }};
};

TEST_F(PaintPageStateTest, ATapLeavesOneDotAndOneHistoryStep) {
  state.down(event(PointerKind::down, 1, 40, 50));
  // The down alone adds no segment. The dot appears with the up, which leaves room for a second
  // finger to turn the contact into a gesture with nothing to take back.
  EXPECT_TRUE(state.strokes.empty());
  state.up(event(PointerKind::up, 1, 40, 50));
  ASSERT_EQ(state.strokes.size(), 1u);
  EXPECT_EQ(state.strokes[0].start, (PaintPoint{40, 50}));
  EXPECT_EQ(state.strokes[0].end, (PaintPoint{40, 50}));
  EXPECT_EQ(state.undoEntries.size(), 1u);
  EXPECT_EQ(schedules, 1);
  EXPECT_EQ(hides, 1);
  // The brush: glossy ink at 8 in the page's colour.
  EXPECT_EQ(state.strokes[0].size, 8);
  EXPECT_TRUE(state.strokes[0].glossy);
  EXPECT_EQ(state.strokes[0].color, 0xFF800080u);
  // The canvas was fixed at the first stroke; later view sizes refit it.
  EXPECT_EQ(state.canvasSize, (PaintSize{300, 200}));
  // The 300 x 200 canvas fits 600 x 200 at the smaller of 600 / 300 and 200 / 200, so the scale is
  // 1, and the 300 spare units are split evenly to put the origin at x 150.
  state.viewSize = {600, 200};
  EXPECT_EQ(state.scale(), 1);
  EXPECT_EQ(state.origin(), (PaintPoint{150, 0}));
}

TEST_F(PaintPageStateTest, ASecondFingerDiscardsTheStrokeAndMakesAGesture) {
  state.down(event(PointerKind::down, 1, 10, 10));
  state.move(event(PointerKind::move, 1, 20, 10));
  state.move(event(PointerKind::move, 1, 30, 10));
  EXPECT_EQ(state.strokes.size(), 2u);
  // The two segments already drawn go without an undo step, and the schedule count below stays 0,
  // because a discarded stroke isn't a change to the painting.
  state.down(event(PointerKind::down, 2, 100, 100, 5));
  EXPECT_TRUE(state.strokes.empty());
  EXPECT_TRUE(state.undoEntries.empty());
  EXPECT_TRUE(state.twoFinger);
  // Nothing is drawn while either finger stays down.
  state.up(event(PointerKind::up, 2, 100, 100, 100));
  // The finger that drew first is still down here. Its move must not resume the stroke; drawing
  // needs a fresh contact after both fingers have lifted.
  state.move(event(PointerKind::move, 1, 60, 10, 120));
  state.up(event(PointerKind::up, 1, 60, 10, 140));
  EXPECT_TRUE(state.strokes.empty());
  EXPECT_TRUE(state.undoEntries.empty());
  EXPECT_EQ(schedules, 0);
}

// All cases run on the same state, so each also shows that the one before left no gesture or
// segment behind. The tool counter is set back to 0 per case.
TEST_F(PaintPageStateTest, OnlyAQuickStillTwoFingerTapOpensTheTools) {
  struct Case {
    const char* what;
    std::uint32_t lastLift;  // ms after the second finger touched
    double moved;            // how far the second finger moves
    bool third;              // a third finger touches too
    bool cancelled;
    bool opens;
  };
  // The time runs from the second finger's touch at 1010 ms: a last lift at 1659 still opens the
  // tools although the first finger has been down for 659 ms, and one at 1660 doesn't. The
  // movement limit includes 8 itself, and a third finger or a cancel rules the tap out however
  // quick and still it was.
  const Case cases[] = {
      {"a tap", 649, 0, false, false, true},
      {"a lift at 650 ms", 650, 0, false, false, false},
      {"a move of 8", 100, 8, false, false, true},
      {"a move past 8", 100, 8.5, false, false, false},
      {"three fingers", 100, 0, true, false, false},
      {"a cancelled finger", 100, 0, false, true, false},
  };
  for (const Case& c : cases) {
    tools = 0;
    state.down(event(PointerKind::down, 1, 50, 50, 1000));
    state.down(event(PointerKind::down, 2, 150, 50, 1010));
    if (c.third) state.down(event(PointerKind::down, 3, 100, 150, 1020));
    if (c.moved > 0) state.move(event(PointerKind::move, 2, 150 + c.moved, 50, 1030));
    state.up(event(PointerKind::up, 1, 50, 50, 1020));
    if (c.third) state.up(event(PointerKind::up, 3, 100, 150, 1030));
    if (c.cancelled) {
      state.cancel(event(PointerKind::cancel, 2, 150 + c.moved, 50, 1010 + c.lastLift));
    } else {
      state.up(event(PointerKind::up, 2, 150 + c.moved, 50, 1010 + c.lastLift));
    }
    EXPECT_EQ(tools, c.opens ? 1 : 0) << c.what;
    // The last contact to end, whether by up or by cancel, must also end the gesture. Otherwise
    // the next case would start inside it.
    EXPECT_FALSE(state.twoFinger) << c.what;
    EXPECT_TRUE(state.strokes.empty()) << c.what;
  }
}

TEST_F(PaintPageStateTest, PinchingZoomsWithinItsBoundsAndPansWithTheCentre) {
  state.down(event(PointerKind::down, 1, 100, 100));
  state.down(event(PointerKind::down, 2, 200, 100));
  // The finger distance grows from 100 to 200, hence zoom 2. The centre moves from (150, 100), the
  // middle of the view, to (200, 100), and that shift of 50 is the whole pan.
  state.move(event(PointerKind::move, 2, 300, 100));
  EXPECT_DOUBLE_EQ(state.zoom, 2);
  EXPECT_EQ(state.pan, (PaintPoint{50, 0}));
  // The distances 99900 and 1 ask for zooms of 999 and 0.01, which are held at 16 and 0.25. The
  // second move also shows that a gesture held at one bound can still travel to the other.
  state.move(event(PointerKind::move, 2, 100000, 100));
  EXPECT_EQ(state.zoom, 16);
  state.move(event(PointerKind::move, 2, 101, 100));
  EXPECT_EQ(state.zoom, 0.25);
  EXPECT_GT(redraws, 0);
  state.up(event(PointerKind::up, 1, 100, 100));
  state.up(event(PointerKind::up, 2, 101, 100));
  // A stroke at zoom 0.25 lands on canvas points, beside the canvas too.
  drag(3, {{150, 100}, {0, 0}});
  const PaintPoint origin = state.origin();
  // The canvas has the size of the view, so it fits at scale 1 and dividing by the zoom alone
  // turns a view point into a canvas point. The point (0, 0) lies left of and above the shrunken
  // canvas and is kept with negative coordinates instead of being clamped.
  EXPECT_EQ(state.strokes.back().end, (PaintPoint{(0 - origin.x) / 0.25, (0 - origin.y) / 0.25}));
}

TEST_F(PaintPageStateTest, PenPressureTheEraserEndAndThePencilRuleTheSegments) {
  state.chooseTool(OstrelPaintTool::pen);
  // Set after chooseTool, because choosing a tool puts the width back to that tool's own starting
  // width.
  state.strokeWidth = 8;
  state.down(pen(PointerKind::down, 10, 10, 0.5));
  state.move(pen(PointerKind::move, 20, 10, 0.5));
  state.up(pen(PointerKind::up, 30, 10, 0));
  ASSERT_EQ(state.strokes.size(), 2u);
  // Pressure scales the width from a quarter up to the whole: 0.5 gives 8 * 0.625 = 5, and the
  // lift at pressure 0 still gives 8 * 0.25 = 2, so a segment never gets width 0.
  EXPECT_DOUBLE_EQ(state.strokes[0].size, 8 * (0.25 + 0.75 * 0.5));
  EXPECT_DOUBLE_EQ(state.strokes[1].size, 8 * 0.25);
  EXPECT_FALSE(state.strokes[0].isEraser);
  EXPECT_EQ(state.strokes[0].finish, PaintStrokeFinish::ink);
  // The inverted end erases whatever tool is chosen.
  state.down(pen(PointerKind::down, 10, 40, 1, PointerDeviceKind::invertedStylus));
  state.up(pen(PointerKind::up, 10, 40, 1, PointerDeviceKind::invertedStylus));
  EXPECT_TRUE(state.strokes.back().isEraser);
  // Erasing belongs to the contact, not to the page: the chosen tool stays the pen, so turning the
  // stylus back draws again.
  EXPECT_EQ(state.tool, OstrelPaintTool::pen);
  // Pressure off, or a touch, draws the full width.
  state.stylusPressure = false;
  // With pressure in use, 0.1 would give 8 * 0.325 = 2.6, so a size of 8 shows that it was
  // ignored.
  state.down(pen(PointerKind::down, 10, 60, 0.1));
  state.up(pen(PointerKind::up, 10, 60, 0.1));
  EXPECT_EQ(state.strokes.back().size, 8);
  state.stylusPressure = true;
  ui::PointerEvent touch = event(PointerKind::down, 5, 10, 80);
  // The touch reports the same range and pressure as a stylus would, which leaves the device as
  // the reason for the full width.
  touch.pressure = 0.1;
  touch.pressureMin = 0;
  touch.pressureMax = 1;
  state.down(touch);
  touch.kind = PointerKind::up;
  state.up(touch);
  EXPECT_EQ(state.strokes.back().size, 8);
  // The pencil: always size 1 at 0.7 of the opacity.
  state.chooseTool(OstrelPaintTool::pencil);
  state.opacity = 0.5;
  // The stroke width and the light lift at 0.2 have no effect on the pencil's size. Its opacity is
  // 0.5 * 0.7 = 0.35.
  state.down(pen(PointerKind::down, 10, 90, 1));
  state.up(pen(PointerKind::up, 12, 90, 0.2));
  EXPECT_EQ(state.strokes.back().size, 1);
  EXPECT_DOUBLE_EQ(state.strokes.back().opacity, 0.35);
  EXPECT_EQ(state.strokes.back().finish, PaintStrokeFinish::pencil);
}

TEST_F(PaintPageStateTest, SmoothingFollowsPartWayAndTheLastPointIsExact) {
  state.smoothStrokes = true;
  // Each move covers 0.65 of the way from the last drawn point to the pointer: 65 first, then 65 +
  // 35 * 0.65 = 87.75. The up closes the remaining gap, so the line ends where the finger did.
  drag(1, {{0, 0}, {100, 0}, {100, 0}});
  ASSERT_EQ(state.strokes.size(), 3u);
  EXPECT_DOUBLE_EQ(state.strokes[0].end.x, 65);
  EXPECT_DOUBLE_EQ(state.strokes[1].end.x, 65 + 35 * 0.65);
  EXPECT_DOUBLE_EQ(state.strokes[2].end.x, 100);
}

TEST_F(PaintPageStateTest, NothingIsDrawnBeforeTheRestoreOrWithoutAContact) {
  state.restored = false;
  drag(1, {{10, 10}, {20, 20}});
  EXPECT_TRUE(state.strokes.empty());
  // An ignored stroke must not fix the canvas size either, or the first real stroke would inherit
  // it.
  EXPECT_FALSE(state.canvasSize);
  // Nor is anything cleared.
  state.install({.title = "", .paletteName = "", .strokes = {{.start = {1, 1}, .end = {2, 2}, .color = 0xFF000000,
                                                             .size = 1, .opacity = 1, .isEraser = false,
                                                             .glossy = false, .finish = PaintStrokeFinish::ink}},
                 .canvasColor = 0xFFFFFFFF, .canvasSize = {300, 200}, .pixelRatio = 1, .glossyBrush = false,
                 .canvasFrame = false});
  state.clearAll();
  EXPECT_EQ(state.strokes.size(), 1u);
  EXPECT_FALSE(state.statusMessage);
  // Brings the state back to an untouched page. Resetting canvasSize matters for the export check
  // at the end, which needs a stroke that fixes the canvas anew.
  state.strokes.clear();
  state.undoEntries.clear();
  state.canvasSize.reset();
  state.restored = true;
  ui::PointerEvent hovering = event(PointerKind::down, 9, 10, 10, 0, PointerDeviceKind::mouse);
  // A mouse down with only the secondary button held is no drawing contact.
  hovering.buttons = ui::kSecondaryButton;
  state.down(hovering);
  EXPECT_FALSE(state.stroking());
  hovering.kind = PointerKind::up;
  state.up(hovering);
  // An export never passes 4096 pixels on a side.
  state.devicePixelRatio = 30;
  drag(1, {{10, 10}});
  // At a device ratio of 30 the 300 wide canvas would need 9000 pixels, so the ratio is lowered to
  // 4096 / 300, about 13.65, by the longer side.
  EXPECT_DOUBLE_EQ(state.pixelRatio, 4096.0 / 300);
}

TEST_F(PaintPageStateTest, ToolsStartAtTheirWidthAndTheEraserTogglesBack) {
  state.chooseTool(OstrelPaintTool::marker);
  state.strokeWidth = 18;
  // Choosing the tool that is already active still resets its width, here from 18 to 8.
  state.chooseTool(OstrelPaintTool::marker);
  EXPECT_EQ(state.strokeWidth, 8);
  state.strokeWidth = 12;
  state.chooseTool(OstrelPaintTool::eraser);
  // The second choice of the eraser must not record the eraser as the tool to return to. The
  // toggle below still finds the marker, with the width of 12 it had when it was left.
  state.chooseTool(OstrelPaintTool::eraser);
  EXPECT_EQ(state.tool, OstrelPaintTool::eraser);
  EXPECT_EQ(state.strokeWidth, 18);
  state.toggleEraser();
  EXPECT_EQ(state.tool, OstrelPaintTool::marker);
  EXPECT_EQ(state.strokeWidth, 12);
  state.toggleEraser();
  EXPECT_EQ(state.tool, OstrelPaintTool::eraser);
  // Another tool chosen while erasing leaves the remembered one.
  state.chooseTool(OstrelPaintTool::crayon);
  state.chooseTool(OstrelPaintTool::eraser);
  state.toggleEraser();
  EXPECT_EQ(state.tool, OstrelPaintTool::crayon);
  EXPECT_EQ(state.strokeWidth, 3);
  EXPECT_EQ(ostrelPaintPresetLabel(OstrelPaintTool::eraser, 18), "Eraser \u00b7 18 px");
  EXPECT_EQ(ostrelPaintPresetLabel(OstrelPaintTool::crayon, 9), "Thick crayon");
  EXPECT_EQ(toString(OstrelPaintTool::pen), "OstrelPaintTool.pen");
}

TEST_F(PaintPageStateTest, UndoRedoAndClearMoveWholeStepsAndWaitForTheStroke) {
  drag(1, {{0, 0}, {10, 0}, {20, 0}});
  drag(1, {{0, 50}, {10, 50}});
  // Three segments from the first drag and two from the second. Undo and redo then move 5, 3, 5,
  // since a step is a whole stroke, not a segment.
  ASSERT_EQ(state.strokes.size(), 5u);
  state.undo();
  EXPECT_EQ(state.strokes.size(), 3u);
  state.redo();
  EXPECT_EQ(state.strokes.size(), 5u);
  state.clearAll();
  EXPECT_TRUE(state.strokes.empty());
  EXPECT_EQ(state.statusMessage, "Canvas cleared. Undo restores your drawing.");
  // Clearing is itself a step, so one undo brings back the segments of both strokes at once.
  state.undo();
  EXPECT_EQ(state.strokes.size(), 5u);
  state.redo();
  EXPECT_TRUE(state.strokes.empty());
  state.undo();
  // A new stroke forgets what could be redone.
  drag(1, {{5, 5}});
  state.redo();
  EXPECT_EQ(state.strokes.size(), 6u);
  // While a stroke is drawn nothing moves.
  state.down(event(PointerKind::down, 2, 70, 70));
  state.move(event(PointerKind::move, 2, 80, 70));
  state.undo();
  state.clearAll();
  // Six finished segments and the one of the open stroke: neither the undo nor the clear took
  // effect.
  EXPECT_EQ(state.strokes.size(), 7u);
  state.up(event(PointerKind::up, 2, 80, 70));
  // Clearing an empty canvas says nothing.
  PaintPageState empty{{}};
  empty.restored = true;
  empty.clearAll();
  EXPECT_FALSE(empty.statusMessage);
  EXPECT_TRUE(empty.undoEntries.empty());
}

TEST_F(PaintPageStateTest, AnInstalledPaintingIsOneStepWithItsPaletteCanvasAndLastColour) {
  DiroPaintDocument document{.title = "Sea", .paletteName = "The Great Wave off Kanagawa",
                             .strokes = {{.start = {1, 1}, .end = {2, 2}, .color = 0xFF112233, .size = 4,
                                          .opacity = 1, .isEraser = false, .glossy = false,
                                          .finish = PaintStrokeFinish::ink},
                                         {.start = {3, 3}, .end = {4, 4}, .color = 0xFF445566, .size = 4,
                                          .opacity = 1, .isEraser = false, .glossy = false,
                                          .finish = PaintStrokeFinish::marker}},
                             .canvasColor = kWhiteCanvas, .canvasSize = {640, 480}, .pixelRatio = 2,
                             .glossyBrush = true, .canvasFrame = true};
  state.install(document);
  EXPECT_EQ(state.strokes.size(), 2u);
  // The document's brush gloss is copied onto the segments, which came in as not glossy. That is
  // why the snapshot below can report glossyBrush as false without losing the shine.
  EXPECT_TRUE(state.strokes[0].glossy && state.strokes[1].glossy);
  EXPECT_TRUE(state.paintingMode);
  EXPECT_EQ(state.paletteIndex, 17);
  // The colour of the last segment becomes the current one, so drawing goes on where the painting
  // stopped.
  EXPECT_EQ(state.color, 0xFF445566u);
  EXPECT_EQ(state.canvasSize, (PaintSize{640, 480}));
  EXPECT_TRUE(state.canvasFrame);
  EXPECT_EQ(state.titleController.text(), "Sea");
  // Installing doesn't call the schedule hook, unlike a stroke, though it is a step that can be
  // undone.
  EXPECT_EQ(schedules, 0);
  state.undo();
  EXPECT_TRUE(state.strokes.empty());
  state.redo();
  EXPECT_EQ(state.strokes.size(), 2u);
  // Its document carries the palette's name, the glossiness per segment.
  DiroPaintDocument snapshot = state.document();
  EXPECT_EQ(snapshot.paletteName, "The Great Wave off Kanagawa");
  EXPECT_FALSE(snapshot.glossyBrush);
  EXPECT_EQ(snapshot.pixelRatio, 2);
  // A palette name no palette has opens in Drawing mode on the first palette.
  document.paletteName = "Somewhere else";
  // Moved off the first palette beforehand, so that the 0 below can only come from install.
  state.paletteIndex = 5;
  state.install(document);
  EXPECT_FALSE(state.paintingMode);
  EXPECT_EQ(state.paletteIndex, 0);
  EXPECT_EQ(state.document().paletteName, "Ostrel RGB");
  // A title is trimmed when the document is made, and one that is blank after trimming gets the
  // default.
  state.titleController.setText("   ");
  EXPECT_EQ(state.document().title, "Untitled painting");
  state.titleController.setText("  Dawn ");
  EXPECT_EQ(state.document().title, "Dawn");
  PaintPageState fresh{{}};
  fresh.viewSize = {320, 240};
  // Before any stroke has fixed a canvas, the document falls back to the size of the view.
  EXPECT_EQ(fresh.document().canvasSize, (PaintSize{320, 240}));
}

TEST(CanvasPainter, TheViewIsCanvasColourAndThePaintingIsPlacedClippedAndNeverBrushed) {
  std::vector<PaintStroke> strokes = {{.start = {0, 50}, .end = {100, 50}, .color = 0xFF0000FF, .size = 200,
                                       .opacity = 1, .isEraser = false, .glossy = false,
                                       .finish = PaintStrokeFinish::ink}};
  test::Image image = test::blankImage(300, 200);
  cairo_t* cr = cairo_create(image.surface.get());
  // A 100 x 100 canvas at (100, 50), twice as large: the line fills it and no more.
  CanvasPainter(strokes, 0xFFFFFFFF, false, {100, 100}, {50, 0}, 2).paint(cr, {300, 200});
  cairo_destroy(cr);
  // Cairo may hold drawing back; the flush completes it before the pixels are read.
  cairo_surface_flush(image.surface.get());
  EXPECT_EQ(image.at(10, 10), 0xFFFFFFFFu);
  // Gloss would show here as well: (60, 10) is canvas point (5, 5), inside the highlight band
  // around y 4, and (240, 190) is (95, 95), inside the shadow band around y 96.
  EXPECT_EQ(image.at(60, 10), 0xFF0000FFu);
  EXPECT_EQ(image.at(240, 190), 0xFF0000FFu);
  EXPECT_EQ(image.at(255, 100), 0xFFFFFFFFu);
  // No highlight, though a document with a glossy brush would shine.
  EXPECT_EQ(image.at(150, 100), 0xFF0000FFu);
}

}  // namespace
}  // namespace diro::paint
