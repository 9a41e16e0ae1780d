#pragma once

// The touch surface around a Vozozev board ("vozozev-playfield"): it takes every touch and
// click on the board for itself. A tap rotates; a drag that ends moving sideways at 120 px/s or
// more moves one column; one that ends moving down drops above 900 px/s and moves one row
// above 120 px/s, and moving up above 120 px/s rotates. Assistive technology reads it as a
// live region naming the falling piece's place.

#include <diro/games/pages/game_touch_surface.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace diro::games {

enum class VozozevAction { none, left, right, down, rotate, drop };

// What a drag that ends at `velocity` (px/s; right and down positive) does.
VozozevAction vozozevHorizontalFling(double velocity);
VozozevAction vozozevVerticalFling(double velocity);

class VozozevPlayfield : public GameTouchSurface {
 public:
  explicit VozozevPlayfield(std::function<void(VozozevAction)> act);

  // The live region's text for the falling piece (0-based; none when nothing falls).
  void describePiece(std::optional<std::pair<int, int>> rowAndColumn);

 protected:
  void released(const DragVelocity& drag) override;

 private:
  std::function<void(VozozevAction)> act_;
};

}  // namespace diro::games
