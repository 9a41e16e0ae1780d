#pragma once

// The on-screen keyboard as a window meets it. On a phone the keyboard either shrinks the
// window (the compositor gives the window less height) or covers the bottom of it (the bottom
// view inset of ui::MediaQuery grows). KeyboardInset follows the first: how much shorter the
// window is than its full height at its present width (a change of width, a rotation, starts
// over). MediaQuery reports both as `keyboardOpen()`.
//
// keepFocusedFieldInView(window) scrolls the focused field back into view when the keyboard
// takes room: the field's nearest scrolling ancestors scroll it up until it is shown whole
// above the bottom inset. Every kit field's window does this (the first field that comes into
// a window sets it up); pages whose fields are plain GTK entries call it themselves.

#include <diro/platform/change_notifier.h>

#include <gtkmm/window.h>

namespace diro::ui {

class KeyboardInset : public platform::ChangeNotifier {
 public:
  // The one of `window`, made at the first call; it lives as long as the window.
  static KeyboardInset& of(Gtk::Window& window);

  // How much shorter the window is now than its full height at this width.
  int shrink() const { return shrink_; }

  explicit KeyboardInset(Gtk::Window& window);

 private:
  void allocated(int width, int height);

  int width_ = -1;
  int fullHeight_ = 0;
  int shrink_ = 0;
};

void keepFocusedFieldInView(Gtk::Window& window);

// Scrolls the scrolling ancestors of `widget` so that it is shown whole above the window's
// bottom inset (as far as they can scroll); true when it is. Inside a widget given room by
// keepRoomAboveKeyboard, that widget is what is shown, with its room below it.
bool scrollIntoViewAboveInset(Gtk::Widget& widget);

// When the focus inside `widget` (a field with its label and helper lines, say) is scrolled
// into view above the keyboard, `widget` is shown whole with `room` pixels free below it.
void keepRoomAboveKeyboard(Gtk::Widget& widget, int room);

}  // namespace diro::ui
