#pragma once

// Containers that paint behind (or over) their one child: ColoredBox fills with one colour,
// DecoratedBox paints a rounded, optionally bordered decoration. Their painting can be hidden
// while the child stays where it is, so a frame that shows the page on a card of its own can
// let the card show through the page's background without rebuilding the page.

#include <diro/ui/color.h>
#include <diro/ui/theme_data.h>

#include <gtkmm/eventbox.h>

#include <optional>

namespace diro::ui {

struct BoxDecoration {
  std::optional<Argb> color;
  double borderRadius = 0;
  std::optional<Argb> borderColor;
  double borderWidth = 1;
  // Bevelled corners (a theme's cut cards) are drawn here; GTK's style sheets cannot cut them.
  CornerForm corners = CornerForm::rounded;
  bool operator==(const BoxDecoration&) const = default;

  // The decoration of a card of `card`'s colour and shape.
  static BoxDecoration ofCard(const CardTheme& card);
};

enum class DecorationPosition { background, foreground };

class DecoratedBox : public Gtk::EventBox {
 public:
  explicit DecoratedBox(BoxDecoration decoration,
                        DecorationPosition position = DecorationPosition::background);

  const BoxDecoration& decoration() const { return decoration_; }
  DecorationPosition position() const { return position_; }
  void setDecoration(BoxDecoration decoration);

  // While hidden the box paints nothing of its own; the child is drawn as always.
  void setDecorationHidden(bool hidden);
  bool decorationHidden() const { return hidden_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void paintDecoration(const Cairo::RefPtr<Cairo::Context>& cr) const;

  BoxDecoration decoration_;
  DecorationPosition position_;
  bool hidden_ = false;
};

// A plain coloured box: a decoration that is only a colour.
class ColoredBox : public DecoratedBox {
 public:
  explicit ColoredBox(Argb color) : DecoratedBox(BoxDecoration{.color = color}) {}
  Argb color() const { return *decoration().color; }
  void setColor(Argb color) { setDecoration(BoxDecoration{.color = color}); }
};

}  // namespace diro::ui
