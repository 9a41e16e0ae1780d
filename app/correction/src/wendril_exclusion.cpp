#include <diro/correction/wendril_exclusion.h>

namespace diro::correction {

DiroWendrilExclusion::DiroWendrilExclusion(Gtk::Widget& child, bool excluding) : excluding_(excluding) {
  // Its own input window covers the whole area, so a press inside it is this surface's even
  // where its child leaves a gap.
  set_visible_window(false);
  set_above_child(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK | Gdk::SCROLL_MASK |
             Gdk::SMOOTH_SCROLL_MASK);
  add(child);
}

// What the child did not take ends here instead of travelling on to the surfaces around it.
bool DiroWendrilExclusion::on_button_press_event(GdkEventButton* event) {
  return Gtk::EventBox::on_button_press_event(event) || excluding_;
}

bool DiroWendrilExclusion::on_button_release_event(GdkEventButton* event) {
  return Gtk::EventBox::on_button_release_event(event) || excluding_;
}

bool DiroWendrilExclusion::on_event(GdkEvent* event) {
  if (Gtk::EventBox::on_event(event)) return true;
  switch (event->type) {
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return excluding_;
    default:
      return false;
  }
}

bool DiroWendrilExclusion::on_scroll_event(GdkEventScroll* event) {
  return Gtk::EventBox::on_scroll_event(event) || excluding_;
}

}  // namespace diro::correction
