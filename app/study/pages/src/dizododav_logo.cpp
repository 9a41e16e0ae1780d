/*
 * Draws the compass with cairo and sets it between two labels so that the three read as one word.
 * Sizes inside the compass are fractions of its ring's radius, so it scales with its box. Colours
 * are chosen in one place, which runs when the logo is anchored and again when the foreground
 * changes.
 */
#include <diro/study/pages/dizododav_logo.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>

#include <atkmm/object.h>

#include <algorithm>

namespace diro::study::pages {

namespace {

// Splits a 0xAARRGGBB value into cairo's 0 to 1 channels; opacity multiplies the colour's own
// alpha, so 0x80 at 0.45 gives about 0.23.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour, double opacity = 1) {
  cr->set_source_rgba(((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                      ((colour >> 24) & 0xFF) / 255.0 * opacity);
}

}  // namespace

DizododavCompassPainter::DizododavCompassPainter(ui::Argb accent, ui::Argb outline) : accent_(accent), outline_(outline) {}

void DizododavCompassPainter::setColors(ui::Argb accent, ui::Argb outline) {
  if (accent == accent_ && outline == outline_) return;
  accent_ = accent;
  outline_ = outline;
  queue_draw();
}

bool DizododavCompassPainter::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paint(cr, get_allocated_width(), get_allocated_height(), accent_, outline_);
  return true;
}

void DizododavCompassPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height,
                                    ui::Argb accent, ui::Argb outline) {
  const double cx = width / 2;
  const double cy = height / 2;
  // In the logo's 25 px box r is 10.75, and half the 1.5 px stroke brings the ring's edge to 11.5,
  // inside the 12.5 available.
  const double r = 0.43 * std::min(width, height);
  cr->save();
  cr->arc(cx, cy, r, 0, 2 * M_PI);
  cr->set_line_width(1.5);
  setSource(cr, outline);
  cr->stroke();
  // North needle.
  cr->move_to(cx, cy - 0.87 * r);
  // Both needles share this base, 0.2 r below the centre, so they meet without a gap.
  cr->line_to(cx - 0.23 * r, cy + 0.2 * r);
  cr->line_to(cx + 0.23 * r, cy + 0.2 * r);
  cr->close_path();
  setSource(cr, accent);
  cr->fill();
  // South needle.
  cr->move_to(cx, cy + 0.8 * r);
  cr->line_to(cx - 0.23 * r, cy + 0.2 * r);
  cr->line_to(cx + 0.23 * r, cy + 0.2 * r);
  cr->close_path();
  setSource(cr, outline, 0.45);
  cr->fill();
  // Drawn last, to lie on top of the north needle, which covers the centre.
  cr->arc(cx, cy, 0.08 * r, 0, 2 * M_PI);
  setSource(cr, outline);
  cr->fill();
  cr->restore();
}

DizododavLogo::DizododavLogo(std::optional<ui::Argb> foreground)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), foreground_(foreground) {
  ui::setKey(*this, "dizododav-logo");
  set_halign(Gtk::ALIGN_START);
  set_valign(Gtk::ALIGN_CENTER);
  compass_.set_size_request(25, 25);
  compass_.set_valign(Gtk::ALIGN_CENTER);
  pack_start(before_, Gtk::PACK_SHRINK);
  pack_start(compass_, Gtk::PACK_SHRINK);
  pack_start(after_, Gtk::PACK_SHRINK);
  // Screen readers read the name once, not the letters.
  get_accessible()->set_name("Divizivir");
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&before_, &compass_, &after_}) {
    part->get_accessible()->set_role(Atk::ROLE_REDUNDANT_OBJECT);
  }
  // Until this runs the compass has the colours 0 and 0, fully transparent; the theme is looked up
  // from the widget once it is anchored.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { applyLook(); });
  show_all_children();
}

void DizododavLogo::setForeground(std::optional<ui::Argb> foreground) {
  foreground_ = foreground;
  applyLook();
}

void DizododavLogo::applyLook() {
  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  const ui::Argb ink = foreground_.value_or(scheme.onSurface);
  const ui::TextStyle style{.size = 24, .weight = 700, .letterSpacing = 1.1, .color = ink};
  ui::applyTextStyle(before_, style);
  ui::applyTextStyle(after_, style);
  // With a foreground both arguments are equal and the needle matches the ring; without one only
  // the needle takes the primary colour.
  compass_.setColors(foreground_.value_or(scheme.primary), ink);
}

}  // namespace diro::study::pages
