#pragma once

// BibleSceneArt: the small painted banner above every encounter of the Raruro Zovid. It is
// drawn from the scene's art key, not read from a file: a sky, a sun, stars and a rolling
// ground, and one of a handful of motifs (garden; flood and ark, with a rainbow for
// "rainbow"; light; palace and village); any other key keeps the landscape alone.
//
// The banner takes the whole width it is given and 156 pixels of height, clipped to corners of
// radius 22, and is announced as an image "Illustration of <key>". Its picture is painted once
// per key and size and kept: a page that rebuilds around it with the same key (a busy bar, a
// new journey on the same scene) does not paint it again.

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::bible {

class BibleSceneArt : public Gtk::DrawingArea {
 public:
  static constexpr int kHeight = 156;
  static constexpr double kCornerRadius = 22;

  explicit BibleSceneArt(std::string art);
  ~BibleSceneArt() override;

  const std::string& art() const { return art_; }
  // Shows the banner of `art`; the key it already shows changes nothing.
  void setArt(std::string art);
  // How often the picture was painted anew (not how often it was put on screen).
  int paints() const { return paints_; }

  // Paints the banner of `art` into the box (0, 0, width, height) of `cr`, unclipped.
  static void paint(const Cairo::RefPtr<Cairo::Context>& cr, std::string_view art, double width, double height);
  // The ground's closed outline in a box of that size, in drawing order.
  static std::vector<std::pair<double, double>> groundOutline(double width, double height);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  void announce();

  std::string art_;
  // The picture of the key it was painted for, at the size it was painted at.
  Cairo::RefPtr<Cairo::ImageSurface> picture_;
  std::string pictureArt_;
  int paints_ = 0;
};

}  // namespace diro::bible
