#include <diro/ui/tinted_icon.h>

#include <gtkmm/icontheme.h>

namespace diro::ui {

TintedIcon::TintedIcon(std::string name, int pixelSize, Argb colour)
    : name_(std::move(name)), pixelSize_(pixelSize), colour_(colour) {
  set_size_request(pixelSize_, pixelSize_);
  load();
}

void TintedIcon::setColour(Argb colour) {
  if (colour == colour_) return;
  colour_ = colour;
  load();
}

void TintedIcon::load() {
  Glib::RefPtr<Gtk::IconTheme> theme = Gtk::IconTheme::get_default();
  Gtk::IconInfo info = theme->lookup_icon(name_, pixelSize_, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) info = theme->lookup_icon("image-missing", pixelSize_, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) {
    clear();
    return;
  }
  Gdk::RGBA ink;
  ink.set_rgba(redOf(colour_) / 255.0, greenOf(colour_) / 255.0, blueOf(colour_) / 255.0, alphaOf(colour_) / 255.0);
  bool symbolic = false;
  try {
    set(info.load_symbolic(ink, ink, ink, ink, symbolic));
  } catch (const Glib::Error&) {
    clear();
  }
}

}  // namespace diro::ui
