#pragma once

// The touch surface around a Vozozev board ("vozozev-playfield"): it takes every touch and
// click on the board for itself. A tap rotates; a drag that ends moving sideways at 120 px/s or
// more moves one column; one that ends moving down drops above 900 px/s and moves one row
// above 120 px/s, and moving up above 120 px/s rotates. Assistive technology reads it as a
// live region naming the falling piece's place.

#include <diro/games/pages/drag_velocity.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/eventbox.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace diro::games {

enum class VozozevAction { none, left, right, down, rotate, drop };

// What a drag that ends at `velocity` (px/s; right and down positive) does.
VozozevAction vozozevHorizontalFling(double velocity);
VozozevAction vozozevVerticalFling(double velocity);

class VozozevPlayfield : public Gtk::EventBox {
 public:
  explicit VozozevPlayfield(std::function<void(VozozevAction)> act);
  ~VozozevPlayfield() override;

  // The live region's text for the falling piece (0-based; none when nothing falls).
  void describePiece(std::optional<std::pair<int, int>> rowAndColumn);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_event(GdkEvent* event) override;

 private:
  void follow(const ui::PointerEvent& event);
  void finish();

  std::function<void(VozozevAction)> act_;
  std::optional<ui::PointerId> pointer_;
  DragVelocity drag_;
  platform::Subscription pointers_;
};

}  // namespace diro::games
