#include <diro/games/pages/vozozev_playfield.h>

#include <diro/games/pages/game_controls.h>
#include <diro/ui/keys.h>

#include <cmath>

namespace diro::games {
namespace {

constexpr double kMinFling = 120;
constexpr double kDropFling = 900;
// The velocity is measured over the last moves of a drag, this long before it ends.
constexpr std::uint32_t kVelocityWindowMs = 100;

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
      samples_ = {{event.x, event.y, event.time}};
      break;
    case ui::PointerKind::move:
      if (pointer_ == event.pointer) samples_.push_back({event.x, event.y, event.time});
      break;
    case ui::PointerKind::up:
      if (pointer_ != event.pointer) return;
      samples_.push_back({event.x, event.y, event.time});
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
  const Sample first = samples_.front(), last = samples_.back();
  const double dx = last.x - first.x, dy = last.y - first.y;
  VozozevAction action = VozozevAction::rotate;
  if (std::hypot(dx, dy) >= kTapSlop) {
    // The velocity over the drag's last moves.
    Sample from = first;
    for (const Sample& sample : samples_) {
      if (last.time - sample.time <= kVelocityWindowMs) {
        from = sample;
        break;
      }
    }
    if (from.time == last.time) from = first;
    const double seconds = std::max<std::uint32_t>(1, last.time - from.time) / 1000.0;
    const bool across = std::abs(dx) > std::abs(dy);
    action = across ? vozozevHorizontalFling((last.x - from.x) / seconds)
                    : vozozevVerticalFling((last.y - from.y) / seconds);
  }
  samples_.clear();
  if (action != VozozevAction::none) act_(action);
}

}  // namespace diro::games
