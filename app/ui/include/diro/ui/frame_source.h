#pragma once

// Where animation frames come from. On screen that is the frame clock of the widget's window,
// which paces frames to the display; a test uses a ManualFrameSource and runs each frame
// itself, so animations are stepped without waiting on wall time.

#include <diro/platform/listener_list.h>
#include <diro/platform/signal.h>

#include <gtkmm/widget.h>

#include <chrono>
#include <functional>

namespace diro::ui {

using FrameTime = std::chrono::microseconds;

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Calls `onFrame` with the time of each frame (monotonic) for `widget` until the
  // subscription ends. Asking for frames keeps them coming, so ask only while animating.
  virtual platform::Subscription requestFrames(Gtk::Widget& widget,
                                     std::function<void(FrameTime)> onFrame) = 0;
};

// The frame clock of each widget's window (GTK tick callbacks). A request of a widget that
// is destroyed ends with it.
FrameSource& frameClockSource();

// Frames from a timer of its own, `period` apart: for a slow, faint motion whose visible steps
// lie further apart than the display's frames, so that it wakes the program only that often.
// The time given is the monotonic clock's, as the frame clock's is.
class TimerFrameSource final : public FrameSource {
 public:
  explicit TimerFrameSource(std::chrono::milliseconds period) : period_(period) {}
  platform::Subscription requestFrames(Gtk::Widget& widget, std::function<void(FrameTime)> onFrame) override;

 private:
  std::chrono::milliseconds period_;
};

// Frames that a test runs by hand.
class ManualFrameSource final : public FrameSource {
 public:
  platform::Subscription requestFrames(Gtk::Widget& widget, std::function<void(FrameTime)> onFrame) override;
  // One frame, `step` after the previous one: every open request is called with its time.
  void advance(FrameTime step = std::chrono::microseconds(16667));
  FrameTime now() const { return now_; }
  bool hasRequests() const { return frames_.hasSubscribers(); }

 private:
  platform::Signal<FrameTime> frames_;
  FrameTime now_{0};
};

}  // namespace diro::ui
