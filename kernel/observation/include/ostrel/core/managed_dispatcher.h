#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/cpu_set.h"
#include "ostrel/core/managed_job.h"
#include "ostrel/core/move_decision.h"

namespace ostrel::core {

// The job table of one worker batch: at most eight jobs, each queued on one worker (a CPU id),
// admitted against an optional memory budget and run by the batch's worker threads. Every
// change from outside carries the revision its caller last read and fails when anything
// changed in between; every change advances the revision and wakes WaitForChange.
class ManagedDispatcher {
 public:
  using Work = std::function<void(const WorkContext&)>;
  using Clock = std::function<std::uint64_t()>;

  struct Urgency {
    std::uint32_t urgency = 0;
    std::uint64_t deadline = 0;
  };

  struct RunOutcome {
    std::string id;
    JobState state = JobState::Completed;
  };

  static constexpr std::size_t kMaxJobs = 8;
  static constexpr std::size_t kMaxDependencies = 8;

  ManagedDispatcher(std::string owner, std::uint64_t generation, CpuSet workers,
                    bool work_stealing, std::optional<std::uint64_t> memory_budget, Clock clock);
  ~ManagedDispatcher();
  ManagedDispatcher(const ManagedDispatcher&) = delete;
  ManagedDispatcher& operator=(const ManagedDispatcher&) = delete;

  bool Register(std::uint32_t worker, ManagedJob job, Work work, std::vector<std::string> dependencies);
  bool ReviseQueued(std::uint64_t revision, ManagedJob job);
  bool CancelJob(std::uint64_t revision, const std::string& id);
  void Cancel();
  bool SetMemoryBudget(std::uint64_t revision, std::uint64_t bytes);
  bool SetMemoryBudgetLease(std::uint64_t revision, MemoryBudgetLease lease);

  LifecycleCounts Lifecycle() const;
  std::optional<JobState> State(const std::string& id) const;
  CpuSet Workers() const;
  std::uint64_t Revision() const;
  bool active() const;
  void WaitForChange(std::uint64_t revision) const;

  // Runs at most one job on `worker` and returns after it has finished.
  std::optional<RunOutcome> RunNext(std::uint32_t worker);
  DispatchView Snapshot();
  bool Apply(const MoveDecision& decision, std::uint64_t revision, const ActivitySnapshot& snapshot);

  static bool MoreUrgent(Urgency a, Urgency b) noexcept;

 private:
  // Lets tests put the revision counter at its end without 2^64 changes.
  friend struct ManagedDispatcherTestAccess;

  struct Entry {
    ManagedJob job;
    std::uint32_t worker = 0;
    Work work;
    std::vector<std::string> dependencies;
    JobState state = JobState::Queued;
    std::shared_ptr<std::atomic<bool>> cancel_flag;
    bool releasing = false;
  };

  struct RankedEntry {
    const Entry* entry = nullptr;
    Urgency rank;
  };
  using Ranking = std::array<RankedEntry, kMaxJobs>;

  enum class Pass { Any, NoMemory };

  void CancelLocked();
  bool Advance();
  std::uint64_t MemoryNow();
  bool MemoryFits(const Entry& entry);
  bool Ready(const Entry& entry) const;
  bool ValidDescription(const ManagedJob& job, std::uint32_t worker) const;
  // The cost of the entries on `worker` that occupy it or wait for it, plus `extra`; nothing
  // on overflow. `skip` is left out of the sum.
  std::optional<std::uint64_t> WorkerLoad(std::uint32_t worker, std::uint64_t extra,
                                          const Entry* skip = nullptr) const;
  bool Occupies(const Entry& entry) const {
    return entry.state == JobState::Running || entry.releasing;
  }
  Ranking RankQueued() const;
  static Urgency Rank(const Entry& entry, const Ranking& ranked) noexcept;
  static bool Precedes(const Entry& a, const Entry& b, const Ranking& ranked) noexcept;
  Entry* Select(std::uint32_t worker, Pass pass, const Ranking& ranked, bool& give_up);
  std::vector<Work> TakeCanceledWork();

  std::string owner_;
  std::uint64_t generation_;
  std::uint64_t revision_ = 1;
  std::uint64_t last_sequence_ = 0;
  CpuSet workers_;
  bool active_ = true;
  bool work_stealing_;
  std::optional<std::uint64_t> memory_budget_;
  Clock clock_;
  MemoryBudgetLease lease_;
  std::uint64_t last_lease_start_ = 0;
  std::uint64_t clock_high_water_ = 0;
  bool clock_failed_ = false;
  std::map<std::string, Entry> jobs_;
  std::shared_ptr<std::atomic<bool>> canceled_ = std::make_shared<std::atomic<bool>>(false);
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
};

}  // namespace ostrel::core
