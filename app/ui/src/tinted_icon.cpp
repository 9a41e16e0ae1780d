#include <diro/ui/tinted_icon.h>

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <vector>

namespace diro::ui {

namespace {

int holds = 0;
// The icons made while held, in the order they were made; one that goes leaves the list.
std::vector<TintedIcon*>& heldIcons() {
  static std::vector<TintedIcon*> icons;
  return icons;
}

}  // namespace

TintedIconHold::TintedIconHold() { ++holds; }

TintedIconHold::~TintedIconHold() {
  if (--holds > 0) return;
  std::vector<TintedIcon*> icons = std::move(heldIcons());
  heldIcons().clear();
  for (TintedIcon* icon : icons) {
    icon->held_ = false;
    icon->load();
  }
}

bool TintedIconHold::active() { return holds > 0; }

TintedIcon::TintedIcon(std::string name, int pixelSize, Argb colour)
    : name_(std::move(name)), pixelSize_(pixelSize), colour_(colour) {
  set_size_request(pixelSize_, pixelSize_);
  if (TintedIconHold::active()) {
    held_ = true;
    heldIcons().push_back(this);
    return;
  }
  load();
}

TintedIcon::~TintedIcon() {
  if (held_) std::erase(heldIcons(), this);
}

void TintedIcon::setColour(Argb colour) {
  if (colour == colour_) return;
  colour_ = colour;
  if (!held_) load();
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
