/*
 * Translates GTK's state flags into the layer's own set of widget states, several of which can
 * hold at once.
 */
#include <diro/ui/widget_state.h>

namespace diro::ui {

WidgetStates WidgetStates::fromGtk(Gtk::StateFlags flags) {
  WidgetStates states;
  if (flags & Gtk::STATE_FLAG_PRELIGHT) states = states.with(WidgetState::hovered);
  if (flags & (Gtk::STATE_FLAG_FOCUSED)) states = states.with(WidgetState::focused);
  if (flags & Gtk::STATE_FLAG_ACTIVE) states = states.with(WidgetState::pressed);
  // Checked and selected both become selected; a widget with both flags gains nothing more.
  if (flags & (Gtk::STATE_FLAG_CHECKED | Gtk::STATE_FLAG_SELECTED)) states = states.with(WidgetState::selected);
  if (flags & Gtk::STATE_FLAG_INSENSITIVE) states = states.with(WidgetState::disabled);
  return states;
}

}  // namespace diro::ui
