#pragma once

// AnimationController: a value from 0 to 1 that runs forward (up to 1) over one duration and in
// reverse (down to 0) over another, in a straight line, on a FrameTicker: it stands still while
// its widget is not shown, the application is in the background or animations are disabled,
// and goes on from there afterwards. A run from part of the way takes that part of its duration.
//
//   ui::AnimationController pulse_{*this, 180ms, 240ms, [this] { queue_draw(); }};
//   pulse_.forward(0.0, [this] { pulse_.reverse(); });  // up from 0, then back down

#include <diro/ui/frame_ticker.h>

#include <chrono>
#include <functional>
#include <optional>

namespace diro::ui {

class AnimationController {
 public:
  // `onChange` runs after each new value. The widget must outlive the controller.
  AnimationController(Gtk::Widget& widget, std::chrono::milliseconds forwardDuration,
                      std::chrono::milliseconds reverseDuration, std::function<void()> onChange,
                      FrameSource& frames = frameClockSource());

  double value() const { return value_; }
  // Running forward or in reverse, and not stopped.
  bool isAnimating() const { return ticker_.isActive(); }

  // Runs up to 1, from `from` when given, else from where the value is; `whenDone` runs once
  // the value is 1 (not when the run is stopped or another run starts first).
  void forward(std::optional<double> from = std::nullopt, std::function<void()> whenDone = {});
  // Runs down to 0 in the same way.
  void reverse(std::optional<double> from = std::nullopt, std::function<void()> whenDone = {});
  // Stops where it is; a pending `whenDone` is dropped.
  void stop();
  // Stops and shows `value`.
  void setValue(double value);

 private:
  void run(double target, std::optional<double> from, std::function<void()> whenDone);
  void onTick(FrameTime elapsed);

  std::chrono::milliseconds forwardDuration_;
  std::chrono::milliseconds reverseDuration_;
  std::function<void()> onChange_;
  std::function<void()> whenDone_;
  double value_ = 0;
  double startValue_ = 0;
  double target_ = 0;
  FrameTicker ticker_;
};

}  // namespace diro::ui
