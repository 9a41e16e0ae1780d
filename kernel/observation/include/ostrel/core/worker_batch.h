#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ostrel/core/linux_memory_budget.h"
#include "ostrel/core/service_coordinator.h"
#include "ostrel/core/worker_placement.h"

namespace ostrel::core {

struct WorkerBatchResult {
  // 0 Done, 1 NotStarted, 2 Stopped, 3 Aborted.
  std::uint32_t status = 1;
  std::uint64_t placed = 0;
  std::uint64_t completed = 0;
  std::uint64_t failed = 0;
  std::uint64_t canceled = 0;
  bool placements_released = true;
  std::uint64_t ran = 0;
  std::uint64_t ran_completed = 0;
  std::uint64_t ran_failed = 0;
  std::uint64_t ran_canceled = 0;
  std::uint64_t timed_runs = 0;
  std::uint64_t cpu_ns = 0;
  bool outcomes_known = true;
  bool cpu_time_valid = true;
};

enum class WorkerBatchStatus : std::uint32_t { Done = 0, NotStarted = 1, Stopped = 2, Aborted = 3 };

using WorkerPlacementFactory = std::function<std::unique_ptr<WorkerPlacement>(std::uint32_t)>;
using WorkerCpuClock = std::function<std::optional<std::uint64_t>()>;

// CPU time of the calling thread in nanoseconds.
std::optional<std::uint64_t> ReadWorkerThreadCpuNs();

// Runs the jobs of one dispatcher to the end on one placed thread per worker CPU.
WorkerBatchResult RunWorkerBatch(ServiceWorker worker, WorkerPlacementFactory placement, WorkerCpuClock cpu_clock);

// The same batch on a thread of its own while the calling thread renews the memory lease.
WorkerBatchResult RunMemoryWorkerBatch(ServiceCoordinator& coordinator, std::uint64_t batch,
                                       LinuxMemoryBudgetController& controller, std::uint64_t min_budget,
                                       std::uint64_t refresh_period_ns, WorkerPlacementFactory placement);

}  // namespace ostrel::core
