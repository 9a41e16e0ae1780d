/*
 * Turns the pointer events over a board into a pressed call and, when that pointer goes up, a
 * released call carrying the drag's samples. The pointer listener feeds follow, while the touch
 * gesture claims the sequence so that a scrolling parent does not take it. The GTK handlers return
 * true to keep the same events from travelling on to the widgets around.
 */
#include <diro/games/pages/game_touch_surface.h>

namespace diro::games {

Glib::RefPtr<Gtk::GestureDrag> keepTouches(Gtk::Widget& widget) {
  Glib::RefPtr<Gtk::GestureDrag> claim = Gtk::GestureDrag::create(widget);
  claim->set_touch_only(true);
  claim->set_propagation_phase(Gtk::PHASE_BUBBLE);
  // The gesture is captured as a plain pointer, since a counted reference inside its own signal
  // would keep it alive for ever.
  claim->signal_drag_begin().connect([gesture = claim.operator->()](double, double) {
    gesture->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  });
  return claim;
}

GameTouchSurface::GameTouchSurface() {
  set_visible_window(true);
  // Its window lies over the board's picture, which only paints.
  set_above_child(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK | Gdk::TOUCH_MASK);
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { follow(event); });
  touches_ = keepTouches(*this);
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_PANEL);
}

GameTouchSurface::~GameTouchSurface() = default;

bool GameTouchSurface::on_button_press_event(GdkEventButton*) { return true; }
bool GameTouchSurface::on_button_release_event(GdkEventButton*) { return true; }
bool GameTouchSurface::on_event(GdkEvent* event) {
  switch (event->type) {
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: return true;
    default: return Gtk::EventBox::on_event(event);
  }
}

void GameTouchSurface::follow(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down:
      // One pointer steers at a time: a second finger is ignored until the first goes up or is
      // cancelled.
      if (pointer_ || (event.buttons & ui::kPrimaryButton) == 0) return;
      pointer_ = event.pointer;
      drag_.begin(event.x, event.y, event.time);
      pressed();
      break;
    case ui::PointerKind::move:
      if (pointer_ == event.pointer) drag_.add(event.x, event.y, event.time);
      break;
    case ui::PointerKind::up: {
      if (pointer_ != event.pointer) return;
      pointer_.reset();
      drag_.add(event.x, event.y, event.time);
      // released gets a copy, so the surface is already idle and ready for a new press when the
      // handler runs.
      const DragVelocity drag = drag_;
      drag_.clear();
      released(drag);
      break;
    }
    // A cancelled drag is dropped without a released call.
    case ui::PointerKind::cancel:
      if (pointer_ == event.pointer) {
        pointer_.reset();
        drag_.clear();
      }
      break;
    default: break;
  }
}

}  // namespace diro::games
