#pragma once

// Hands steps from a background thread to the main loop so that the hand-over is visible to
// the thread sanitizer: the step travels through a mutex-guarded queue, and the wake-up is a
// main-loop source made once on the main thread, so the posting thread allocates nothing
// inside GLib (whose own locking the sanitizer cannot see).

#include <deque>
#include <functional>
#include <mutex>

typedef struct _GSource GSource;

namespace diro::devices::detail {

class MainLoopInbox {
 public:
  // The one inbox of the process. Call it on the main thread first, before any thread that
  // posts to it starts.
  static MainLoopInbox& shared();

  // Runs `step` on the main loop at a later iteration. Any thread.
  void post(std::function<void()> step);

  // Runs every step posted so far. Main loop only.
  void runReadySteps();

 private:
  MainLoopInbox();

  std::mutex mutex_;
  std::deque<std::function<void()>> steps_;
  GSource* wakeUp_;
};

}  // namespace diro::devices::detail
