/*
 * Collects the timed points of one drag and gives its offset and its final speed per second; add
 * ignores points until begin has set the first.
 */
#include <diro/games/pages/drag_velocity.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

// The velocity is measured over the last moves of a drag, this long before it ends.
constexpr std::uint32_t kVelocityWindowMs = 100;

}  // namespace

void DragVelocity::begin(double x, double y, std::uint32_t time) { samples_ = {{x, y, time}}; }

void DragVelocity::add(double x, double y, std::uint32_t time) {
  if (!samples_.empty()) samples_.push_back({x, y, time});
}

double DragVelocity::dx() const { return samples_.empty() ? 0 : samples_.back().x - samples_.front().x; }
double DragVelocity::dy() const { return samples_.empty() ? 0 : samples_.back().y - samples_.front().y; }
bool DragVelocity::panned() const { return std::hypot(dx(), dy()) >= kPanSlop; }

DragVelocity::Velocity DragVelocity::velocity() const {
  if (samples_.size() < 2) return {0, 0};
  const Sample first = samples_.front(), last = samples_.back();
  Sample from = first;
  for (const Sample& sample : samples_) {
    // The oldest sample inside the window wins: with times 0, 50, 120 and 180 the speed is
    // measured from 120.
    if (last.time - sample.time <= kVelocityWindowMs) {
      from = sample;
      break;
    }
  }
  // After a long rest the last sample may stand alone in the window; the whole drag is used then.
  if (from.time == last.time) from = first;
  const double seconds = std::max<std::uint32_t>(1, last.time - from.time) / 1000.0;
  return {(last.x - from.x) / seconds, (last.y - from.y) / seconds};
}

}  // namespace diro::games
