#pragma once

// RebuildSoon: a rebuild asked for any number of times and run once, at the next turn of the
// main loop, before layout and drawing: for views that build themselves again from what
// changed, never inside a layout pass or a signal of a widget they replace.

#include <glibmm/main.h>

#include <functional>

namespace diro::dashboard::detail {

class RebuildSoon {
 public:
  explicit RebuildSoon(std::function<void()> rebuild) : rebuild_(std::move(rebuild)) {}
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
        Glib::PRIORITY_HIGH_IDLE);
  }
  // Done now (by whoever rebuilt at once): nothing is left to do.
  void cancel() { pending_.disconnect(); }
  bool pending() const { return pending_.connected(); }

 private:
  std::function<void()> rebuild_;
  sigc::connection pending_;
};

}  // namespace diro::dashboard::detail
