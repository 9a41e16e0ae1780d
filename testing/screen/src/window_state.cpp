/*
 * Feeds GTK a made-up window-state event through its main dispatcher, without asking the window
 * manager.
 */
#include <diro/testing/window_state.h>

#include <diro/testing/screen.h>

namespace diro::testing {

void reportWindowState(Gtk::Window& window, int state) {
  if (!window.get_window()) {
    throw ScreenTestFailure("A window that is not realised reports no state.");
  }
  GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
  // gdk_event_free drops a reference to this window, so the event needs its own.
  event->window_state.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->window_state.send_event = TRUE;
  // The same bits in both masks report states switched on, never off.
  event->window_state.changed_mask = static_cast<GdkWindowState>(state);
  event->window_state.new_window_state = static_cast<GdkWindowState>(state);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

}  // namespace diro::testing
