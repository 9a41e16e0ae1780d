/*
 * Turns drags on the board into game actions. A released drag is judged by its longer axis, the
 * speed along that axis picks the action, and the result goes to the callback given at
 * construction. A touch released without panning rotates the piece.
 */
#include <diro/games/pages/vozozev_playfield.h>

#include <diro/games/pages/game_controls.h>
#include <diro/ui/keys.h>

#include <cmath>

namespace diro::games {
namespace {

constexpr double kMinFling = 120;
constexpr double kDropFling = 900;

}  // namespace

VozozevAction vozozevHorizontalFling(double velocity) {
  if (std::abs(velocity) < kMinFling) return VozozevAction::none;
  return velocity >= 0 ? VozozevAction::right : VozozevAction::left;
}

// The faster threshold is tested first: 1000 drops, 500 moves down, -500 rotates, and 100 either
// way does nothing.
VozozevAction vozozevVerticalFling(double velocity) {
  if (velocity > kDropFling) return VozozevAction::drop;
  if (velocity > kMinFling) return VozozevAction::down;
  if (velocity < -kMinFling) return VozozevAction::rotate;
  return VozozevAction::none;
}

VozozevPlayfield::VozozevPlayfield(std::function<void(VozozevAction)> act) : act_(std::move(act)) {
  ui::setKey(*this, "vozozev-playfield");
}

// Positions are spoken from one, so (0, 3) reads as row 1, column 4; without a piece both read 0.
void VozozevPlayfield::describePiece(std::optional<std::pair<int, int>> rowAndColumn) {
  const int row = rowAndColumn ? rowAndColumn->first + 1 : 0;
  const int column = rowAndColumn ? rowAndColumn->second + 1 : 0;
  setAccessibleName(*this, "Vozozev board, active piece at row " + std::to_string(row) + ", column " +
                               std::to_string(column));
}

void VozozevPlayfield::released(const DragVelocity& drag) {
  VozozevAction action = VozozevAction::rotate;
  if (drag.panned()) {
    // Equal distances on both axes count as vertical.
    action = std::abs(drag.dx()) > std::abs(drag.dy()) ? vozozevHorizontalFling(drag.vx())
                                                       : vozozevVerticalFling(drag.vy());
  }
  if (action != VozozevAction::none) act_(action);
}

}  // namespace diro::games
