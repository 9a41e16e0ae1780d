/*
 * Chooses the colours for a widget and turns text looks into CSS. Callers take an ink from
 * throneInkOf, copy colours from it into a TextLook and apply that with setTextLook. Nothing is
 * cached here, so a change of palette or appearance shows once the caller asks again.
 */
#include "throne_look.h"

#include <diro/page_services/appearance.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>

#include <sstream>

namespace diro::desktop::throne {

ThroneInk throneInkOf(const Gtk::Widget& context, const dashboard::DiroDashPalette* palette) {
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  if (palette) {
    // The values fill ThroneInk by position and the colours share one type, so a swapped pair
    // would compile unnoticed. awake is passed on even with a palette, because the cards take
    // their corner radii from it.
    return {palette->background, palette->surface, palette->panel,  palette->primary,
            palette->action,     palette->onPrimary, palette->ink,  palette->muted,
            palette->border,     palette->accent,  palette->softAccent, palette->topbar,
            true,                awake};
  }
  if (awake) {
    // Sea glass: teal ink on near-white.
    return {0xFFF2F8F7, 0xFFE4F1EE, 0xFFFFFFFF, 0xFF0B5F56, 0xFF0B5F56, 0xFFFFFFFF,
            0xFF11211F, 0xFF45585A, 0xFFC4D9D5, 0xFF0B6A60, 0xFFDDF0EC, 0xFFE4F1EE, false, true};
  }
  // Evening lilac: violet ink on near-white.
  return {0xFFF6F3FA, 0xFFEDE6F6, 0xFFFFFFFF, 0xFF553A8C, 0xFF553A8C, 0xFFFFFFFF,
          0xFF1E1730, 0xFF544B63, 0xFFD8CFE6, 0xFF5E419B, 0xFFEEE7F8, 0xFFEDE6F6, false, false};
}

void setTextLook(Gtk::Widget& widget, const TextLook& look) {
  std::ostringstream css;
  css << "color: " << ui::cssColor(look.colour) << "; font-size: " << look.pixelSize
      << "px; font-weight: " << look.weight << ";";
  // Optional properties are written only when set: a look with just a colour and size 15 gives
  // font-size 15px and weight 400, and leaves family, spacing and figures alone.
  if (!look.family.empty()) css << " font-family: \"" << look.family << "\";";
  if (look.letterSpacing != 0) css << " letter-spacing: " << look.letterSpacing << "px;";
  if (look.tabularFigures) css << " font-feature-settings: \"tnum\";";
  ui::setOwnLook(widget, css.str());
}

Gtk::Label& throneLabel(const std::string& text, const std::string& key, int lines) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  // With 1 line the text does not wrap and ends in an ellipsis; with 2 it wraps first. With 0 it
  // wraps freely, breaking inside a word that is too long for the line.
  if (lines > 0) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_lines(lines);
    label->set_line_wrap(lines > 1);
  } else {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
  if (!key.empty()) ui::setKey(*label, key);
  return *label;
}

}  // namespace diro::desktop::throne
