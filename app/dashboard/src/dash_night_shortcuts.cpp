#include <diro/dashboard/dash_night_shortcuts.h>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace diro::dashboard {

DiroDashNightShortcuts::DiroDashNightShortcuts(Gtk::Widget& target,
                                               std::function<void(bool)> onNight)
    : onNight_(std::move(onNight)) {
  target.add_events(Gdk::KEY_PRESS_MASK);
  connection_ = target.signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        // Plain keys only: F9 or F10 with Shift, Control, Alt or Super held is another key.
        if (event->state & gtk_accelerator_get_default_mod_mask()) return false;
        return handleKey(event->keyval);
      },
      false);
}

DiroDashNightShortcuts::~DiroDashNightShortcuts() { connection_.disconnect(); }

bool DiroDashNightShortcuts::handleKey(unsigned keyval) {
  if (keyval != GDK_KEY_F9 && keyval != GDK_KEY_F10) return false;
  if (onNight_) onNight_(keyval == GDK_KEY_F10);
  return true;
}

}  // namespace diro::dashboard
