#pragma once

// KeyboardHandlers: the key presses of one window, offered to its handlers in the order they
// were registered, before the focused widget sees them. A handler returns true when it
// consumed the key: the handlers after it and the window's own handling do not see it.
//
//   platform::Subscription keys_ = KeyboardHandlers::addFor(*this, [this](const GdkEventKey& key) {
//     return key.keyval == GDK_KEY_Back && goBack();
//   });

#include <diro/platform/listener_list.h>
#include <diro/platform/signal.h>

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <functional>

namespace diro::ui {

namespace detail {
struct KeyDispatch;
}

class KeyboardHandlers {
 public:
  using Handler = std::function<bool(const GdkEventKey& event)>;

  // The registry of `window`, made at the first call; it lives as long as the window.
  static KeyboardHandlers& of(Gtk::Window& window);

  // Registers `handler` after those already there, until the subscription ends. A handler
  // that throws is reported and counts as not having consumed the key.
  platform::Subscription add(Handler handler);

  // Registers `handler` with the window `widget` is in, now and each time it comes into a
  // window (see onAnchored), until the subscription ends or the widget goes.
  static platform::Subscription addFor(Gtk::Widget& widget, Handler handler);

  // Offers `event` to the handlers in order; returns whether one consumed it.
  bool dispatch(const GdkEventKey& event);

  KeyboardHandlers(const KeyboardHandlers&) = delete;
  KeyboardHandlers& operator=(const KeyboardHandlers&) = delete;

 private:
  KeyboardHandlers() = default;

  platform::Signal<detail::KeyDispatch*> handlers_;
};

}  // namespace diro::ui
