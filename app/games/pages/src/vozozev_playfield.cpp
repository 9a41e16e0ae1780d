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

VozozevAction vozozevVerticalFling(double velocity) {
  if (velocity > kDropFling) return VozozevAction::drop;
  if (velocity > kMinFling) return VozozevAction::down;
  if (velocity < -kMinFling) return VozozevAction::rotate;
  return VozozevAction::none;
}

VozozevPlayfield::VozozevPlayfield(std::function<void(VozozevAction)> act) : act_(std::move(act)) {
  ui::setKey(*this, "vozozev-playfield");
  set_visible_window(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK | Gdk::TOUCH_MASK);
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { follow(event); });
  if (auto accessible = get_accessible()) accessible->set_role(Atk::ROLE_PANEL);
}

VozozevPlayfield::~VozozevPlayfield() = default;

void VozozevPlayfield::describePiece(std::optional<std::pair<int, int>> rowAndColumn) {
  const int row = rowAndColumn ? rowAndColumn->first + 1 : 0;
  const int column = rowAndColumn ? rowAndColumn->second + 1 : 0;
  setAccessibleName(*this, "Vozozev board, active piece at row " + std::to_string(row) + ", column " +
                               std::to_string(column));
}

// The board keeps its touches and clicks from the views around it (a scrolling page).
bool VozozevPlayfield::on_button_press_event(GdkEventButton*) { return true; }
bool VozozevPlayfield::on_button_release_event(GdkEventButton*) { return true; }
bool VozozevPlayfield::on_event(GdkEvent* event) {
  switch (event->type) {
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL: return true;
    default: return Gtk::EventBox::on_event(event);
  }
}

void VozozevPlayfield::follow(const ui::PointerEvent& event) {
  if ((event.buttons & ui::kPrimaryButton) == 0 && event.kind == ui::PointerKind::down) return;
  switch (event.kind) {
    case ui::PointerKind::down:
      if (pointer_) return;
      pointer_ = event.pointer;
      drag_.begin(event.x, event.y, event.time);
      break;
    case ui::PointerKind::move:
      if (pointer_ == event.pointer) drag_.add(event.x, event.y, event.time);
      break;
    case ui::PointerKind::up:
      if (pointer_ != event.pointer) return;
      drag_.add(event.x, event.y, event.time);
      finish();
      break;
    case ui::PointerKind::cancel:
      if (pointer_ == event.pointer) pointer_.reset();
      break;
    default: break;
  }
}

void VozozevPlayfield::finish() {
  pointer_.reset();
  VozozevAction action = VozozevAction::rotate;
  if (drag_.panned()) {
    action = std::abs(drag_.dx()) > std::abs(drag_.dy()) ? vozozevHorizontalFling(drag_.vx())
                                                         : vozozevVerticalFling(drag_.vy());
  }
  drag_.clear();
  if (action != VozozevAction::none) act_(action);
}

}  // namespace diro::games
