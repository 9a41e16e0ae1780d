/*
 * Turns pointer events into a flat list of line segments and keeps a history that can take them
 * back. One stroke runs through down, move and up: down marks where its segments will begin, move
 * and up append them through segment, and up files that tail of the list as one history entry. A
 * second pointer drops the unfinished stroke and moves zoom and pan instead. Undo and redo rely on
 * entries matching the end of the list, so they do nothing while a stroke is open.
 */
#include "paint_page_state.h"

#include <diro/paint/painting_palettes.h>
#include <diro/platform/text_helpers.h>

#include <algorithm>
#include <cmath>

namespace diro::paint {
namespace {

using Tracked = std::vector<std::pair<ui::PointerId, PaintPoint>>;

Tracked::iterator findPointer(Tracked& tracked, ui::PointerId id) {
  return std::find_if(tracked.begin(), tracked.end(), [id](const auto& entry) { return entry.first == id; });
}

void erasePointer(Tracked& tracked, ui::PointerId id) {
  auto found = findPointer(tracked, id);
  if (found != tracked.end()) tracked.erase(found);
}

PaintPoint positionOf(const ui::PointerEvent& event) { return {event.x, event.y}; }

// Limits of a two-finger tap: the last finger lifts less than 650 ms after the second came down,
// and neither has moved more than 8 view units from where it landed.
constexpr std::int64_t kTwoFingerTapMicros = 650000;
constexpr double kGestureSlop = 8;

}  // namespace

void PaintPageState::repaint() {
  ++repaintCount;
  call(hooks_.repaint);
}

void PaintPageState::undo() {
  call(hooks_.hideEdgeControls);
  // An open stroke has segments in the list but no entry yet, so undoing now would cut the wrong
  // ones and leave strokeStart stale.
  if (stroking() || undoEntries.empty()) return;
  PaintHistoryEntry entry = std::move(undoEntries.back());
  undoEntries.pop_back();
  if (entry.clear) {
    strokes.insert(strokes.end(), entry.strokes.begin(), entry.strokes.end());
  } else {
    // The entry's segments are the last in the list, so their count is enough: 10 segments and an
    // entry of 4 leave 6. The min keeps the unsigned subtraction from wrapping below zero.
    strokes.resize(strokes.size() - std::min(strokes.size(), entry.strokes.size()));
  }
  redoEntries.push_back(std::move(entry));
  repaint();
  ++revision;
  call(hooks_.schedule);
}

void PaintPageState::redo() {
  if (stroking() || redoEntries.empty()) return;
  PaintHistoryEntry entry = std::move(redoEntries.back());
  redoEntries.pop_back();
  // The entry keeps the cleared strokes as it moves between the stacks, so another undo can put
  // them back.
  if (entry.clear) {
    strokes.clear();
  } else {
    strokes.insert(strokes.end(), entry.strokes.begin(), entry.strokes.end());
  }
  undoEntries.push_back(std::move(entry));
  repaint();
  ++revision;
  call(hooks_.schedule);
}

void PaintPageState::clearAll() {
  call(hooks_.hideEdgeControls);
  if (!restored || stroking() || strokes.empty()) return;
  undoEntries.push_back({true, strokes});
  // Redo entries replay onto the list they were undone from; after a new change they would no
  // longer fit.
  redoEntries.clear();
  strokes.clear();
  repaint();
  statusMessage = "Canvas cleared. Undo restores your drawing.";
  call(hooks_.schedule);
}

void PaintPageState::install(const DiroPaintDocument& document) {
  strokes.clear();
  strokes.reserve(document.strokes.size());
  for (PaintStroke stroke : document.strokes) {
    // A painting-wide glossy brush becomes the glossiness of each segment.
    stroke.glossy = stroke.glossy || document.glossyBrush;
    strokes.push_back(stroke);
  }
  // The whole painting counts as one appended stroke: a single undo empties the canvas and a redo
  // brings it back.
  undoEntries = {{false, strokes}};
  redoEntries.clear();
  // A name with no palette index means free colours; paletteIndex then becomes 0, so it stays
  // usable for lookups.
  const std::optional<int> palette = diroPaintingPaletteIndex(document.paletteName);
  paintingMode = palette.has_value();
  paletteIndex = palette.value_or(0);
  canvasFrame = document.canvasFrame;
  canvasSize = document.canvasSize;
  canvasColor = document.canvasColor;
  pixelRatio = document.pixelRatio;
  titleController.setText(document.title);
  if (!document.strokes.empty()) color = document.strokes.back().color;
  activePointer.reset();
  lastPoint.reset();
  repaint();
}

// Gloss travels with each stroke, so the painting-wide flag is written as false; install would
// otherwise spread it to the matt strokes too. Before the first stroke fixes a canvas size, the
// current view size is stored.
DiroPaintDocument PaintPageState::document() const {
  const std::string title = platform::diroTrimmedText(titleController.text());
  return {.title = title.empty() ? "Untitled painting" : title,
          .paletteName = paintingMode ? diroPaintingPalettes()[static_cast<std::size_t>(paletteIndex)].title
                                      : kFreeColorsPaletteName,
          .strokes = strokes,
          .canvasColor = canvasColor,
          .canvasSize = shownCanvas(),
          .pixelRatio = pixelRatio,
          .glossyBrush = false,
          .canvasFrame = canvasFrame};
}

void PaintPageState::chooseTool(OstrelPaintTool chosen) {
  // Remembered only on the way into the eraser. Choosing the eraser twice would otherwise store
  // the eraser itself, and toggleEraser could not get back to the drawing tool.
  if (chosen == OstrelPaintTool::eraser && tool != OstrelPaintTool::eraser) {
    toolBeforeEraser = tool;
    widthBeforeEraser = strokeWidth;
  }
  tool = chosen;
  strokeWidth = ostrelPaintToolRule(chosen).widthWhenChosen;
}

void PaintPageState::toggleEraser() {
  if (tool == OstrelPaintTool::eraser) {
    tool = toolBeforeEraser;
    strokeWidth = widthBeforeEraser;
  } else {
    chooseTool(OstrelPaintTool::eraser);
  }
  call(hooks_.redraw);
}

// View units per canvas unit: the largest fit that shows the whole canvas, times zoom. A 1600 by
// 1200 canvas in an 800 by 600 view fits at 0.5, so zoom 2 gives 1. Without a positive canvas size
// the fit is skipped, which avoids dividing by zero.
double PaintPageState::scale() const {
  const PaintSize canvas = shownCanvas();
  if (!(canvas.width > 0) || !(canvas.height > 0)) return zoom;
  return std::min(viewSize.width / canvas.width, viewSize.height / canvas.height) * zoom;
}

PaintPoint PaintPageState::origin() const {
  const PaintSize canvas = shownCanvas();
  const double s = scale();
  return {(viewSize.width - canvas.width * s) / 2 + pan.x, (viewSize.height - canvas.height * s) / 2 + pan.y};
}

// The inverse of drawing at origin plus canvas position times scale. With origin 100 and scale
// 0.5, view x 300 is canvas x 400.
PaintPoint PaintPageState::point(PaintPoint view) const {
  const PaintPoint at = origin();
  const double s = scale();
  return {(view.x - at.x) / s, (view.y - at.y) / s};
}

PaintPoint PaintPageState::center() const {
  if (pointers.empty()) return {};
  PaintPoint sum;
  for (const auto& [id, at] : pointers) {
    sum.x += at.x;
    sum.y += at.y;
  }
  return {sum.x / pointers.size(), sum.y / pointers.size()};
}

double PaintPageState::distance() const {
  if (pointers.size() != 2) return 1;
  return std::hypot(pointers[0].second.x - pointers[1].second.x, pointers[0].second.y - pointers[1].second.y);
}

// Cuts the list back to where the open stroke began. No history entry is touched, because up is
// what adds one.
void PaintPageState::discardStroke() {
  if (!activePointer) return;
  strokes.erase(strokes.begin() + static_cast<std::ptrdiff_t>(std::min(strokeStart, strokes.size())), strokes.end());
  activePointer.reset();
  lastPoint.reset();
  repaint();
}

void PaintPageState::down(const ui::PointerEvent& event) {
  call(hooks_.hideEdgeControls);
  // Removing the id first keeps a repeated down from counting one pointer twice and starting a
  // gesture.
  erasePointer(pointers, event.pointer);
  erasePointer(downPositions, event.pointer);
  pointers.emplace_back(event.pointer, positionOf(event));
  downPositions.emplace_back(event.pointer, positionOf(event));
  if (pointers.size() > 1) {
    // A second finger turns a stroke into a gesture: the stroke leaves no trace.
    discardStroke();
    if (pointers.size() == 2) {
      twoFinger = true;
      gestureMoved = false;
      gestureStartTime = static_cast<std::int64_t>(event.time) * 1000;
      gestureStartCenter = center();
      gestureStartDistance = std::max(distance(), 1.0);
      gestureStartZoom = zoom;
      gestureStartPan = pan;
    } else {
      gestureMoved = true;  // three fingers are never a tap
    }
    return;
  }
  // Presses of other buttons are tracked but draw nothing; the eraser end of a pen counts as
  // contact whatever buttons it reports.
  const bool contact = (event.buttons & ui::kPrimaryButton) != 0 ||
                       event.deviceKind == ui::PointerDeviceKind::invertedStylus;
  if (!restored || twoFinger || !contact) return;
  // The first stroke fixes the canvas at the current view size. Later view changes then alter the
  // scale and not the painting's coordinates.
  if (!canvasSize) canvasSize = viewSize;
  // An export never passes 4096 pixels on its longer side.
  pixelRatio = std::min(devicePixelRatio, kMaxPaintDevicePixels / std::max(canvasSize->width, canvasSize->height));
  activePointer = event.pointer;
  strokeStart = strokes.size();
  lastPoint = point(positionOf(event));
}

void PaintPageState::move(const ui::PointerEvent& event) {
  auto tracked = findPointer(pointers, event.pointer);
  if (tracked == pointers.end()) return;
  tracked->second = positionOf(event);
  if (!twoFinger && activePointer == event.pointer && lastPoint) {
    PaintPoint p = point(positionOf(event));
    // Goes 65% of the way to the pointer: from 0 towards 100 it reaches 65, then 87.75 if the
    // pointer stays at 100. The rest of the gap is closed in up, which draws to the exact
    // position.
    if (smoothStrokes) p = {lastPoint->x + (p.x - lastPoint->x) * 0.65, lastPoint->y + (p.y - lastPoint->y) * 0.65};
    segment(*lastPoint, p, event);
    lastPoint = p;
    return;
  }
  if (twoFinger && pointers.size() == 2) {
    auto down = findPointer(downPositions, event.pointer);
    if (down == downPositions.end()) return;
    const double moved = std::hypot(event.x - down->second.x, event.y - down->second.y);
    // Small jitter leaves the view still and the tap possible.
    if (moved <= kGestureSlop) return;
    gestureMoved = true;
    // Zoom and pan are worked out from the values at the gesture's start, so rounding does not
    // build up over many events. Fingers going from 100 to 150 apart turn zoom 1 into 1.5.
    zoom = std::clamp(gestureStartZoom * distance() / gestureStartDistance, 0.25, 16.0);
    const PaintPoint now = center();
    pan = {gestureStartPan.x + now.x - gestureStartCenter.x, gestureStartPan.y + now.y - gestureStartCenter.y};
    call(hooks_.redraw);
  }
}

void PaintPageState::up(const ui::PointerEvent& event) {
  erasePointer(pointers, event.pointer);
  erasePointer(downPositions, event.pointer);
  if (!twoFinger && activePointer == event.pointer) {
    const PaintPoint p = point(positionOf(event));
    // A press without movement still gets one segment here, from the down point to the up point,
    // so a tap leaves a mark and its history entry is not empty.
    segment(lastPoint.value_or(p), p, event);
    undoEntries.push_back({false, std::vector<PaintStroke>(strokes.begin() + static_cast<std::ptrdiff_t>(strokeStart),
                                                           strokes.end())});
    redoEntries.clear();
    activePointer.reset();
    lastPoint.reset();
    call(hooks_.schedule);
    return;
  }
  if (twoFinger && pointers.empty()) {
    twoFinger = false;
    // Event times are in milliseconds; they are widened to 64 bits before the conversion to
    // microseconds.
    const std::int64_t held = static_cast<std::int64_t>(event.time) * 1000 - gestureStartTime;
    if (!gestureMoved && held < kTwoFingerTapMicros) call(hooks_.openTools);
  }
}

// Unlike up, a cancelled pointer adds no history, schedules no autosave and cannot open the tools
// sheet.
void PaintPageState::cancel(const ui::PointerEvent& event) {
  erasePointer(pointers, event.pointer);
  erasePointer(downPositions, event.pointer);
  if (activePointer == event.pointer) discardStroke();
  if (pointers.empty()) twoFinger = false;
}

void PaintPageState::segment(PaintPoint from, PaintPoint to, const ui::PointerEvent& event) {
  double pressure = 1;
  const bool pen = event.deviceKind == ui::PointerDeviceKind::stylus ||
                   event.deviceKind == ui::PointerDeviceKind::invertedStylus;
  // An empty pressure range would divide by zero, and a non-finite reading would spoil the width,
  // so both keep full pressure. Otherwise the lightest touch gives a quarter of the width: a
  // reading of 0.5 in a range of 0 to 1 gives 0.625, making width 8 into 5.
  if (stylusPressure && pen && event.pressureMax > event.pressureMin && std::isfinite(event.pressure)) {
    pressure = 0.25 + 0.75 * std::clamp((event.pressure - event.pressureMin) / (event.pressureMax - event.pressureMin),
                                        0.0, 1.0);
  }
  const OstrelPaintToolRule& rule = ostrelPaintToolRule(tool);
  const bool pencil = tool == OstrelPaintTool::pencil;
  strokes.push_back({.start = from,
                     .end = to,
                     .color = color,
                     .size = pencil ? 1 : strokeWidth * pressure,
                     .opacity = pencil ? opacity * 0.7 : opacity,
                     // The eraser end of a pen erases whatever tool is chosen.
                     .isEraser = rule.eraser || event.deviceKind == ui::PointerDeviceKind::invertedStylus,
                     .glossy = rule.glossy,
                     .finish = rule.finish});
  repaint();
}

}  // namespace diro::paint
