#pragma once

// The paint page's canvas box: 250 pixels high across the list, showing the 300 x 225 canvas
// centred and scaled by the zoom about its centre (what falls outside the box is cut). It draws
// the sketch's strokes with the freehand painter (frame on, glossy brush off) and repaints on
// its own whenever the strokes change, without the page being built again. Touches on the
// shown canvas are taken in canvas coordinates: a tap is a dot, a drag a chain of segments
// from where it began.

#include <diro/paint/paint_stroke.h>
#include <diro/platform/listener_list.h>
#include <diro/programs/paint_sketch.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>

namespace diro::programs {

class NativePaintCanvas : public Gtk::DrawingArea {
 public:
  // `brush` gives what the next segment is drawn with.
  NativePaintCanvas(DiroPaintSketch& sketch, double zoom, paint::PaintColor canvasColor,
                    std::function<NativePaintBrush()> brush);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  paint::PaintSize box() const;
  void pointer(const ui::PointerEvent& event);

  DiroPaintSketch& sketch_;
  double zoom_;
  paint::PaintColor canvasColor_;
  std::function<NativePaintBrush()> brush_;
  // The press of the pointer that may become a tap or a drag, in the box's coordinates.
  std::optional<paint::PaintPoint> pressedAt_;
  bool dragging_ = false;
  platform::Subscription repaints_;
  platform::Subscription pointers_;
};

// "Freehand strokes: " and the number of segments, centred, told again at every change of the
// strokes (the page is not built again for it).
class NativePaintStrokeCount : public Gtk::Label {
 public:
  explicit NativePaintStrokeCount(DiroPaintSketch& sketch);

 private:
  void tell();

  DiroPaintSketch& sketch_;
  platform::Subscription repaints_;
};

}  // namespace diro::programs
