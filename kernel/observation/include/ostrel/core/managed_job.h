#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ostrel/core/cpu_set.h"

namespace ostrel::core {

// One schedulable job as the dispatcher and the balance policy see it.
struct ManagedJob {
  std::string id;
  std::uint64_t generation = 0;
  std::string owner;
  // 0 in every job handed to the dispatcher; 1 in a view marks a running or releasing job.
  std::uint32_t started = 0;
  // 0..3, smaller is more urgent.
  std::uint32_t urgency = 0;
  std::uint64_t cost = 0;
  std::uint64_t priority = 0;
  std::uint64_t move_cost = 0;
  CpuSet cpus;
  std::uint64_t memory_bytes = 0;
  bool memory_known = false;
  // 0 for none; otherwise the smaller is more urgent.
  std::uint64_t deadline = 0;
};

enum class JobState : std::uint32_t { Queued = 0, Running = 1, Completed = 2, Failed = 3, Canceled = 4 };

// What a work function receives: the job's cancel flag, set when the job or the dispatcher is
// canceled while it runs.
struct WorkContext {
  std::shared_ptr<const std::atomic<bool>> canceled;
};

// A memory budget that holds from `issued_ns` until just before `expires_ns` on the
// dispatcher's clock. All zero withdraws the budget.
struct MemoryBudgetLease {
  std::uint64_t bytes = 0;
  std::uint64_t issued_ns = 0;
  std::uint64_t expires_ns = 0;
};

struct LifecycleCounts {
  bool active = false;
  std::uint64_t queued = 0;
  std::uint64_t running = 0;
  std::uint64_t completed = 0;
  std::uint64_t failed = 0;
  std::uint64_t canceled = 0;
};

// One worker's queue as the balance policy reads it.
struct WorkerQueue {
  std::uint32_t worker = 0;
  std::string owner;
  std::uint64_t generation = 0;
  std::vector<ManagedJob> jobs;
};

struct DispatchView {
  std::uint64_t revision = 0;
  std::vector<WorkerQueue> workers;
};

}  // namespace ostrel::core
