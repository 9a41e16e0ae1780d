#include <diro/ui/tinted_icon.h>

#include <gdkmm/general.h>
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

bool TintedIcon::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Glib::RefPtr<Gdk::Pixbuf> pixbuf = get_pixbuf();
  if (!pixbuf) return true;
  Gdk::Cairo::set_source_pixbuf(cr, pixbuf, (get_allocated_width() - pixbuf->get_width()) / 2,
                                (get_allocated_height() - pixbuf->get_height()) / 2);
  cr->paint();
  return true;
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
