/*
 * Paints a pixbuf by handing the kept drawing its size, its place and a callback that draws it,
 * with helpers that describe a cairo target and make surfaces similar to it.
 */
#include <diro/ui/kept_picture.h>

#include <gdkmm/general.h>

namespace diro::ui {
namespace detail {

PaintTarget paintTargetOf(const Cairo::RefPtr<Cairo::Context>& cr) {
  cairo_surface_t* target = cairo_get_target(cr->cobj());
  PaintTarget kind{cairo_surface_get_type(target), 1, 1};
  cairo_surface_get_device_scale(target, &kind.scaleX, &kind.scaleY);
  return kind;
}

// The new surface already carries a reference; `true` has the wrapper take it over, where false
// would add another and leak it.
Cairo::RefPtr<Cairo::Surface> similarPicture(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  // In the target's units: a similar surface takes the target's device scale.
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(
      cairo_surface_create_similar(cairo_get_target(cr->cobj()), CAIRO_CONTENT_COLOR_ALPHA, width, height), true));
}

}  // namespace detail

void KeptPicture::paint(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, double x,
                        double y) {
  if (!pixbuf) return;
  kept_.paint(cr, pixbuf, pixbuf->get_width(), pixbuf->get_height(), x, y,
              [&pixbuf](const Cairo::RefPtr<Cairo::Context>& painter) {
                // Replaces pixels, alpha included, so earlier content cannot show through
                // transparent parts.
                painter->set_operator(Cairo::OPERATOR_SOURCE);
                Gdk::Cairo::set_source_pixbuf(painter, pixbuf, 0, 0);
                painter->paint();
              });
}

}  // namespace diro::ui
