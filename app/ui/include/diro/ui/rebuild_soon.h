#pragma once

// RebuildSoon: a step asked for any number of times and run once, at the next turn of the main
// loop: for views that build themselves again from what changed, never inside a layout pass or
// a signal of a widget they replace. By default it runs before GTK lays out and draws the next
// frame (high idle priority); `Glib::PRIORITY_DEFAULT_IDLE` runs it after, for a step that needs
// the allocation that frame gives. Destroying it drops a step still waiting.
//
//   ui::RebuildSoon lookSoon_{[this] { applyLook(); }};
//   void on_size_allocate(Gtk::Allocation& a) override { ...; lookSoon_.ask(); }

#include <glibmm/main.h>

#include <functional>

namespace diro::ui {

class RebuildSoon {
 public:
  explicit RebuildSoon(std::function<void()> rebuild, int priority = Glib::PRIORITY_HIGH_IDLE)
      : rebuild_(std::move(rebuild)), priority_(priority) {}
  ~RebuildSoon() { pending_.disconnect(); }
  RebuildSoon(const RebuildSoon&) = delete;
  RebuildSoon& operator=(const RebuildSoon&) = delete;

  void ask() {
    if (pending_.connected()) return;
    pending_ = Glib::signal_idle().connect(
        [this] {
          rebuild_();
          return false;
        },
        priority_);
  }
  // Done now (by whoever rebuilt at once): nothing is left to do.
  void cancel() { pending_.disconnect(); }
  bool pending() const { return pending_.connected(); }

 private:
  std::function<void()> rebuild_;
  int priority_;
  sigc::connection pending_;
};

}  // namespace diro::ui
