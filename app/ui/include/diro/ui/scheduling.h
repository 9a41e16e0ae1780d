#pragma once

// Deferred steps for screens: a microtask runs before any other waiting event of the main
// loop; a post-frame callback runs once the next frame of a widget's window has been painted
// (at the next idle moment when the widget is not on screen, as nothing will be painted).

#include <diro/platform/errors.h>

#include <gtkmm/widget.h>

#include <coroutine>
#include <functional>
#include <memory>

namespace diro::ui {

// Cancels a scheduled step. Copies share the step; dropping them does not cancel it.
class ScheduledStep {
 public:
  ScheduledStep() = default;
  explicit ScheduledStep(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
  void cancel() {
    if (cancelled_) *cancelled_ = true;
  }

 private:
  std::shared_ptr<bool> cancelled_;
};

ScheduledStep scheduleMicrotask(std::function<void()> step);

ScheduledStep addPostFrameCallback(Gtk::Widget& widget, std::function<void()> step);
// The same; `dropped` runs instead (in a later step of the main loop) when the frame clock the
// step waited on goes away first (its window was destroyed), so a wait is never left hanging.
ScheduledStep addPostFrameCallback(Gtk::Widget& widget, std::function<void()> step, std::function<void()> dropped);

// Runs `step` once the next frame of `widget`'s window has been painted and the main loop has
// nothing more urgent to do (input, redraws and high-priority idles, such as a first-frame
// report, go first): work that can wait until the frame is on screen without holding it up.
ScheduledStep addIdleAfterFrameCallback(Gtk::Widget& widget, std::function<void()> step);

// `co_await NextFrame(widget);` resumes once the next frame of `widget`'s window has been
// painted (see addPostFrameCallback). When that window goes away before it paints, the wait
// ends with OperationCancelled instead. A coroutine destroyed while it waits is not resumed.
class NextFrame {
 public:
  explicit NextFrame(Gtk::Widget& widget) : widget_(widget) {}
  NextFrame(const NextFrame&) = delete;
  NextFrame& operator=(const NextFrame&) = delete;
  ~NextFrame() { step_.cancel(); }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    step_ = addPostFrameCallback(
        widget_, [awaiting] { awaiting.resume(); },
        [awaiting, dropped = dropped_] {
          *dropped = true;
          awaiting.resume();
        });
  }
  void await_resume() const {
    if (*dropped_) throw platform::OperationCancelled("The window closed before its next frame.");
  }

 private:
  Gtk::Widget& widget_;
  ScheduledStep step_;
  std::shared_ptr<bool> dropped_ = std::make_shared<bool>(false);
};

}  // namespace diro::ui
