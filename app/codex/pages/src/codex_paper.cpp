/*
 * Draws the sheet by hand beneath one child. The margins setContent puts on the child and the
 * insets on_draw subtracts come from the same constants, so text and sheet stay aligned.
 */
#include "codex_paper.h"

#include <diro/ui/painting.h>

namespace diro::codex {

CodexPaper::CodexPaper(CodexPaperLook look) : look_(look) {
  // Keeps the event box from painting a background of its own, which would cover the sheet because
  // the base on_draw runs last.
  set_visible_window(false);
  set_app_paintable(true);
}

void CodexPaper::setContent(Gtk::Widget& content) {
  content.set_margin_start(kSideMargin + kPadding);
  content.set_margin_end(kSideMargin + kPadding);
  content.set_margin_top(kEndMargin + kPadding);
  content.set_margin_bottom(kEndMargin + kPadding);
  if (Gtk::Widget* previous = get_child()) remove();
  add(content);
}

bool CodexPaper::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double x = kSideMargin, y = kEndMargin;
  // An allocation of 400 by 600 gives a sheet of 372 by 576 at (14, 12).
  const double width = get_allocated_width() - 2.0 * kSideMargin;
  const double height = get_allocated_height() - 2.0 * kEndMargin;
  if (width <= 0 || height <= 0) return Gtk::EventBox::on_draw(cr);
  const ui::CornerRadii corners = ui::CornerRadii::all(look_.radius);
  if (look_.shadow) {
    // The blur as rings of the shadow's colour, each a little wider and fainter.
    constexpr int kRings = 8;
    const double blur = 24;
    for (int ring = kRings; ring >= 1; --ring) {
      // Spread runs from 12 at ring 8 to 1.5 at ring 1; alpha is equal, and the overlap darkens
      // inwards.
      const double spread = blur * ring / kRings / 2;
      const double alpha = ui::alphaOf(*look_.shadow) / 255.0 / kRings;
      ui::setSource(cr, ui::withOpacity(*look_.shadow, alpha));
      ui::roundedRectangle(cr, x - spread, y + 8 - spread, width + 2 * spread, height + 2 * spread,
                           ui::CornerRadii::all(look_.radius + spread));
      cr->fill();
    }
  }
  ui::setSource(cr, look_.color);
  ui::roundedRectangle(cr, x, y, width, height, corners);
  cr->fill();
  if (look_.border) {
    ui::setSource(cr, *look_.border);
    cr->set_line_width(1);
    // The half-pixel inset puts the 1-wide stroke on whole pixels.
    ui::roundedRectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1, corners);
    cr->stroke();
  }
  if (look_.startEdge) {
    ui::setSource(cr, *look_.startEdge);
    const bool rightToLeft = get_direction() == Gtk::TEXT_DIR_RTL;
    // Stops short of the rounded corners.
    cr->rectangle(rightToLeft ? x + width - 1 : x, y + look_.radius, 1, height - 2 * look_.radius);
    cr->fill();
  }
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace diro::codex
