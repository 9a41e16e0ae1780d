/*
 * Draws a picture fitted into its widget and lets the wheel, a drag and a two-finger pinch change
 * how it is shown. The state is one scale, relative to the fitted size, and one offset of the
 * picture's centre from the widget's centre, in widget pixels. Wheel and pinch both go through
 * zoomAbout while the drag writes the offset itself; both paths end in clampOffset and a redraw,
 * in which on_draw works out position and size afresh.
 */
#include <diro/ui/zoom_pan_image.h>

#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {

namespace {
// One wheel notch zooms by a tenth.
constexpr double kNotchFactor = 1.1;
}  // namespace

ZoomPanImage::ZoomPanImage(Glib::RefPtr<Gdk::Pixbuf> picture) : picture_(std::move(picture)) {
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
             Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK);
  drag_ = Gtk::GestureDrag::create(*this);
  drag_->signal_drag_begin().connect([this](double, double) {
    dragStartX_ = offsetX_;
    dragStartY_ = offsetY_;
  });
  drag_->signal_drag_update().connect([this](double dx, double dy) {
    // A second finger makes it a pinch; the pinch moves nothing.
    if (pinch_->is_recognized()) return;
    offsetX_ = dragStartX_ + dx;
    offsetY_ = dragStartY_ + dy;
    clampOffset();
    queue_draw();
  });
  pinch_ = Gtk::GestureZoom::create(*this);
  pinch_->signal_begin().connect([this](GdkEventSequence*) { pinchStartScale_ = scale_; });
  pinch_->signal_scale_changed().connect([this](double change) {
    double x = get_allocated_width() / 2.0;
    double y = get_allocated_height() / 2.0;
    pinch_->get_bounding_box_center(x, y);
    // The change counts from the start of the pinch, but zoomAbout multiplies the current scale,
    // so dividing by scale_ converts one into the other. With a start of 2, a change of 1.5 and
    // scale_ already at 2.5, the factor is 1.2 and the new scale 3, if the limits allow it.
    zoomAbout(pinchStartScale_ * change / scale_, x, y);
  });
}

double ZoomPanImage::fittedScale() const {
  if (!picture_ || picture_->get_width() <= 0 || picture_->get_height() <= 0) return 1;
  return std::min(get_allocated_width() / static_cast<double>(picture_->get_width()),
                  get_allocated_height() / static_cast<double>(picture_->get_height()));
}

void ZoomPanImage::zoomAbout(double factor, double x, double y) {
  const double next = std::clamp(scale_ * factor, kMinScale, kMaxScale);
  if (next == scale_) return;
  // The point under (x, y) stays there.
  const double cx = get_allocated_width() / 2.0 + offsetX_;
  const double cy = get_allocated_height() / 2.0 + offsetY_;
  const double applied = next / scale_;
  // With the centre at 100, the pointer at 60 and the scale doubled, the offset grows by 40. The
  // centre moves to 140 and the point that lay 40 to its left now lies 80 to its left, still at
  // 60. It uses the applied ratio, not the factor asked for, so a zoom cut short by a limit does
  // not drift.
  offsetX_ += (cx - x) * (applied - 1);
  offsetY_ += (cy - y) * (applied - 1);
  scale_ = next;
  clampOffset();
  queue_draw();
}

// Keeps the picture's centre inside the widget at any zoom, so part of the picture cannot be lost
// entirely by dragging.
void ZoomPanImage::clampOffset() {
  const double halfWidth = get_allocated_width() / 2.0;
  const double halfHeight = get_allocated_height() / 2.0;
  offsetX_ = std::clamp(offsetX_, -halfWidth, halfWidth);
  offsetY_ = std::clamp(offsetY_, -halfHeight, halfHeight);
}

bool ZoomPanImage::on_scroll_event(GdkEventScroll* event) {
  double notches = 0;
  if (event->direction == GDK_SCROLL_UP) notches = 1;
  else if (event->direction == GDK_SCROLL_DOWN) notches = -1;
  else if (event->direction == GDK_SCROLL_SMOOTH) notches = -event->delta_y;
  // A purely sideways scroll leaves notches at 0 and is passed on, so a parent can still use it.
  if (notches == 0) return false;
  zoomAbout(std::pow(kNotchFactor, notches), event->x, event->y);
  return true;
}

bool ZoomPanImage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!picture_) return true;
  const double shown = fittedScale() * scale_;
  const double width = picture_->get_width() * shown;
  const double height = picture_->get_height() * shown;
  const double left = (get_allocated_width() - width) / 2.0 + offsetX_;
  const double top = (get_allocated_height() - height) / 2.0 + offsetY_;
  cr->save();
  cr->translate(left, top);
  cr->scale(shown, shown);
  Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
  cr->paint();
  cr->restore();
  return true;
}

}  // namespace diro::ui
