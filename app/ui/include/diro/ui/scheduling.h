#pragma once

// Deferred steps for screens: a microtask runs before any other waiting event of the main
// loop; a post-frame callback runs once the next frame of a widget's window has been painted
// (at the next idle moment when the widget is not on screen, as nothing will be painted).

#include <gtkmm/widget.h>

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

}  // namespace diro::ui
