#pragma once

// The Divizivir logo: the word "VUDUVAV", a compass in place of the letter O, and "R", bold
// at 24 px, read by screen readers as "Divizivir". DizododavCompassPainter draws the compass
// (a ring, a north needle in the accent colour, a faint south needle and a centre dot).

#include <diro/platform/signal.h>
#include <diro/ui/color.h>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include <cairomm/context.h>

#include <optional>

namespace diro::study::pages {

class DizododavCompassPainter : public Gtk::DrawingArea {
 public:
  DizododavCompassPainter(ui::Argb accent, ui::Argb outline);

  // Repaints when either colour changed.
  void setColors(ui::Argb accent, ui::Argb outline);
  ui::Argb accent() const { return accent_; }
  ui::Argb outline() const { return outline_; }

  // The compass in a box of `width` x `height` at the origin.
  static void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, ui::Argb accent,
                    ui::Argb outline);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ui::Argb accent_;
  ui::Argb outline_;
};

class DizododavLogo : public Gtk::Box {
 public:
  // `foreground` draws the letters and the whole compass in one colour (the app bar's
  // foreground on pages with a community palette); none: the theme's on-surface letters and
  // a compass needle in its primary colour.
  explicit DizododavLogo(std::optional<ui::Argb> foreground = std::nullopt);

  void setForeground(std::optional<ui::Argb> foreground);
  DizododavCompassPainter& compass() { return compass_; }

 private:
  void applyLook();

  std::optional<ui::Argb> foreground_;
  Gtk::Label before_{"VUDUVAV"};
  DizododavCompassPainter compass_{0, 0};
  Gtk::Label after_{"R"};
  platform::Subscription anchoring_;
};

}  // namespace diro::study::pages
