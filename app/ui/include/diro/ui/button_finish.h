#pragma once

// ButtonFinish: the state-dependent look of a button (background, overlay wash, side, shape),
// and FinishedButton, a button that paints its finish with cairo. GTK's style sheets cannot cut
// corners, so a finish is drawn here rather than written as CSS; the button's label and icon
// still take their fonts and colours from the theme.

#include <diro/ui/theme_data.h>
#include <diro/ui/widget_state.h>

#include <gtkmm/button.h>

#include <optional>

namespace diro::ui {

struct ButtonFinish {
  StateValue<Argb> background;
  StateValue<Argb> overlay;
  StateValue<std::optional<BorderSide>> side;
  ShapeBorder shape;

  bool operator==(const ButtonFinish&) const = default;
};

class FinishedButton : public Gtk::Button {
 public:
  explicit FinishedButton(ButtonFinish finish);

  const ButtonFinish& finish() const { return finish_; }
  void setFinish(ButtonFinish finish);

  // The states the finish is resolved for now (focus counts only while the window shows it).
  WidgetStates states() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ButtonFinish finish_;
};

}  // namespace diro::ui
