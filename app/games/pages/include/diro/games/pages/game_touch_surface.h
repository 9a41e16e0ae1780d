#pragma once

// The touch surface around a game board (the Vozozev field, the Caterpillar garden): it takes
// every touch and click in its box for itself, so a scrolling page around it neither pans nor
// sees them, follows one primary pointer from its press to its release, and tells the board
// when it went down and how it moved (DragVelocity) when it was lifted.

#include <diro/games/pages/drag_velocity.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>

#include <optional>

namespace diro::games {

// Claims every touch that begins on `widget`, so that a scrolled view around it never turns the
// touch into a pan of its own. Keep the gesture as long as the widget.
Glib::RefPtr<Gtk::GestureDrag> keepTouches(Gtk::Widget& widget);

class GameTouchSurface : public Gtk::EventBox {
 public:
  GameTouchSurface();
  ~GameTouchSurface() override;

 protected:
  // The followed pointer went down.
  virtual void pressed() {}
  // It was lifted; `drag` holds its way from the press.
  virtual void released(const DragVelocity& drag) = 0;

  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_event(GdkEvent* event) override;

 private:
  void follow(const ui::PointerEvent& event);

  std::optional<ui::PointerId> pointer_;
  DragVelocity drag_;
  platform::Subscription pointers_;
  Glib::RefPtr<Gtk::GestureDrag> touches_;
};

}  // namespace diro::games
