/*
 * Gathers theme, text scale and appearance from the page into one value, and derives text styles
 * and wrapped labels from it. Styles are passed by value, so changing one leaves the theme as it
 * was.
 */
#include "tube_text_styles.h"

#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>

namespace diro::media {

TubeLook tubeLookOf(const Gtk::Widget& page, bool tablet) {
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(page);
  return {.theme = ui::Theme::of(page),
          .textScale = size ? size->value() : 1.0,
          .awake = page_services::DiroAppearanceScope::isAwake(page),
          .tablet = tablet};
}

ui::TextStyle tubeDisplayStyle(ui::TextStyle base, bool awake, double lineHeight) {
  base.fontFamily = awake ? "Noto Sans" : "Libre Caslon Display";
  base.fallbackFamily = awake ? "sans-serif" : "serif";
  base.height = lineHeight;
  return base;
}

ui::TextStyle tubeSpacedStyle(ui::TextStyle base, double size, double lineHeight) {
  // A size of 0 keeps the base's own size and changes the line height alone.
  if (size > 0) base.size = size;
  base.height = lineHeight;
  return base;
}

Gtk::Label& tubeText(const std::string& text, const ui::TextStyle& style, double textScale) {
  // The label is managed, so the caller has to put it in a container that will delete it.
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  ui::applyTextStyle(*label, style, textScale);
  return *label;
}

}  // namespace diro::media
