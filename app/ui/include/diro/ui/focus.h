#pragma once

// FocusManager: the primary focus of one window and its changes, as a notifier, and the
// window's focus rules in one place:
//   - a dialog, sheet or route that takes the focus hands it back when it closes: when the
//     focused widget goes away (destroyed, hidden, on a page now covered), the focus returns
//     to the latest widget that had it and can be seen again (not one under a modal barrier);
//   - a tap outside a field made with `unfocusOnTapOutside` removes its focus (one pointer
//     listener per window, not one per field);
//   - a tap on a control (a button, a switch) leaves the focus where it is, as on a touch
//     screen: the field being written in keeps it; the keyboard (Tab) still moves the focus
//     onto controls;
//   - unfocus() removes the focus on purpose, and nothing hands it back.
//
//   FocusManager& focus = FocusManager::of(window);
//   platform::Subscription s = focus.listen([&] { keyboardShown = focus.focusedField(); });
//
// Fields with `autofocus` ask for the focus when they are first shown (see editable_text.h).

#include <diro/platform/change_notifier.h>

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <memory>

namespace diro::ui {

class EditableText;

class FocusManager : public platform::ChangeNotifier {
 public:
  // The manager of `window`, made at the first call; it lives as long as the window.
  static FocusManager& of(Gtk::Window& window);
  // The manager of the window `widget` is in, or null outside a window.
  static FocusManager* maybeOf(const Gtk::Widget& widget);

  // The widget that has the window's focus, or null.
  Gtk::Widget* primaryFocus() const;
  // The field around the primary focus, or null.
  EditableText* focusedField() const;

  // Removes the focus; it is not handed back.
  void unfocus();

  struct State;
  explicit FocusManager(Gtk::Window& window);
  ~FocusManager() override;

 private:
  void restoreFocus();

  std::unique_ptr<State> state_;
};

// Moves the focus into `region`: to its first widget that takes the focus, else to the region
// itself. Overlay hosts call it for every modal entry they show, so that keys no longer reach
// what the barrier covers.
void takeFocusInto(Gtk::Widget& region);

// Moves the focus to the first control of `region` in Tab order that is not a writing field
// (a field would open the on-screen keyboard at once), so that a page that opens takes the
// keyboard and Tab goes on through its controls. A region that has the focus already (a field
// that asked for it) keeps it; what a modal barrier covers takes nothing; a region of writing
// fields alone is left as it is. The navigator calls it for every page it pushes.
void focusFirstControlIn(Gtk::Widget& region);

}  // namespace diro::ui
