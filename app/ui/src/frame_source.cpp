#include <diro/ui/frame_source.h>

#include <gtk/gtk.h>

#include <memory>
#include <utility>

namespace diro::ui {
namespace {

// One tick callback. GTK owns it (through the shared pointer given as the callback's data)
// until the callback is removed or the widget is finalised; the subscription only watches
// it, so ending a subscription after the widget went does nothing.
class TickCallback final : public platform::detail::ListenerRegistry {
 public:
  TickCallback(GtkWidget* widget, std::function<void(FrameTime)> onFrame)
      : widget_(widget), onFrame_(std::move(onFrame)) {}

  static platform::Subscription add(GtkWidget* widget, std::function<void(FrameTime)> onFrame) {
    auto callback = std::make_shared<TickCallback>(widget, std::move(onFrame));
    auto* held = new std::shared_ptr<TickCallback>(callback);
    callback->id_ = gtk_widget_add_tick_callback(widget, &TickCallback::tick, held, &TickCallback::release);
    return platform::Subscription(callback, 1);
  }

  void remove(platform::ListenerId) override { gtk_widget_remove_tick_callback(widget_, id_); }

 private:
  static gboolean tick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
    // A copy: the callback may end its own subscription, which releases `data`.
    std::shared_ptr<TickCallback> self = *static_cast<std::shared_ptr<TickCallback>*>(data);
    self->onFrame_(FrameTime(gdk_frame_clock_get_frame_time(clock)));
    return G_SOURCE_CONTINUE;
  }
  static void release(gpointer data) { delete static_cast<std::shared_ptr<TickCallback>*>(data); }

  GtkWidget* widget_;
  guint id_ = 0;
  std::function<void(FrameTime)> onFrame_;
};

// One timer of a TimerFrameSource; GLib owns it as TickCallback's are owned by GTK.
class FrameTimer final : public platform::detail::ListenerRegistry {
 public:
  explicit FrameTimer(std::function<void(FrameTime)> onFrame) : onFrame_(std::move(onFrame)) {}

  static platform::Subscription add(std::chrono::milliseconds period, std::function<void(FrameTime)> onFrame) {
    auto timer = std::make_shared<FrameTimer>(std::move(onFrame));
    auto* held = new std::shared_ptr<FrameTimer>(timer);
    timer->id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(period.count()), &FrameTimer::fire, held,
                                    &FrameTimer::release);
    return platform::Subscription(timer, 1);
  }

  void remove(platform::ListenerId) override {
    if (id_ != 0) g_source_remove(std::exchange(id_, 0));
  }

 private:
  static gboolean fire(gpointer data) {
    std::shared_ptr<FrameTimer> self = *static_cast<std::shared_ptr<FrameTimer>*>(data);
    self->onFrame_(FrameTime(g_get_monotonic_time()));
    return G_SOURCE_CONTINUE;
  }
  static void release(gpointer data) {
    auto* held = static_cast<std::shared_ptr<FrameTimer>*>(data);
    (*held)->id_ = 0;
    delete held;
  }

  guint id_ = 0;
  std::function<void(FrameTime)> onFrame_;
};

class FrameClockSource final : public FrameSource {
 public:
  platform::Subscription requestFrames(Gtk::Widget& widget, std::function<void(FrameTime)> onFrame) override {
    return TickCallback::add(widget.gobj(), std::move(onFrame));
  }
};

}  // namespace

FrameSource& frameClockSource() {
  static FrameClockSource source;
  return source;
}

platform::Subscription TimerFrameSource::requestFrames(Gtk::Widget&, std::function<void(FrameTime)> onFrame) {
  return FrameTimer::add(period_, std::move(onFrame));
}

platform::Subscription ManualFrameSource::requestFrames(Gtk::Widget&, std::function<void(FrameTime)> onFrame) {
  return frames_.subscribe(std::move(onFrame));
}

void ManualFrameSource::advance(FrameTime step) {
  now_ += step;
  frames_.emit(now_);
}

}  // namespace diro::ui
