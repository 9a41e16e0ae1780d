#pragma once

// TintedIcon: an icon of the icon theme drawn in one colour at an exact pixel size, for pages
// that colour their icons from a palette (a symbolic icon takes the colour; a full-colour one
// is shown as it is). A name the theme does not have shows its "image-missing" icon. It is always
// drawn in its colour: a disabled ancestor does not dim it (a card drawn turned is disabled while
// it turns, and keeps its look). An SVG icon is rendered once per file and pixel size and kept
// in the user's cache (a symbolic one as its coverage, for every colour), so a later start
// draws it without starting the SVG renderer, and a new colour renders nothing.
//
//   auto* icon = Gtk::make_managed<ui::TintedIcon>("starred-symbolic", 27, palette.accent);

#include <diro/ui/color.h>
#include <diro/ui/material_icon.h>

#include <gtkmm/image.h>

#include <memory>
#include <string>

namespace diro::ui {

struct IconRaster;

// The icon theme's name for a Material glyph: its symbolic icon when the theme has one, else the
// glyph's own name when it has that, else the freedesktop icon of a like meaning when the theme
// has it (a menu book is a dictionary, a terminal a terminal), else a generic application icon.
std::string iconNameOf(const DiroMaterialIcon& icon);

class TintedIcon : public Gtk::Image {
 public:
  TintedIcon(std::string name, int pixelSize, Argb colour);
  ~TintedIcon() override;

  const std::string& iconName() const { return name_; }
  int pixelSize() const { return pixelSize_; }
  Argb colour() const { return colour_; }
  void setColour(Argb colour);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  friend class TintedIconHold;
  void load();
  void setRaster(const IconRaster& raster);
  std::string name_;
  int pixelSize_;
  Argb colour_;
  bool held_ = false;
  // The rendering of an SVG icon, kept to draw it in a new colour.
  std::unique_ptr<const IconRaster> raster_;
};

// While a hold exists, icons made wait to load until the last hold ends, and then load (those
// still alive) in the order they were made. The application holds them from its start until the
// loop is idle after its first frame: the icon theme's first lookup and the start of the SVG
// renderer would otherwise be a tenth of the work before that frame. Main thread only.
class TintedIconHold {
 public:
  TintedIconHold();
  ~TintedIconHold();
  TintedIconHold(const TintedIconHold&) = delete;
  TintedIconHold& operator=(const TintedIconHold&) = delete;

  // Whether icons made now wait.
  static bool active();
};

}  // namespace diro::ui
