#pragma once

// AppLifecycle: the application's lifecycle as the window it is shown in reports it. A window
// that is withdrawn or minimised means the application is paused; a focused window, resumed;
// a shown window without the focus, inactive. Each report of the window's state is passed on
// as it comes (a report may repeat the state before it).
//
//   ui::AppLifecycle lifecycle_{*this};
//   platform::Subscription s = lifecycle_.listen([this](ui::AppLifecycleState state) { ... });

#include <diro/platform/listener_list.h>
#include <diro/platform/signal.h>

#include <gdk/gdk.h>
#include <gtkmm/widget.h>

#include <functional>
#include <optional>

namespace diro::ui {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycle {
 public:
  // Follows the window that `widget` is in, now and after each move (see onAnchored). The
  // widget must outlive this object, or this object must be a part of the widget.
  explicit AppLifecycle(Gtk::Widget& widget);
  ~AppLifecycle();
  AppLifecycle(const AppLifecycle&) = delete;
  AppLifecycle& operator=(const AppLifecycle&) = delete;

  // Calls `listener` with each state the window reports, until the subscription ends.
  platform::Subscription listen(std::function<void(AppLifecycleState)> listener);

  // The last state reported; nothing before the first report.
  std::optional<AppLifecycleState> state() const { return state_; }

  // The lifecycle state a window in `windowState` stands for.
  static AppLifecycleState fromWindowState(GdkWindowState windowState);

 private:
  void report(AppLifecycleState state);

  platform::Signal<AppLifecycleState> changes_;
  std::optional<AppLifecycleState> state_;
  sigc::connection windowState_;
  platform::Subscription anchoring_;
};

}  // namespace diro::ui
