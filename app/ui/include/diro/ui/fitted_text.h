#pragma once

// FittedText: a one-line label that is scaled down as a whole, never up, until it fits the
// width and height it is given, instead of being cut or wrapped (a calculator's entry). It asks
// for the room the text takes at full size but can be made smaller; the scaled text is placed by
// its alignment. Being a label, screen readers and the screen tests' checks read it as one.
//
//   ui::FittedText entry_{{.pixelSize = 52, .weight = 600, .xalign = 1}};
//   entry_.setText("12345");
//   entry_.setColor(ink);

#include <diro/ui/color.h>

#include <gtkmm/label.h>

#include <string>

namespace diro::ui {

class FittedText : public Gtk::Label {
 public:
  struct Style {
    double pixelSize = 14;
    int weight = 400;     // 100..900
    double xalign = 0;    // 0 start, 1 end
    double yalign = 0.5;  // 0 top, 1 bottom
  };

  explicit FittedText(Style style);

  std::string text() const { return get_text(); }
  void setText(const std::string& text);
  void setColor(Argb color);
  Argb color() const { return color_; }

  // How far the text is scaled down now (1: full size).
  double scale() const;
  // The text's size at full scale, in logical pixels.
  double fullWidth() const;
  double fullHeight() const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void applyAttributes();

  Style style_;
  Argb color_ = kBlack;
};

}  // namespace diro::ui
