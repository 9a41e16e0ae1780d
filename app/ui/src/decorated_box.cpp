/*
 * Paints a filled and outlined shape behind or in front of a child widget. The setters store new
 * state and queue a redraw only when it differs from the old; the draw handler then runs
 * paintDecoration before or after the base class draws the child, as the position says. A
 * decoration can also be derived from a card theme.
 */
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

BoxDecoration BoxDecoration::ofCard(const CardTheme& card) {
  BoxDecoration d{.color = card.color, .borderRadius = card.shape.radius};
  if (card.shape.side) {
    d.borderColor = card.shape.side->color;
    d.borderWidth = card.shape.side->width;
  }
  d.corners = card.shape.form;
  return d;
}

void DecoratedBox::paintDecoration(const Cairo::RefPtr<Cairo::Context>& cr) const {
  if (hidden_) return;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  cr->save();
  const ShapeBorder shape{decoration_.borderRadius, std::nullopt, std::nullopt, decoration_.corners};
  // The fill goes first, so the border stroked below lies on top of its edge.
  if (decoration_.color) {
    shapePath(cr, 0, 0, width, height, shape);
    setSource(cr, *decoration_.color);
    cr->fill();
  }
  if (decoration_.borderColor && decoration_.borderWidth > 0) {
    // Cairo centres a stroke on its path, so the path is inset by half the border: a width of 2
    // gives an inset of 1, and the line covers 0 to 2 from the edge.
    const double inset = decoration_.borderWidth / 2;
    shapePath(cr, 0, 0, width, height, shape, inset);
    setSource(cr, *decoration_.borderColor);
    cr->set_line_width(decoration_.borderWidth);
    cr->stroke();
  }
  cr->restore();
}

}  // namespace diro::ui
