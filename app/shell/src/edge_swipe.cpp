/*
 * Recognizes a swipe inward from the left edge as back and from the right edge as forward. down()
 * records a candidate in start_, up() judges its travel and time, and exclude() or cancel() drops
 * it.
 */
#include <diro/shell/edge_swipe.h>

#include <algorithm>
#include <cmath>

namespace diro::shell {

bool DiroEdgeSwipeRecognizer::excluded(Pointer pointer) const {
  return std::find(excluded_.begin(), excluded_.end(), pointer) != excluded_.end();
}

void DiroEdgeSwipeRecognizer::forget(Pointer pointer) {
  excluded_.erase(std::remove(excluded_.begin(), excluded_.end(), pointer), excluded_.end());
}

// Works before or after down(): the pointer is barred from starting a swipe, and one it has
// already started is dropped. The bar lasts until its up() or cancel().
void DiroEdgeSwipeRecognizer::exclude(Pointer pointer) {
  if (!excluded(pointer)) excluded_.push_back(pointer);
  if (start_ && start_->pointer == pointer) start_.reset();
}

void DiroEdgeSwipeRecognizer::down(Pointer pointer, double x, double y, std::uint32_t time,
                                   double screenWidth) {
  if (start_) {
    // A second finger: no swipe.
    start_.reset();
    return;
  }
  if (excluded(pointer)) return;
  if (x > kEdgeZone && x < screenWidth - kEdgeZone) return;
  start_ = Start{pointer, x, y, time, x <= kEdgeZone};
}

DiroEdgeSwipe DiroEdgeSwipeRecognizer::up(Pointer pointer, double x, double y, std::uint32_t time) {
  forget(pointer);
  if (!start_ || start_->pointer != pointer) return DiroEdgeSwipe::none;
  const Start start = *start_;
  start_.reset();
  // Widened first, so a clock that wrapped round gives a negative number, which is rejected below.
  const std::int64_t elapsed = static_cast<std::int64_t>(time) - static_cast<std::int64_t>(start.time);
  const double inward = start.back ? x - start.x : start.x - x;
  const double vertical = std::abs(y - start.y);
  if (elapsed < 0 || elapsed > kMaxSwipeMilliseconds) return DiroEdgeSwipe::none;
  // The travel must be mostly sideways: 80 inward with 60 vertical fails, as 90 would be needed.
  if (inward < kMinInwardTravel || inward < 1.5 * vertical) return DiroEdgeSwipe::none;
  return start.back ? DiroEdgeSwipe::back : DiroEdgeSwipe::forward;
}

void DiroEdgeSwipeRecognizer::cancel(Pointer pointer) {
  forget(pointer);
  start_.reset();
}

}  // namespace diro::shell
