#pragma once

// ZoomPanImage: a picture drawn to fit its box without cropping, which the user zooms between
// 0.5 and 5 times with two fingers (pinch) or the mouse wheel (about the point under the
// pointer), and moves with a drag of one finger or the mouse. The picture never leaves the box
// completely: at least its middle stays inside.
//
//   auto& image = *Gtk::make_managed<ui::ZoomPanImage>(Gdk::Pixbuf::create_from_file(path));

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/gesturezoom.h>

namespace diro::ui {

class ZoomPanImage : public Gtk::DrawingArea {
 public:
  static constexpr double kMinScale = 0.5;
  static constexpr double kMaxScale = 5.0;

  explicit ZoomPanImage(Glib::RefPtr<Gdk::Pixbuf> picture);

  // 1 is the picture fitted to the box.
  double scale() const { return scale_; }
  // The picture's shift from the centred position, in pixels.
  double offsetX() const { return offsetX_; }
  double offsetY() const { return offsetY_; }
  // Zooms by `factor` about (x, y) of the widget, within the limits.
  void zoomAbout(double factor, double x, double y);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;

 private:
  double fittedScale() const;
  void clampOffset();

  Glib::RefPtr<Gdk::Pixbuf> picture_;
  double scale_ = 1;
  double offsetX_ = 0;
  double offsetY_ = 0;
  double dragStartX_ = 0;
  double dragStartY_ = 0;
  double pinchStartScale_ = 1;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  Glib::RefPtr<Gtk::GestureZoom> pinch_;
};

}  // namespace diro::ui
