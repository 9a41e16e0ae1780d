#pragma once

// GradientText: a label whose text is filled with a horizontal gradient across its width (a
// headline in gold running to white), and which can be drawn scaled about its centre and moved
// up or down, as an entrance grows and lifts it, without laying anything out again. It wraps,
// aligns and sizes itself as a label does, and screen readers and the readable-text check read
// it as one. The label's own colour only shapes the glyphs: give it an opaque one (the theme's
// text colours are).
//
//   ui::GradientText words({0xFFFFF1A8, 0xFFFFD700, 0xFFFFFFFF});
//   words.set_text("Your offering has been accepted on your mountain.");
//   words.setPaintTransform(0.84 + 0.16 * t, (1 - t) * 0.3 * words.get_allocated_height());

#include <diro/ui/color.h>

#include <gtkmm/label.h>

#include <vector>

namespace diro::ui {

class GradientText : public Gtk::Label {
 public:
  // Spread evenly from the left edge to the right; none: the label's own colour.
  explicit GradientText(std::vector<Argb> colours = {});

  void setColours(std::vector<Argb> colours);
  const std::vector<Argb>& colours() const { return colours_; }

  // Drawn at `scale` about the middle of the label and `offsetY` pixels lower (negative:
  // higher); its size and place in the layout stay as they are.
  void setPaintTransform(double scale, double offsetY);
  double paintScale() const { return scale_; }
  double paintOffsetY() const { return offsetY_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::vector<Argb> colours_;
  double scale_ = 1;
  double offsetY_ = 0;
};

}  // namespace diro::ui
