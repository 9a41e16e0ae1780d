#pragma once

// The paint page's canvas area: the whole page, kept out of the shell's edge swipes, taking
// every pointer event over its surface (also beside the painted canvas) for the page's
// handlers, painted in its own layer by the page's canvas painter. Assistive technology finds
// it as "Ostrel Paint canvas" with one action, "Open painting tools".

#include "canvas_painter.h"
#include "paint_page_state.h"

#include <diro/page_services/shell_gesture.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/drawingarea.h>

#include <functional>
#include <optional>

namespace diro::paint {

class PaintCanvasView : public Gtk::DrawingArea {
 public:
  PaintCanvasView(const PaintPageState& state, std::function<void()> openTools);

  // The page shows its state again: the canvas is drawn again only when its colour, frame,
  // size, place or zoom changed (a change of the strokes repaints it on its own).
  void refresh();

  // What the accessibility action does.
  void openTools() const {
    if (openTools_) openTools_();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  CanvasPainter painter() const;

  const PaintPageState& state_;
  std::function<void()> openTools_;
  std::optional<CanvasPainter> drawn_;
};

class PaintCanvasArea : public page_services::DiroShellGestureExclusion {
 public:
  // `pointer` gets down, move, up and cancel events with positions in the area's coordinates;
  // `resized` the area's size at every layout.
  PaintCanvasArea(const PaintPageState& state, std::function<void(const ui::PointerEvent&)> pointer,
                  std::function<void(PaintSize)> resized, std::function<void()> openTools);

  PaintCanvasView& view() { return view_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void forward(const ui::PointerEvent& event);

  PaintCanvasView view_;
  std::function<void(const ui::PointerEvent&)> pointer_;
  std::function<void(PaintSize)> resized_;
  platform::Subscription listening_;
};

}  // namespace diro::paint
