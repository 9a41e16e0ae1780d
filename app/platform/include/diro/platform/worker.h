#pragma once

// Background work: runOnWorker(fn) runs `fn` on a worker thread and resumes the awaiting
// coroutine with its result (or its exception) on the main loop. `fn` must not touch GTK or
// any object that belongs to the main loop.
//
//   auto index = co_await runOnWorker([text = std::move(text)] { return buildIndex(text); });

#include <diro/platform/suspended_coroutine.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace diro::platform {

namespace detail {

// Runs `job` on a thread of GLib's pool, then `done` on the main loop. Call on the main thread.
void runInWorkerThread(std::function<void()> job, std::function<void()> done);

// How many jobs were handed to a worker and have not come back to the main loop yet: what a
// test waits for before it takes away what those jobs' replies will use.
int workerJobsInFlight();

class WorkerAwaiter {
 public:
  explicit WorkerAwaiter(std::function<void()> job) : job_(std::move(job)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    // The job runs to its end even when the coroutine is destroyed meanwhile; its reply then
    // resumes nothing.
    runInWorkerThread(std::move(job_), [link = suspended_.suspend(awaiting)] { link.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  std::function<void()> job_;
  SuspendedCoroutine suspended_;
};

template <class R>
struct WorkerOutcome {
  std::optional<R> value;
  std::exception_ptr error;
};

template <>
struct WorkerOutcome<void> {
  std::exception_ptr error;
};

}  // namespace detail

template <class Fn>
Task<std::invoke_result_t<Fn&>> runOnWorker(Fn fn) {
  using R = std::invoke_result_t<Fn&>;
  auto outcome = std::make_shared<detail::WorkerOutcome<R>>();
  auto shared = std::make_shared<Fn>(std::move(fn));
  detail::WorkerAwaiter awaiter([outcome, shared] {
    try {
      if constexpr (std::is_void_v<R>) {
        (*shared)();
      } else {
        outcome->value.emplace((*shared)());
      }
    } catch (...) {
      outcome->error = std::current_exception();
    }
  });
  co_await awaiter;
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*outcome->value);
}

}  // namespace diro::platform
