#pragma once

// KeptDrawing: something a widget paints at every repaint (an icon, a map tile, a surface's
// fill, a glow), kept as a picture of the kind of surface it is painted onto. Painted into a
// window, cairo sends an image from this process's memory to the display server at each paint
// (and the server's note that it has it wakes the process), and a drawing is drawn again; a
// picture beside the window's pixels is composited there. Painted into an image (a picture of a
// widget drawn scaled down, a test), the picture is an image, drawn once instead of at each paint.
//
//   kept_.paint(cr, key, width, height, x, y, draw);   // in on_draw; `kept_.drop()` in on_unrealize
//
// KeptPicture is the same for a pixbuf. Main thread only.

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>

#include <functional>
#include <optional>

namespace diro::ui {
namespace detail {

// The kind and scale of the surface a context paints onto.
struct PaintTarget {
  cairo_surface_type_t kind;
  double scaleX, scaleY;
  bool operator==(const PaintTarget&) const = default;
};
PaintTarget paintTargetOf(const Cairo::RefPtr<Cairo::Context>& cr);
// A transparent picture of `width` x `height` in the units of the surface `cr` paints onto, of
// its kind and at its scale.
Cairo::RefPtr<Cairo::Surface> similarPicture(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

}  // namespace detail

template <class Key>
class KeptDrawing {
 public:
  using Draw = std::function<void(const Cairo::RefPtr<Cairo::Context>&)>;

  // Paints the picture with its top-left corner at (x, y) of `cr`. `draw` draws it anew, onto a
  // context at the picture's origin, when `key`, the size, or the kind or scale of the surface
  // `cr` paints onto differs from the last paint's.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, const Key& key, int width, int height, double x, double y,
             const Draw& draw) {
    const Kept wanted{key, width, height, detail::paintTargetOf(cr)};
    if (!picture_ || !(kept_ == wanted)) {
      picture_ = detail::similarPicture(cr, width, height);
      draw(Cairo::Context::create(picture_));
      kept_ = wanted;
      ++made_;
    }
    cr->save();
    cr->set_source(picture_, x, y);
    cr->paint();
    cr->restore();
  }
  // Lets the picture go (it may live on the display server, beside a window going away).
  void drop() {
    picture_.clear();
    kept_.reset();
  }
  // How many pictures were made.
  int made() const { return made_; }

 private:
  struct Kept {
    Key key;
    int width, height;
    detail::PaintTarget target;
    bool operator==(const Kept&) const = default;
  };
  Cairo::RefPtr<Cairo::Surface> picture_;
  std::optional<Kept> kept_;
  int made_ = 0;
};

class KeptPicture {
 public:
  // Paints `pixbuf` with its top-left corner at (x, y) of `cr`, as Gdk::Cairo::set_source_pixbuf
  // and a paint would. The picture is made again when the pixbuf, or the kind or scale of the
  // surface `cr` paints onto, differs from the last paint's (a pixbuf is never changed in place
  // here: a new look is a new pixbuf).
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, double x, double y);
  void drop() { kept_.drop(); }
  int made() const { return kept_.made(); }

 private:
  KeptDrawing<Glib::RefPtr<Gdk::Pixbuf>> kept_;
};

}  // namespace diro::ui
