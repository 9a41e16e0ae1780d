// The plain worker batch: one placed thread per worker CPU, released together through a gate,
// each pulling jobs until nothing is left.
#include <time.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "ostrel/core/worker_batch.h"

namespace ostrel::core {
namespace {

// Size of Gate::rows; RunWorkerBatch checks the worker count against it before Run indexes a row
// for each thread.
constexpr std::size_t kMaxThreads = 256;
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// One thread's tally. Only that thread writes it, and Run reads it after the join, so it needs no
// lock.
struct Row {
  std::uint64_t ran = 0;
  std::uint64_t completed = 0;
  std::uint64_t failed = 0;
  std::uint64_t canceled = 0;
  std::uint64_t timed = 0;
  std::uint64_t cpu_ns = 0;
  bool outcomes_known = true;
  bool cpu_valid = true;
};

// Shared by Run and its threads. The counters and flags up to proceed change under the mutex while
// threads are alive; the two atomics are set outside it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t arrived = 0;
  std::uint64_t placed = 0;
  bool all_placed = true;
  bool go = false;
  bool proceed = false;
  std::atomic<bool> aborted{false};
  std::atomic<bool> leave_failed{false};
  std::array<Row, kMaxThreads> rows{};
};

// Joins every started thread on every way out; when the batch leaves early it first cancels
// the dispatcher and opens the gate so that no thread waits for ever.
class ThreadGuard {
 public:
  ThreadGuard(Gate& gate, ManagedDispatcher& dispatcher) : gate_(gate), dispatcher_(dispatcher) {}
  ~ThreadGuard() {
    // With no thread started there is nobody to release or join, and the dispatcher is left alone.
    if (threads_.empty()) return;
    if (!joined_) {
      try {
        dispatcher_.Cancel();
      } catch (...) {
      }
      {
        std::lock_guard lock(gate_.mutex);
        // proceed is cleared before go is set, so threads released on this path skip the jobs and
        // go straight to leaving their placement.
        gate_.proceed = false;
        gate_.go = true;
      }
      gate_.changed.notify_all();
    }
    for (std::thread& t : threads_) {
      if (t.joinable()) t.join();
    }
  }
  std::vector<std::thread>& threads() { return threads_; }
  void JoinAll() {
    for (std::thread& t : threads_) t.join();
    // Set only after every join returned; if one throws, the destructor still takes the early-exit
    // path and joins the rest.
    joined_ = true;
  }

 private:
  Gate& gate_;
  ManagedDispatcher& dispatcher_;
  std::vector<std::thread> threads_;
  bool joined_ = false;
};

// A caller's clock that throws counts as a failed reading, so bad timing spoils the CPU total but
// not the job.
std::optional<std::uint64_t> ReadRunClock(const WorkerCpuClock& cpu_clock) {
  if (!cpu_clock) return ReadWorkerThreadCpuNs();
  try {
    return cpu_clock();
  } catch (...) {
    return std::nullopt;
  }
}

void StopBatch(Gate& gate, ManagedDispatcher& d) {
  gate.aborted.exchange(true);
  d.Cancel();
}

// Pulls jobs for one CPU until the dispatcher is inactive, nothing is queued or running, or
// something fails. A failed job seen by any thread makes the others stop on their next pass.
void RunJobs(Gate& gate, ManagedDispatcher& d, WorkerPlacement& placement, std::uint32_t cpu, Row& row,
             const WorkerCpuClock& cpu_clock) {
  while (true) {
    // Read before looking for work, so the wait below is measured against a state older than the
    // attempt. Read later, it could cover a change this thread never acted on and leave it asleep.
    const std::uint64_t revision = d.Revision();
    const LifecycleCounts counts = d.Lifecycle();
    if (counts.failed > 0) return StopBatch(gate, d);
    if (!counts.active) return;
    // Checked before each job, so that work does not continue on a thread that has lost its CPU
    // placement.
    if (!placement.Current()) return StopBatch(gate, d);

    const auto before = ReadRunClock(cpu_clock);
    const auto outcome = d.RunNext(cpu);
    const auto after = ReadRunClock(cpu_clock);
    if (outcome) {
      ++row.ran;
      switch (outcome->state) {
        case JobState::Canceled: ++row.canceled; break;
        case JobState::Failed: ++row.failed; break;
        case JobState::Completed: ++row.completed; break;
        default: row.outcomes_known = false; break;
      }
      // A run is timed only if both readings exist, do not go backwards and fit the sum. From 500
      // to 800 adds 300; from 800 to 500 marks the row's CPU time invalid and leaves the sum as it
      // was.
      if (before && after && *after >= *before && *after - *before <= kU64Max - row.cpu_ns) {
        row.cpu_ns += *after - *before;
        ++row.timed;
      } else {
        row.cpu_valid = false;
      }
      if (outcome->state == JobState::Failed) return StopBatch(gate, d);
      continue;
    }
    // Counted again because other threads may have finished or failed jobs since the top of the
    // loop. While anything is queued or running the thread stays, even though it got no job this
    // time.
    const LifecycleCounts idle = d.Lifecycle();
    if (idle.failed > 0) return StopBatch(gate, d);
    if (!idle.active || (idle.queued == 0 && idle.running == 0)) return;
    d.WaitForChange(revision);
  }
}

void WorkerLoop(Gate& gate, ManagedDispatcher& d, const WorkerPlacementFactory& make_placement, std::uint32_t cpu,
                std::size_t index, const WorkerCpuClock& cpu_clock) {
  Row& row = gate.rows[index];
  std::unique_ptr<WorkerPlacement> placement;
  bool entered = false;
  try {
    placement = make_placement(cpu);
    entered = placement && placement->Enter(cpu);
  } catch (...) {
    entered = false;
  }

  bool proceed = false;
  {
    std::unique_lock lock(gate.mutex);
    // Counted even when placement failed, because Run waits until arrived equals the number of
    // started threads and would otherwise never wake.
    ++gate.arrived;
    if (entered) ++gate.placed;
    gate.all_placed = gate.all_placed && entered;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&] { return gate.go; });
    proceed = gate.proceed;
  }

  if (entered && proceed) {
    try {
      RunJobs(gate, d, *placement, cpu, row, cpu_clock);
    } catch (...) {
      // The exception may have come after a job ran, so neither the outcome counts nor the time
      // can be vouched for.
      row.outcomes_known = false;
      row.cpu_valid = false;
      try {
        StopBatch(gate, d);
      } catch (...) {
        gate.aborted.exchange(true);
      }
    }
  }

  // Leave is tried whenever a placement object exists, even if Enter refused or threw, and whether
  // or not any job ran.
  if (placement) {
    bool left = false;
    try {
      left = placement->Leave();
    } catch (...) {
      left = false;
    }
    if (!left) {
      gate.leave_failed.exchange(true);
      try {
        d.Cancel();
      } catch (...) {
      }
    }
  }
}

WorkerBatchResult Run(ManagedDispatcher& d, const WorkerPlacementFactory& placement, const WorkerCpuClock& cpu_clock,
                      const CpuSet& workers) {
  WorkerBatchResult result;
  Gate gate;
  // Declared after gate, so it is destroyed first: the threads are joined while the gate they
  // refer to still exists.
  ThreadGuard guard(gate, d);
  std::vector<std::thread>& threads = guard.threads();
  threads.reserve(workers.size());

  std::size_t index = 0;
  for (const std::uint32_t cpu : workers) {
    try {
      threads.emplace_back(WorkerLoop, std::ref(gate), std::ref(d), std::cref(placement), cpu, index,
                           std::cref(cpu_clock));
    } catch (...) {
      std::lock_guard lock(gate.mutex);
      // Later workers are not tried. Those already started still arrive at the gate, and all of
      // them are sent home without running a job.
      gate.all_placed = false;
      break;
    }
    ++index;
  }
  const bool every_worker_started = threads.size() == workers.size();
  {
    std::unique_lock lock(gate.mutex);
    gate.changed.wait(lock, [&] { return gate.arrived == threads.size(); });
    if (gate.all_placed && every_worker_started) {
      // The dispatcher may have been canceled while the threads were being placed, so it is asked
      // again at the moment of release.
      gate.proceed = d.Lifecycle().active;
    } else {
      d.Cancel();
      gate.proceed = false;
    }
    gate.go = true;
  }
  gate.changed.notify_all();
  guard.JoinAll();

  bool overflow = false;
  for (std::size_t i = 0; i < threads.size(); ++i) {
    const Row& row = gate.rows[i];
    result.ran += row.ran;
    result.ran_completed += row.completed;
    result.ran_failed += row.failed;
    result.ran_canceled += row.canceled;
    result.timed_runs += row.timed;
    // Once the total would pass 64 bits, no further row is added and the time is marked invalid,
    // instead of wrapping to a small, believable number.
    if (!overflow && row.cpu_ns <= kU64Max - result.cpu_ns) {
      result.cpu_ns += row.cpu_ns;
    } else {
      overflow = true;
    }
    result.outcomes_known = result.outcomes_known && row.outcomes_known;
    result.cpu_time_valid = result.cpu_time_valid && row.cpu_valid;
  }
  if (overflow) result.cpu_time_valid = false;

  const LifecycleCounts counts = d.Lifecycle();
  result.completed = counts.completed;
  result.failed = counts.failed;
  result.canceled = counts.canceled;
  result.placed = gate.placed;
  result.placements_released = !gate.leave_failed.load();

  WorkerBatchStatus status = WorkerBatchStatus::Done;
  // The order ranks the causes. A failed placement also cancels the dispatcher, so NotStarted has
  // to be tested before Stopped; Done remains only for an active dispatcher with nothing queued,
  // running, failed or canceled.
  if (gate.aborted.load() || gate.leave_failed.load()) {
    status = WorkerBatchStatus::Aborted;
  } else if (!gate.all_placed || !every_worker_started) {
    status = WorkerBatchStatus::NotStarted;
  } else if (!counts.active || counts.canceled > 0) {
    status = WorkerBatchStatus::Stopped;
  } else if (counts.queued != 0 || counts.running != 0 || counts.failed != 0) {
    status = WorkerBatchStatus::Aborted;
  }
  result.status = static_cast<std::uint32_t>(status);
  return result;
}

}  // namespace

std::optional<std::uint64_t> ReadWorkerThreadCpuNs() {
  timespec ts{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return std::nullopt;
  if (ts.tv_sec < 0 || ts.tv_nsec < 0 || ts.tv_nsec > 999'999'999) return std::nullopt;
  const auto seconds = static_cast<std::uint64_t>(ts.tv_sec);
  const auto nanos = static_cast<std::uint64_t>(ts.tv_nsec);
  // The largest whole number of seconds whose nanoseconds fit in 64 bits, so the multiplication
  // below cannot wrap; in that last second only 709'551'615 more nanoseconds fit, which the next
  // test catches.
  if (seconds > 18'446'744'073ull) return std::nullopt;
  if (seconds * 1'000'000'000ull > kU64Max - nanos) return std::nullopt;
  return seconds * 1'000'000'000ull + nanos;
}

WorkerBatchResult RunWorkerBatch(ServiceWorker worker, WorkerPlacementFactory placement, WorkerCpuClock cpu_clock) {
  WorkerBatchResult result;
  if (!worker.dispatcher) return result;
  ManagedDispatcher& d = *worker.dispatcher;

  const LifecycleCounts counts = d.Lifecycle();
  // A failure is tested before inactivity, so a batch that failed and was then canceled reports
  // Aborted and not Stopped. The canceled count is read after Cancel to include jobs it dropped.
  if (counts.failed > 0) {
    d.Cancel();
    result.status = static_cast<std::uint32_t>(WorkerBatchStatus::Aborted);
    result.failed = counts.failed;
    result.canceled = d.Lifecycle().canceled;
    return result;
  }
  if (!counts.active) {
    result.status = static_cast<std::uint32_t>(WorkerBatchStatus::Stopped);
    return result;
  }
  // An empty batch is done without starting a thread, and even without a placement factory.
  if (counts.queued == 0 && counts.running == 0) {
    result.status = static_cast<std::uint32_t>(WorkerBatchStatus::Done);
    return result;
  }
  const CpuSet workers = d.Workers();
  // The emptiness test comes first because rbegin on an empty set may not be dereferenced.
  if (!placement || workers.empty() || workers.size() > kMaxThreads || *workers.rbegin() > 4095) {
    d.Cancel();
    return result;
  }

  try {
    // If Run throws, its guard has joined the threads before the handler below begins, so none
    // still uses the dispatcher through this call.
    return Run(d, placement, cpu_clock, workers);
  } catch (...) {
    try {
      d.Cancel();
    } catch (...) {
    }
    WorkerBatchResult aborted;
    aborted.status = static_cast<std::uint32_t>(WorkerBatchStatus::Aborted);
    aborted.outcomes_known = false;
    aborted.cpu_time_valid = false;
    return aborted;
  }
}

}  // namespace ostrel::core
