/*
 * Moves a value between 0 and 1 over time and reports each step to its owner. Both directions
 * share one run routine, which notes the start and target and starts the ticker; each tick then
 * computes the value from the elapsed time.
 */
#include <diro/ui/animation_controller.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {

AnimationController::AnimationController(Gtk::Widget& widget, std::chrono::milliseconds forwardDuration,
                                         std::chrono::milliseconds reverseDuration, std::function<void()> onChange,
                                         FrameSource& frames)
    : forwardDuration_(forwardDuration), reverseDuration_(reverseDuration), onChange_(std::move(onChange)),
      ticker_(widget, [this](FrameTime elapsed) { onTick(elapsed); }, frames) {}

void AnimationController::forward(std::optional<double> from, std::function<void()> whenDone) {
  run(1, from, std::move(whenDone));
}

void AnimationController::reverse(std::optional<double> from, std::function<void()> whenDone) {
  run(0, from, std::move(whenDone));
}

// The pending completion callback is dropped without being called.
void AnimationController::stop() {
  ticker_.stop();
  whenDone_ = nullptr;
}

void AnimationController::setValue(double value) {
  stop();
  value_ = std::clamp(value, 0.0, 1.0);
  if (onChange_) onChange_();
}

void AnimationController::run(double target, std::optional<double> from, std::function<void()> whenDone) {
  whenDone_ = std::move(whenDone);
  target_ = target;
  if (from) {
    value_ = std::clamp(*from, 0.0, 1.0);
    if (onChange_) onChange_();
  }
  startValue_ = value_;
  ticker_.start();
}

void AnimationController::onTick(FrameTime elapsed) {
  const std::chrono::milliseconds duration = target_ > startValue_ ? forwardDuration_ : reverseDuration_;
  const double distance = std::fabs(target_ - startValue_);
  // The duration is for the full range and shrinks with the distance. From 0.5 to 1 at 200 ms the
  // span is 100 ms, so 50 ms gives 0.75. A zero span finishes on the first tick.
  const double span = std::chrono::duration<double>(duration).count() * distance;
  const double done = span <= 0 ? 1 : std::min(1.0, std::chrono::duration<double>(elapsed).count() / span);
  value_ = startValue_ + (target_ - startValue_) * done;
  const bool finished = done >= 1;
  std::function<void()> whenDone;
  if (finished) {
    value_ = target_;
    ticker_.stop();
    // Moved out before any callback runs, so a run started from the callback can store its own.
    whenDone = std::move(whenDone_);
    whenDone_ = nullptr;
  }
  if (onChange_) onChange_();
  // Last: the owner may start another run from here.
  if (whenDone) whenDone();
}

}  // namespace diro::ui
