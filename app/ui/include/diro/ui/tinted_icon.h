#pragma once

// TintedIcon: an icon of the icon theme drawn in one colour at an exact pixel size, for pages
// that colour their icons from a palette (a symbolic icon takes the colour; a full-colour one
// is shown as it is). A name the theme does not have shows its "image-missing" icon. It is always
// drawn in its colour: a disabled ancestor does not dim it (a card drawn turned is disabled while
// it turns, and keeps its look).
//
//   auto* icon = Gtk::make_managed<ui::TintedIcon>("starred-symbolic", 27, palette.accent);

#include <diro/ui/color.h>

#include <gtkmm/image.h>

#include <string>

namespace diro::ui {

class TintedIcon : public Gtk::Image {
 public:
  TintedIcon(std::string name, int pixelSize, Argb colour);

  const std::string& iconName() const { return name_; }
  int pixelSize() const { return pixelSize_; }
  Argb colour() const { return colour_; }
  void setColour(Argb colour);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void load();
  std::string name_;
  int pixelSize_;
  Argb colour_;
};

}  // namespace diro::ui
