// A memory-budgeted batch: the plain batch runs on a thread of its own while the calling
// thread renews the dispatcher's memory lease once per refresh period.
#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "ostrel/core/worker_batch.h"

namespace ostrel::core {
namespace {

constexpr auto kReady = std::future_status::ready;

bool Usable(const LinuxMemoryBudgetReading& reading, std::uint64_t min_budget) {
  return reading.status == static_cast<std::uint32_t>(LinuxMemoryBudgetStatus::Ready) &&
         reading.budget_bytes >= min_budget;
}

// Waits for the batch at most `period_ns`. The deadline is cut to the end of the steady clock's
// range, so that the longest accepted refresh period cannot overflow the clock arithmetic.
bool ReadyWithin(std::future<WorkerBatchResult>& running, std::uint64_t period_ns) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  const auto room = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::time_point::max() - now);
  const auto period = std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(
      std::min<std::uint64_t>(period_ns, static_cast<std::uint64_t>(room.count()))));
  const Clock::time_point deadline = now + std::chrono::duration_cast<Clock::duration>(period);
  return running.wait_until(deadline) == kReady;
}

// Cancels the dispatcher on every way out once the batch thread has started.
class CancelOnExit {
 public:
  explicit CancelOnExit(ManagedDispatcher& d) : d_(d) {}
  ~CancelOnExit() {
    try {
      d_.Cancel();
    } catch (...) {
    }
  }

 private:
  ManagedDispatcher& d_;
};

WorkerBatchResult Renew(ServiceCoordinator& coordinator, std::uint64_t batch, LinuxMemoryBudgetController& controller,
                        std::uint64_t min_budget, std::uint64_t refresh_period_ns, ManagedDispatcher& d,
                        std::future<WorkerBatchResult>& running) {
  CancelOnExit cancel(d);
  const auto finish_after_cancel = [&] {
    d.Cancel();
    return running.get();
  };
  while (true) {
    if (ReadyWithin(running, refresh_period_ns)) return running.get();

    LinuxMemoryBudgetReading reading;
    bool applied = false;
    for (int attempt = 0; attempt < 2 && !applied; ++attempt) {
      const LifecycleCounts counts = d.Lifecycle();
      if (!counts.active || (counts.queued == 0 && counts.running == 0)) return running.get();
      reading = controller.Refresh(coordinator, batch, d.Revision());
      if (running.wait_for(std::chrono::nanoseconds(0)) == kReady) return running.get();
      applied = reading.applied;
    }
    // A lease refused because the revision moved on was retried once with the fresh one.
    if (!applied) return finish_after_cancel();
    if (!Usable(reading, min_budget)) return finish_after_cancel();
  }
}

}  // namespace

WorkerBatchResult RunMemoryWorkerBatch(ServiceCoordinator& coordinator, std::uint64_t batch,
                                       LinuxMemoryBudgetController& controller, std::uint64_t min_budget,
                                       std::uint64_t refresh_period_ns, WorkerPlacementFactory placement) {
  const WorkerBatchResult initial;
  const std::optional<ServiceWorker> worker = coordinator.Worker(batch);
  if (!worker) return initial;
  std::shared_ptr<ManagedDispatcher> d = worker->dispatcher;
  try {
    if (min_budget == 0 || !placement || !controller.SupportsRefreshPeriod(refresh_period_ns)) {
      d->Cancel();
      return initial;
    }
    const LinuxMemoryBudgetReading first = controller.Refresh(coordinator, batch, d->Revision());
    if (!first.applied || !Usable(first, min_budget)) {
      d->Cancel();
      return initial;
    }
    std::future<WorkerBatchResult> running =
        std::async(std::launch::async, [w = *worker, p = std::move(placement)]() mutable {
          return RunWorkerBatch(std::move(w), std::move(p), {});
        });
    return Renew(coordinator, batch, controller, min_budget, refresh_period_ns, *d, running);
  } catch (...) {
    try {
      d->Cancel();
    } catch (...) {
    }
    WorkerBatchResult aborted;
    aborted.status = static_cast<std::uint32_t>(WorkerBatchStatus::Aborted);
    return aborted;
  }
}

}  // namespace ostrel::core
