/*
 * Gives each window one handler list, made at first request, that is offered key presses ahead of
 * the focused widget. The signal callback emits a dispatch record to the subscribers and reports
 * whether one consumed the key. addFor instead ties a handler to a widget, joining the list of
 * whichever window it is anchored in.
 */
#include <diro/ui/keyboard_handlers.h>

#include <diro/ui/anchoring.h>

#include "widget_data.h"

#include <memory>

namespace diro::ui {

namespace detail {

struct KeyDispatch {
  const GdkEventKey& event;
  bool consumed = false;
};

}  // namespace detail

namespace {

gboolean keyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  // TRUE ends the signal's emission, so a consumed key goes no further.
  return static_cast<KeyboardHandlers*>(data)->dispatch(*event) ? TRUE : FALSE;
}

}  // namespace

KeyboardHandlers& KeyboardHandlers::of(Gtk::Window& window) {
  static const GQuark key = g_quark_from_static_string("diro-ui-keyboard-handlers");
  return detail::widgetData<KeyboardHandlers>(window, key, [&window] {
    auto* made = new KeyboardHandlers;
    window.add_events(Gdk::KEY_PRESS_MASK);
    // Before the window's own handler, which hands the key to the focused widget.
    g_signal_connect(window.gobj(), "key-press-event", G_CALLBACK(keyPressed), made);
    return made;
  });
}

platform::Subscription KeyboardHandlers::add(Handler handler) {
  return handlers_.subscribe([handler = std::move(handler)](detail::KeyDispatch* const& dispatch) {
    // The emission is not cut short; this check keeps the remaining handlers from seeing a
    // consumed key.
    if (dispatch->consumed) return;
    dispatch->consumed = handler(dispatch->event);
  });
}

bool KeyboardHandlers::dispatch(const GdkEventKey& event) {
  detail::KeyDispatch current{event};
  handlers_.emit(&current);
  return current.consumed;
}

platform::Subscription KeyboardHandlers::addFor(Gtk::Widget& widget, Handler handler) {
  struct Following {
    platform::Subscription inWindow;
    // Declared last and so destroyed first, as its callbacks use inWindow.
    platform::Subscription anchoring;
  };
  auto following = std::make_shared<Following>();
  // Raw, because callbacks that held the shared pointer would be stored inside its own object and
  // keep it alive forever.
  Following* held = following.get();
  // The state owns the hook, so the hook may point at it.
  following->anchoring = onAnchored(
      widget,
      [held, handler](Gtk::Window& window) {
        held->inWindow = KeyboardHandlers::of(window).add(handler);
      },
      [held] { held->inWindow.cancel(); });
  return detail::keepWhileWidgetLives(widget, std::move(following));
}

}  // namespace diro::ui
