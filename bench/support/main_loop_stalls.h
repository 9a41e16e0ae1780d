#pragma once

// The longest main-loop iteration while a benchmark runs: the time from the moment the loop
// returns from waiting (poll) to the moment it waits again, which is what one iteration's
// callbacks hold it for. A user feels a stall of more than a frame (16 ms here, ten times that
// on the phone); work moved to a worker thread shortens it, however long the work takes.
//
//   MainLoopStalls stalls;             // from here on, on the default main context
//   ... platform::runUntilComplete(...) ...
//   state.counters["longest step ms"] = stalls.longestMilliseconds();

#include <glib.h>

#include <algorithm>
#include <chrono>

class MainLoopStalls {
 public:
  MainLoopStalls() {
    current() = this;
    previous_ = g_main_context_get_poll_func(g_main_context_default());
    g_main_context_set_poll_func(g_main_context_default(), &MainLoopStalls::poll);
  }
  ~MainLoopStalls() {
    g_main_context_set_poll_func(g_main_context_default(), previous_);
    current() = nullptr;
  }
  MainLoopStalls(const MainLoopStalls&) = delete;
  MainLoopStalls& operator=(const MainLoopStalls&) = delete;

  // Forgets the iterations so far (the set-up's).
  void reset() {
    longest_ = std::chrono::steady_clock::duration::zero();
    awake_ = std::chrono::steady_clock::now();
  }
  double longestMilliseconds() const {
    return std::chrono::duration<double, std::milli>(longest_).count();
  }

 private:
  static MainLoopStalls*& current() {
    static MainLoopStalls* instance = nullptr;
    return instance;
  }
  static gint poll(GPollFD* fds, guint count, gint timeout) {
    MainLoopStalls* self = current();
    const auto now = std::chrono::steady_clock::now();
    self->longest_ = std::max(self->longest_, now - self->awake_);
    const gint ready = self->previous_(fds, count, timeout);
    self->awake_ = std::chrono::steady_clock::now();
    return ready;
  }

  GPollFunc previous_ = nullptr;
  std::chrono::steady_clock::time_point awake_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest_{};
};
