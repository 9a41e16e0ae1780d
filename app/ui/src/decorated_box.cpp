#include <diro/ui/decorated_box.h>
#include <diro/ui/painting.h>

namespace diro::ui {

DecoratedBox::DecoratedBox(BoxDecoration decoration, DecorationPosition position)
    : decoration_(decoration), position_(position) {
  // Drawn by on_draw into the parent's window: nothing of GTK's own background.
  set_visible_window(false);
  set_app_paintable(true);
}

void DecoratedBox::setDecoration(BoxDecoration decoration) {
  if (decoration == decoration_) return;
  decoration_ = decoration;
  queue_draw();
}

void DecoratedBox::setDecorationHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  queue_draw();
}

bool DecoratedBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (position_ == DecorationPosition::background) paintDecoration(cr);
  Gtk::EventBox::on_draw(cr);
  if (position_ == DecorationPosition::foreground) paintDecoration(cr);
  return false;
}

void DecoratedBox::paintDecoration(const Cairo::RefPtr<Cairo::Context>& cr) const {
  if (hidden_) return;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  cr->save();
  if (decoration_.color) {
    roundedRectangle(cr, 0, 0, width, height, CornerRadii::all(decoration_.borderRadius));
    setSource(cr, *decoration_.color);
    cr->fill();
  }
  if (decoration_.borderColor && decoration_.borderWidth > 0) {
    const double inset = decoration_.borderWidth / 2;
    roundedRectangle(cr, inset, inset, width - 2 * inset, height - 2 * inset,
                     CornerRadii::all(decoration_.borderRadius - inset));
    setSource(cr, *decoration_.borderColor);
    cr->set_line_width(decoration_.borderWidth);
    cr->stroke();
  }
  cr->restore();
}

}  // namespace diro::ui
