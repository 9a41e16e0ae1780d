#include <diro/ui/kept_picture.h>

#include <gdkmm/general.h>

namespace diro::ui {

void KeptPicture::paint(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& pixbuf, double x,
                        double y) {
  if (!pixbuf) return;
  cairo_surface_t* target = cairo_get_target(cr->cobj());
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(target, &scaleX, &scaleY);
  const cairo_surface_type_t onto = cairo_surface_get_type(target);
  if (!kept_ || kept_->from != pixbuf || kept_->onto != onto || kept_->scaleX != scaleX || kept_->scaleY != scaleY) {
    // In the target's units: a similar surface takes the target's device scale.
    auto picture = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(
        cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, pixbuf->get_width(), pixbuf->get_height()),
        true));
    auto painter = Cairo::Context::create(picture);
    painter->set_operator(Cairo::OPERATOR_SOURCE);
    Gdk::Cairo::set_source_pixbuf(painter, pixbuf, 0, 0);
    painter->paint();
    kept_ = Kept{pixbuf, onto, scaleX, scaleY, picture};
    ++made_;
  }
  cr->save();
  cr->set_source(kept_->picture, x, y);
  cr->paint();
  cr->restore();
}

}  // namespace diro::ui
