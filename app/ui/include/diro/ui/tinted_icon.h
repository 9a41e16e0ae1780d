#pragma once

// TintedIcon: an icon of the icon theme drawn in one colour at an exact pixel size, for pages
// that colour their icons from a palette (a symbolic icon takes the colour; a full-colour one
// is shown as it is). A name the theme does not have shows its "image-missing" icon. It is always
// drawn in its colour: a disabled ancestor does not dim it (a card drawn turned is disabled while
// it turns, and keeps its look). An SVG icon is rendered once per file and pixel size and kept
// in the user's cache (a symbolic one as its coverage, for every colour), so a later start
// draws it without starting the SVG renderer, and a new colour renders nothing.
//
// Made with `styleColour` instead of a colour, the icon takes the colour its style gives for the
// widget's state (a button's hover, an insensitive widget's colour), tinted again whenever that
// changes, and is drawn by GTK as the image of its icon name is (a full-colour icon dimmed by the
// theme's icon effect when insensitive, a symbolic one in its insensitive colour only). An icon
// with parts of a colour of their own is then loaded as an image's icon name is.
//
//   auto* icon = Gtk::make_managed<ui::TintedIcon>("starred-symbolic", 27, palette.accent);
//   auto* back = Gtk::make_managed<ui::TintedIcon>("go-previous-symbolic", 23, ui::styleColour);

#include <diro/ui/color.h>
#include <diro/ui/kept_picture.h>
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

// The tag of an icon drawn in the colour of its style.
struct StyleColour {
  explicit constexpr StyleColour() = default;
};
inline constexpr StyleColour styleColour{};

class TintedIcon : public Gtk::Image {
 public:
  TintedIcon(std::string name, int pixelSize, Argb colour);
  TintedIcon(std::string name, int pixelSize, StyleColour);
  ~TintedIcon() override;

  const std::string& iconName() const { return name_; }
  int pixelSize() const { return pixelSize_; }
  // The colour it is drawn in (for an icon of its style's colour, the one its style gives now).
  Argb colour() const { return colour_; }
  // Ignored by an icon of its style's colour.
  void setColour(Argb colour);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_unrealize() override;

 private:
  friend class TintedIconHold;
  void start();
  void load();
  void setRaster(const IconRaster& raster);
  void tint(Argb colour);
  Argb styleColourNow();
  std::string name_;
  int pixelSize_;
  Argb colour_;
  bool followsStyle_ = false;
  bool held_ = false;
  // The rendering of an SVG icon, kept to draw it in a new colour.
  std::unique_ptr<const IconRaster> raster_;
  // The image it holds, painted at every repaint.
  KeptPicture picture_;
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
