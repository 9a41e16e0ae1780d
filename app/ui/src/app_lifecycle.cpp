/*
 * Derives an application state from the window that holds a widget and passes it to listeners. The
 * window handler follows the widget: it is connected on entering a window and cut on leaving.
 */
#include <diro/ui/app_lifecycle.h>

#include <diro/ui/anchoring.h>

#include <gtkmm/window.h>

namespace diro::ui {

AppLifecycle::AppLifecycle(Gtk::Widget& widget) {
  anchoring_ = onAnchored(
      widget,
      [this](Gtk::Window& window) {
        // Drops the handler on an earlier window before connecting to this one.
        windowState_.disconnect();
        window.add_events(Gdk::STRUCTURE_MASK | Gdk::FOCUS_CHANGE_MASK);
        windowState_ = window.signal_window_state_event().connect(
            [this](GdkEventWindowState* event) {
              report(fromWindowState(event->new_window_state));
              return false;
            },
            false);
      },
      [this] { windowState_.disconnect(); });
}

AppLifecycle::~AppLifecycle() {
  // Both callbacks capture this object, so they are cut before its members go.
  anchoring_.cancel();
  windowState_.disconnect();
}

platform::Subscription AppLifecycle::listen(std::function<void(AppLifecycleState)> listener) {
  return changes_.subscribe(
      [listener = std::move(listener)](const AppLifecycleState& state) { listener(state); });
}

AppLifecycleState AppLifecycle::fromWindowState(GdkWindowState windowState) {
  // Tested before focus, so a window that is both iconified and focused counts as paused.
  if (windowState & (GDK_WINDOW_STATE_WITHDRAWN | GDK_WINDOW_STATE_ICONIFIED)) {
    return AppLifecycleState::paused;
  }
  if (windowState & GDK_WINDOW_STATE_FOCUSED) return AppLifecycleState::resumed;
  return AppLifecycleState::inactive;
}

void AppLifecycle::report(AppLifecycleState state) {
  state_ = state;
  changes_.emit(state);
}

}  // namespace diro::ui
