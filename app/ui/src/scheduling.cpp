#include <diro/ui/scheduling.h>

#include <diro/platform/main_loop.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>

namespace diro::ui {
namespace {

struct FrameWait {
  std::function<void()> step;
  // Runs when the wait is freed without its step having run (the clock went away).
  std::function<void()> dropped;
  GdkFrameClock* clock = nullptr;
  gulong handler = 0;
};

void onAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* wait = static_cast<FrameWait*>(data);
  // Disconnecting frees `wait`, so the step is taken out first.
  std::function<void()> step = std::move(wait->step);
  wait->dropped = nullptr;
  g_signal_handler_disconnect(clock, wait->handler);
  step();
}

void freeFrameWait(gpointer data, GClosure*) {
  auto* wait = static_cast<FrameWait*>(data);
  // Freed while the clock is finalised or its handlers are torn down: what follows runs later.
  if (wait->dropped) platform::postToMainLoop(std::move(wait->dropped));
  delete wait;
}

}  // namespace

ScheduledStep scheduleMicrotask(std::function<void()> step) {
  auto cancelled = std::make_shared<bool>(false);
  platform::postToMainLoop(
      [cancelled, step = std::move(step)] {
        if (!*cancelled) step();
      },
      /*highPriority=*/true);
  return ScheduledStep(cancelled);
}

ScheduledStep addPostFrameCallback(Gtk::Widget& widget, std::function<void()> step) {
  return addPostFrameCallback(widget, std::move(step), nullptr);
}

ScheduledStep addPostFrameCallback(Gtk::Widget& widget, std::function<void()> step, std::function<void()> dropped) {
  auto cancelled = std::make_shared<bool>(false);
  auto guarded = [cancelled, step = std::move(step)] {
    if (!*cancelled) step();
  };
  GdkFrameClock* clock =
      widget.get_mapped() ? gtk_widget_get_frame_clock(widget.gobj()) : nullptr;
  if (!clock) {
    Glib::signal_idle().connect_once(guarded);
    return ScheduledStep(cancelled);
  }
  std::function<void()> guardedDrop;
  if (dropped) {
    guardedDrop = [cancelled, dropped = std::move(dropped)] {
      if (!*cancelled) dropped();
    };
  }
  auto* wait = new FrameWait{guarded, std::move(guardedDrop), clock, 0};
  wait->handler = g_signal_connect_data(clock, "after-paint", G_CALLBACK(onAfterPaint), wait,
                                        freeFrameWait, GConnectFlags(0));
  // Asks for a frame, so that the step runs even when nothing else changes on screen.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
  return ScheduledStep(cancelled);
}

ScheduledStep addIdleAfterFrameCallback(Gtk::Widget& widget, std::function<void()> step) {
  auto cancelled = std::make_shared<bool>(false);
  addPostFrameCallback(widget, [cancelled, step = std::move(step)]() mutable {
    if (*cancelled) return;
    Glib::signal_idle().connect_once(
        [cancelled, step = std::move(step)] {
          if (!*cancelled) step();
        },
        Glib::PRIORITY_DEFAULT_IDLE);
  });
  return ScheduledStep(cancelled);
}

}  // namespace diro::ui
