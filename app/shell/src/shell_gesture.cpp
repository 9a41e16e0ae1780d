/*
 * Keeps enclosing shell gestures from using a pointer that goes down on an exclusion area. A press
 * or touch start seen while events are captured is turned into a pointer id, and each enclosing
 * gesture host is told to release that id.
 */
#include <diro/shell/shell_gesture.h>

#include <diro/ui/widget_tree.h>

#include "captured_events.h"

namespace diro::shell {

PointerId pointerIdOf(const GdkEvent* event) {
  // A touch has its own sequence, so two fingers get different ids; a mouse press has none and is
  // known by its device.
  if (GdkEventSequence* sequence = gdk_event_get_event_sequence(event)) {
    return reinterpret_cast<PointerId>(sequence);
  }
  return reinterpret_cast<PointerId>(gdk_event_get_device(event));
}

DiroShellGestureHost::DiroShellGestureHost(Gtk::Widget& around,
                                           std::function<void(PointerId)> releasePointer)
    : around_(around), releasePointer_(std::move(releasePointer)),
      attachment_(ui::Scope<DiroShellGestureHost>::attach(around, *this)) {}

DiroShellGestureExclusion::DiroShellGestureExclusion() {
  set_visible_window(false);
  set_name("diro-shell-gesture-exclusion");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::TOUCH_MASK);
  detail::listenToCapturedEvents(*this, [this](GdkEvent* event) { captured(nullptr, event, this); });
}

gboolean DiroShellGestureExclusion::captured(GtkWidget*, GdkEvent* event, gpointer self) {
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_TOUCH_BEGIN) return FALSE;
  auto* exclusion = static_cast<DiroShellGestureExclusion*>(self);
  const PointerId pointer = pointerIdOf(event);
  // Every enclosing host, not only the nearest one.
  for (DiroShellGestureHost* host = DiroShellGestureHost::maybeOf(*exclusion); host;) {
    host->releasePointer(pointer);
    // Searching from the host's parent moves the walk outward past the host just told.
    Gtk::Widget* above = ui::parentOf(host->widget());
    host = above ? DiroShellGestureHost::maybeOf(*above) : nullptr;
  }
  // FALSE lets the press go on to the widget beneath.
  return FALSE;
}

}  // namespace diro::shell
