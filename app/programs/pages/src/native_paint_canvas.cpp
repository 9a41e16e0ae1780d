/*
 * Draws the sketch and turns pointer events into strokes on it. Both directions use the same box
 * size and zoom, so a stroke lands under the pointer that made it. Pointer handling writes to the
 * sketch and never draws; the sketch's repaint notice queues the redraw and renews the count. The
 * sketch is held by reference and must outlive both widgets.
 */
#include "native_paint_canvas.h"

#include <diro/paint/freehand_canvas_painter.h>
#include <diro/ui/keys.h>

#include <cmath>

namespace diro::programs {
namespace {

constexpr int kBoxHeight = static_cast<int>(kNativePaintBoxHeight);
// How far a pressed pointer moves before it is a drag and no longer a tap.
constexpr double kDragSlop = 8;

}  // namespace

NativePaintCanvas::NativePaintCanvas(DiroPaintSketch& sketch, double zoom, paint::PaintColor canvasColor,
                                     std::function<NativePaintBrush()> brush)
    : sketch_(sketch), zoom_(zoom), canvasColor_(canvasColor), brush_(std::move(brush)) {
  ui::setKey(*this, "paint-canvas");
  set_size_request(-1, kBoxHeight);
  set_hexpand(true);
  // A drawing area does not receive button, motion or touch events unless it asks for them.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK);
  // Every touch on the canvas is the canvas's: nothing around it (the list's drag) sees it.
  signal_button_press_event().connect([](GdkEventButton*) { return true; });
  signal_button_release_event().connect([](GdkEventButton*) { return true; });
  signal_motion_notify_event().connect([](GdkEventMotion*) { return true; });
  signal_touch_event().connect([](GdkEventTouch*) { return true; });
  if (auto accessible = get_accessible()) {
    accessible->set_name("Freehand canvas");
    accessible->set_role(Atk::ROLE_CANVAS);
  }
  repaints_ = sketch_.repaints().listen([this] { queue_draw(); });
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { pointer(event); });
}

// Read anew at each use, so drawing and pointer mapping both follow a resize.
paint::PaintSize NativePaintCanvas::box() const {
  return {static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height())};
}

bool NativePaintCanvas::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const NativePaintShownCanvas shown = nativePaintShownCanvas(box(), zoom_);
  cr->save();
  // Translating before scaling keeps the origin in box pixels: a canvas point p lands at origin +
  // p * zoom. In a box of 400 x 250 at zoom 2 the centred origin is (-100, -100), and the canvas
  // centre (150, 112.5) lands at (200, 125), the middle of the box.
  cr->translate(shown.origin.x, shown.origin.y);
  cr->scale(zoom_, zoom_);
  paint::DiroFreehandCanvasPainter(sketch_.strokes(), canvasColor_, /*glossyBrush=*/false, /*canvasFrame=*/true)
      .paint(cr->cobj(), kNativePaintCanvas);
  cr->restore();
  return true;
}

void NativePaintCanvas::pointer(const ui::PointerEvent& event) {
  Gtk::Widget* top = get_toplevel();
  int left = 0, upper = 0;
  if (!top || !translate_coordinates(*top, 0, 0, left, upper)) return;
  // Event positions are relative to the toplevel, so the widget's own corner is subtracted: with
  // the widget at (20, 100), an event at (70, 150) becomes (50, 50).
  const paint::PaintPoint at{event.x - left, event.y - upper};
  auto onCanvas = [&](paint::PaintPoint point) { return nativePaintCanvasPoint(point, box(), zoom_); };
  switch (event.kind) {
    case ui::PointerKind::down:
      if (!(event.buttons & ui::kPrimaryButton)) return;
      // Only the part of the box the canvas covers takes a touch.
      if (!nativePaintShownCanvas(box(), zoom_).contains(at)) return;
      // Nothing is drawn on the press, as it may still become a tap or a drag.
      pressedAt_ = at;
      dragging_ = false;
      return;
    case ui::PointerKind::move:
      if (!pressedAt_) return;
      if (!dragging_) {
        // The distance is in box pixels, whatever the zoom: a move of (6, 5) is about 7.8 and
        // stays a tap, (6, 6) is about 8.5 and starts a drag.
        if (std::hypot(at.x - pressedAt_->x, at.y - pressedAt_->y) <= kDragSlop) return;
        dragging_ = true;
        // The drag starts from the press and not from the present position, so the stretch spent
        // passing the threshold is drawn too.
        sketch_.startDrag(onCanvas(*pressedAt_));
      }
      // The brush is asked for at each segment. The canvas bounds were tested at the press only,
      // so a drag may go on past the edge.
      sketch_.continueStroke(onCanvas(at), brush_());
      return;
    case ui::PointerKind::up:
      if (!pressedAt_) return;
      if (dragging_) {
        sketch_.endDrag();
      } else {
        sketch_.dot(onCanvas(at), brush_());
      }
      pressedAt_.reset();
      dragging_ = false;
      return;
    // A cancelled press leaves no dot; a drag already under way is closed.
    case ui::PointerKind::cancel:
      if (dragging_) sketch_.endDrag();
      pressedAt_.reset();
      dragging_ = false;
      return;
    case ui::PointerKind::scroll:
    case ui::PointerKind::panZoom:
      return;
  }
}

NativePaintStrokeCount::NativePaintStrokeCount(DiroPaintSketch& sketch) : sketch_(sketch) {
  ui::setKey(*this, "paint-stroke-count");
  set_xalign(0.5);
  set_justify(Gtk::JUSTIFY_CENTER);
  // The listener runs on later changes only, so the first text is set here.
  tell();
  repaints_ = sketch_.repaints().listen([this] { tell(); });
}

void NativePaintStrokeCount::tell() { set_text("Freehand strokes: " + std::to_string(sketch_.strokes().size())); }

}  // namespace diro::programs
