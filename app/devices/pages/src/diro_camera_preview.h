#pragma once

// The camera pages' preview: a black area showing the newest frame fitted into it (aspect
// kept, fast filtering; key "camera-preview", the image "Rear camera preview"), or the
// loading emblem until there is one or the camera could not start.

#include <diro/devices/diro_camera.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <optional>

namespace diro::dashboard {
class DiroAlephLoader;
}

namespace diro::devices {

class DiroCameraPreview : public Gtk::Overlay {
 public:
  DiroCameraPreview();
  void show(const std::optional<DiroCameraFrame>& frame);
  // The camera could not start or stopped: no frame is coming, so the emblem goes instead of
  // turning for as long as the page is open (the page's status line says why). A frame shown
  // already stays.
  void stopWaiting();
  bool showsPicture() const { return static_cast<bool>(picture_); }

 private:
  bool drawPicture(const Cairo::RefPtr<Cairo::Context>& cr);

  Gtk::DrawingArea area_;
  dashboard::DiroAlephLoader* loader_ = nullptr;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
};

}  // namespace diro::devices
