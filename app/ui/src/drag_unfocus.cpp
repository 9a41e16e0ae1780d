/*
 * Takes the focus away from a text field once a finger has dragged far enough across the given
 * area.
 */
#include <diro/ui/drag_unfocus.h>

#include <diro/ui/focus.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/settings.h>

#include <cmath>
#include <memory>

namespace diro::ui {

platform::Subscription unfocusOnDrag(Gtk::Widget& area) {
  area.add_events(Gdk::TOUCH_MASK);
  struct Finger {
    bool down = false;
    double x = 0, y = 0;
  };
  auto finger = std::make_shared<Finger>();
  return listenToPointers(area, [&area, finger](const PointerEvent& event) {
    // Mouse events are ignored, so selecting text with a mouse keeps the focus.
    if (!event.touch) return;
    switch (event.kind) {
      case PointerKind::down:
        *finger = {true, event.x, event.y};
        return;
      case PointerKind::move: {
        const int threshold = Gtk::Settings::get_default()->property_gtk_dnd_drag_threshold();
        // The straight distance from the press counts: with a threshold of 8, a move of (5, 5) is
        // about 7.1 and is ignored, while (6, 6) is about 8.5 and counts.
        if (!finger->down || std::hypot(event.x - finger->x, event.y - finger->y) < threshold) return;
        // One unfocus per touch; later moves do nothing until the next press.
        finger->down = false;
        if (FocusManager* focus = FocusManager::maybeOf(area)) focus->unfocus();
        return;
      }
      default:
        finger->down = false;
    }
  });
}

}  // namespace diro::ui
