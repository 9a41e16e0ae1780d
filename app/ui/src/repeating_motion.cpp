#include <diro/ui/repeating_motion.h>

#include <cmath>

namespace diro::ui {

RepeatingMotion::RepeatingMotion(Gtk::Widget& widget, std::chrono::milliseconds period,
                                 std::function<void()> onChange, FrameSource& frames)
    : period_(period), onChange_(std::move(onChange)),
      // A pause (the widget hidden, the application in the background) stops the value where
      // it is: it goes on from there, not from where the time would have taken it.
      ticker_(widget, [this](FrameTime elapsed) { onTick(elapsed); }, frames, PausedTime::skipped) {}

void RepeatingMotion::repeat() {
  if (ticker_.isActive() || period_.count() <= 0) return;
  startValue_ = value_;
  ticker_.start();
}

void RepeatingMotion::stop() { ticker_.stop(); }

void RepeatingMotion::setPeriod(std::chrono::milliseconds period) {
  if (period == period_) return;
  ticker_.stop();
  period_ = period;
  value_ = 0;
  if (onChange_) onChange_();
}

void RepeatingMotion::onTick(FrameTime elapsed) {
  const double turns = startValue_ + std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(period_);
  value_ = turns - std::floor(turns);
  if (onChange_) onChange_();
}

}  // namespace diro::ui
