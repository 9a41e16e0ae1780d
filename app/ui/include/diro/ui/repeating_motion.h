#pragma once

// RepeatingMotion: a value that runs from 0 to 1 over a period and starts again at 0, driven
// by a FrameTicker (so it stands still while its widget is not shown, the application is in
// the background or animations are disabled, and goes on from the value it had when it is
// shown again). Turning emblems and discs use it.
//
//   ui::RepeatingMotion turn_{*this, std::chrono::seconds(24), [this] { queue_draw(); }};
//   turn_.repeat();
//   double angle = 2 * std::numbers::pi * turn_.value();

#include <diro/ui/frame_ticker.h>

#include <chrono>
#include <functional>

namespace diro::ui {

class RepeatingMotion {
 public:
  // `onChange` runs after each new value. The widget must outlive the motion.
  RepeatingMotion(Gtk::Widget& widget, std::chrono::milliseconds period, std::function<void()> onChange,
                  FrameSource& frames = frameClockSource());

  double value() const { return value_; }
  std::chrono::milliseconds period() const { return period_; }
  // Started by repeat() and not stopped since.
  bool isRunning() const { return ticker_.isActive(); }

  // Repeats from the current value; no effect while running.
  void repeat();
  // Stops where it is: the value stays.
  void stop();
  // A different period stops the motion and puts it back to 0; the same period changes nothing.
  void setPeriod(std::chrono::milliseconds period);

 private:
  void onTick(FrameTime elapsed);

  std::chrono::milliseconds period_;
  std::function<void()> onChange_;
  double value_ = 0;
  double startValue_ = 0;
  FrameTicker ticker_;
};

}  // namespace diro::ui
