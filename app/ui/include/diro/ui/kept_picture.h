#pragma once

// KeptPicture: an image that a widget paints at every repaint (an icon, a map tile), kept as a
// picture of the kind of surface it is painted onto. Painted into a window, cairo sends an image
// from this process's memory to the display server at each paint (and the server's note that it
// has it wakes the process); a picture beside the window's pixels is composited there. Painted
// into an image (a picture of a widget drawn scaled down, a test), it is an image, converted
// from the pixbuf once instead of at each paint.
//
//   picture_.paint(cr, pixbuf, x, y);   // in on_draw; `picture_.drop()` in on_unrealize
//
// Main thread only.

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

#include <optional>

namespace diro::ui {

class KeptPicture {
 public:
  // Paints `pixbuf` with its top-left corner at (x, y) of `cr`, as Gdk::Cairo::set_source_pixbuf
  // and a paint would. The picture is made again when the pixbuf, or the kind or scale of the
  // surface `cr` paints onto, differs from the last paint's (a pixbuf is never changed in place
  // here: a new look is a new pixbuf).
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, double x, double y);
  // Lets the picture go (it may live on the display server, beside a window going away).
  void drop() { kept_.reset(); }
  // How many pictures were made.
  int made() const { return made_; }

 private:
  struct Kept {
    Glib::RefPtr<Gdk::Pixbuf> from;
    cairo_surface_type_t onto;
    double scaleX, scaleY;
    Cairo::RefPtr<Cairo::Surface> picture;
  };
  std::optional<Kept> kept_;
  int made_ = 0;
};

}  // namespace diro::ui
