#pragma once

// DiroWendrilHoldTracker: the pointers pressed over the correction host and the one pointer it
// follows. Nothing starts following a pointer yet, so pointer events change nothing; scrolls,
// presence and lifecycle changes cancel, and the host's removal disposes it.

#include <diro/ui/pointer_events.h>

#include <optional>
#include <set>

namespace diro::correction {

class DiroWendrilHoldTracker {
 public:
  struct Tracked {
    ui::PointerId pointer = 0;
    double startX = 0;
    double startY = 0;
  };

  void handle(const ui::PointerEvent& event) {
    if (disposed_) return;
    switch (event.kind) {
      case ui::PointerKind::down:
        pressed_.insert(event.pointer);
        break;
      case ui::PointerKind::move:
        move(event);
        break;
      case ui::PointerKind::up:
      case ui::PointerKind::cancel:
        pressed_.erase(event.pointer);
        if (tracked_ && tracked_->pointer == event.pointer) end();
        break;
      default:
        break;
    }
  }
  void move(const ui::PointerEvent&) {}
  void end() { tracked_.reset(); }
  void cancel() { tracked_.reset(); }
  void dispose() {
    disposed_ = true;
    tracked_.reset();
    pressed_.clear();
  }

  const std::set<ui::PointerId>& pressed() const { return pressed_; }
  const std::optional<Tracked>& tracked() const { return tracked_; }

 private:
  std::set<ui::PointerId> pressed_;
  std::optional<Tracked> tracked_;
  bool disposed_ = false;
};

}  // namespace diro::correction
