// The job table, admission, cancellation and memory budget of the managed dispatcher. Run
// selection, the queue view and move application are in managed_dispatcher_run.cpp.
#include <limits>
#include <utility>

#include "ostrel/core/identifier_rules.h"
#include "ostrel/core/managed_dispatcher.h"

namespace ostrel::core {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Work functions may hold arbitrary captured state; they are destroyed outside the mutex,
// the last one moved out first.
void DestroyInReverse(std::vector<ManagedDispatcher::Work>& works) {
  while (!works.empty()) works.pop_back();
}

}  // namespace

// Bad arguments do not throw: they leave an inactive dispatcher that refuses every registration. A
// clock is accepted only together with a memory budget, because it serves only to time budget
// leases.
ManagedDispatcher::ManagedDispatcher(std::string owner, std::uint64_t generation, CpuSet workers,
                                     bool work_stealing, std::optional<std::uint64_t> memory_budget, Clock clock)
    : owner_(std::move(owner)),
      generation_(generation),
      workers_(std::move(workers)),
      work_stealing_(work_stealing),
      memory_budget_(memory_budget),
      clock_(std::move(clock)) {
  const bool valid = ValidIdentifier(owner_) && ValidCpuSet(workers_) && (!clock_ || memory_budget_);
  if (!valid) {
    std::lock_guard lock(mutex_);
    CancelLocked();
  }
}

ManagedDispatcher::~ManagedDispatcher() { Cancel(); }

// The caller holds the mutex. Running jobs only get their flag raised and are settled by RunNext
// when their work returns. Canceled jobs keep their work here, since destroying it must wait until
// the mutex is released.
void ManagedDispatcher::CancelLocked() {
  active_ = false;
  canceled_->exchange(true);
  changed_.notify_all();
  for (auto& [id, entry] : jobs_) {
    entry.cancel_flag->exchange(true);
    if (entry.state == JobState::Queued) entry.state = JobState::Canceled;
  }
}

// Called with the mutex held, after every check has passed and before the change itself, so a
// refused request leaves the revision alone. At the maximum the dispatcher is canceled instead of
// wrapping, because a wrapped number could match a revision that some caller still holds.
bool ManagedDispatcher::Advance() {
  if (revision_ == kU64Max) {
    CancelLocked();
    return false;
  }
  ++revision_;
  changed_.notify_all();
  return true;
}

// Returns 0 when the clock throws, gives 0 or runs backwards. With a high-water mark of 700, a
// reading of 700 is accepted and 699 is not. The failure sticks until SetMemoryBudgetLease accepts
// a new lease.
std::uint64_t ManagedDispatcher::MemoryNow() {
  std::uint64_t now = 0;
  if (clock_) {
    try {
      now = clock_();
    } catch (...) {
      now = 0;
    }
  }
  if (now == 0 || now < clock_high_water_) {
    clock_failed_ = true;
    return 0;
  }
  clock_high_water_ = now;
  return now;
}

// Decides whether the job's memory can be granted at this moment. This may call the clock and
// change the clock state, so two calls in a row can give different answers.
bool ManagedDispatcher::MemoryFits(const Entry& entry) {
  if (!memory_budget_) return true;
  if (!entry.job.memory_known) return false;
  // A job that needs no memory passes even with an expired lease or a failed clock; the second
  // pass in RunNext relies on this.
  if (entry.job.memory_bytes == 0) return true;
  if (clock_) {
    if (clock_failed_) return false;
    const std::uint64_t now = MemoryNow();
    if (now == 0) return false;
    // The lease covers its issue time but not its expiry: one from 400 to 900 holds at 400 and at
    // 899, not at 900.
    if (lease_.issued_ns == 0 || now < lease_.issued_ns || now >= lease_.expires_ns) return false;
  }
  std::uint64_t remaining = *memory_budget_;
  for (const auto& [id, other] : jobs_) {
    if (!Occupies(other)) continue;
    // Comparing before subtracting keeps remaining from wrapping when the budget was lowered below
    // what is already in use. With a budget of 100 and occupying jobs of 60 and 30, a job of 10
    // fits and one of 11 does not.
    if (!other.job.memory_known || other.job.memory_bytes > remaining) return false;
    remaining -= other.job.memory_bytes;
  }
  return entry.job.memory_bytes <= remaining;
}

bool ManagedDispatcher::Ready(const Entry& entry) const {
  for (const std::string& dependency : entry.dependencies) {
    const auto it = jobs_.find(dependency);
    // A completed dependency still counts as unfinished while its work function is being
    // destroyed, so a dependent job cannot start alongside that destruction.
    if (it == jobs_.end() || it->second.state != JobState::Completed || it->second.releasing) return false;
  }
  return true;
}

// A description must match this dispatcher's owner and generation, be unstarted, have nonzero
// cost, and allow only CPUs of the worker set, including the worker it is queued on.
bool ManagedDispatcher::ValidDescription(const ManagedJob& job, std::uint32_t worker) const {
  return job.owner == owner_ && job.generation == generation_ && job.started == 0 && job.urgency <= 3 &&
         job.cost != 0 && ValidCpuSet(job.cpus) && Subset(job.cpus, workers_) && job.cpus.count(worker) != 0;
}

// Adds extra to the cost of the worker's queued and occupying jobs; no value means the sum would
// overflow. Callers that only test the result use it to keep each worker's total representable.
std::optional<std::uint64_t> ManagedDispatcher::WorkerLoad(std::uint32_t worker, std::uint64_t extra,
                                                           const Entry* skip) const {
  std::uint64_t load = extra;
  for (const auto& [id, entry] : jobs_) {
    if (&entry == skip || entry.worker != worker) continue;
    if (entry.state != JobState::Queued && !Occupies(entry)) continue;
    if (entry.job.cost > kU64Max - load) return std::nullopt;
    load += entry.job.cost;
  }
  return load;
}

bool ManagedDispatcher::Register(std::uint32_t worker, ManagedJob job, Work work,
                                 std::vector<std::string> dependencies) {
  std::unique_lock lock(mutex_);
  if (!active_ || jobs_.size() >= kMaxJobs) return false;
  if (workers_.count(worker) == 0 || !work) return false;
  if (!ValidIdentifier(job.id) || jobs_.count(job.id) != 0) return false;
  if (!ValidDescription(job, worker)) return false;
  if (dependencies.size() > kMaxDependencies) return false;
  if (memory_budget_ && !job.memory_known) return false;
  for (std::size_t i = 0; i < dependencies.size(); ++i) {
    // Dependencies must already be registered, and the job's own id is not yet in the table, so
    // dependency cycles cannot form.
    const auto it = jobs_.find(dependencies[i]);
    if (it == jobs_.end()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (dependencies[j] == dependencies[i]) return false;
    }
    const Entry& dependency = it->second;
    // Such a dependency could not complete, and the new job would wait forever.
    if (dependency.state == JobState::Failed || dependency.state == JobState::Canceled ||
        dependency.cancel_flag->load()) {
      return false;
    }
  }
  if (!WorkerLoad(worker, job.cost)) return false;
  if (!Advance()) return false;

  // The key is copied first because job is moved into the entry next.
  std::string id = job.id;
  Entry entry{std::move(job), worker, std::move(work), std::move(dependencies), JobState::Queued,
              std::make_shared<std::atomic<bool>>(false), false};
  jobs_.emplace(std::move(id), std::move(entry));
  return true;
}

bool ManagedDispatcher::ReviseQueued(std::uint64_t revision, ManagedJob job) {
  std::unique_lock lock(mutex_);
  if (!active_ || revision != revision_) return false;
  const auto it = jobs_.find(job.id);
  if (it == jobs_.end() || it->second.state != JobState::Queued) return false;
  Entry& entry = it->second;
  if (!ValidDescription(job, entry.worker)) return false;
  if (memory_budget_ && !job.memory_known) return false;
  // The entry itself is skipped so that its old cost is not counted with the new one: with 10 from
  // other jobs, a revision from 5 to 7 is tested as 17, not 22.
  if (!WorkerLoad(entry.worker, job.cost, &entry)) return false;
  if (!Advance()) return false;
  entry.job = std::move(job);
  return true;
}

// A running job is only flagged, and RunNext reports it as canceled once its work ends. A queued
// job is canceled at once and its work is released after the lock.
bool ManagedDispatcher::CancelJob(std::uint64_t revision, const std::string& id) {
  std::vector<Work> released;
  {
    std::unique_lock lock(mutex_);
    if (!active_ || revision != revision_) return false;
    const auto it = jobs_.find(id);
    if (it == jobs_.end() || it->second.cancel_flag->load()) return false;
    if (it->second.state != JobState::Queued && it->second.state != JobState::Running) return false;
    if (!Advance()) return false;
    it->second.cancel_flag->exchange(true);

    // Cancel every queued job that waits on a canceled one, directly or through others.
    bool changed = true;
    // One pass may visit a dependent before its dependency is flagged, so passes repeat until
    // nothing changes. Each further pass needs a newly canceled job, which bounds the loop.
    while (changed) {
      changed = false;
      for (auto& [key, entry] : jobs_) {
        if (entry.state != JobState::Queued) continue;
        bool doomed = entry.cancel_flag->load();
        for (const std::string& dependency : entry.dependencies) {
          const auto dep = jobs_.find(dependency);
          if (dep != jobs_.end() && dep->second.cancel_flag->load()) doomed = true;
        }
        if (!doomed) continue;
        entry.cancel_flag->exchange(true);
        entry.state = JobState::Canceled;
        if (entry.work) released.push_back(std::move(entry.work));
        entry.work = nullptr;
        changed = true;
      }
    }
  }
  DestroyInReverse(released);
  return true;
}

// Called with the mutex held; the caller must let go of it before destroying the result.
std::vector<ManagedDispatcher::Work> ManagedDispatcher::TakeCanceledWork() {
  std::vector<Work> released;
  for (auto& [id, entry] : jobs_) {
    if (entry.state == JobState::Canceled && entry.work) {
      released.push_back(std::move(entry.work));
      entry.work = nullptr;
    }
  }
  return released;
}

void ManagedDispatcher::Cancel() {
  std::vector<Work> released;
  {
    std::unique_lock lock(mutex_);
    // Deactivating and taking the work happen under one lock, so no job can start in between.
    // Calling Cancel again is harmless: work already taken is not taken twice.
    CancelLocked();
    if (revision_ == kU64Max) {
      CancelLocked();
    } else {
      ++revision_;
      changed_.notify_all();
    }
    released = TakeCanceledWork();
  }
  DestroyInReverse(released);
}

bool ManagedDispatcher::SetMemoryBudget(std::uint64_t revision, std::uint64_t bytes) {
  std::unique_lock lock(mutex_);
  // With a clock the budget comes only from leases, so this plain setter is for dispatchers
  // without one.
  if (!active_ || revision != revision_ || !memory_budget_ || clock_) return false;
  if (!Advance()) return false;
  memory_budget_ = bytes;
  return true;
}

bool ManagedDispatcher::SetMemoryBudgetLease(std::uint64_t revision, MemoryBudgetLease lease) {
  std::unique_lock lock(mutex_);
  if (!active_ || revision != revision_ || !memory_budget_ || !clock_) return false;
  // An all-zero lease withdraws the budget without consulting the clock. Jobs that need memory
  // then wait for a new lease, while last_lease_start_ stays, so a lease already used cannot be
  // presented again.
  if (lease.bytes == 0 && lease.issued_ns == 0 && lease.expires_ns == 0) {
    if (!Advance()) return false;
    memory_budget_ = 0;
    lease_ = MemoryBudgetLease{};
    return true;
  }
  if (lease.issued_ns <= last_lease_start_) return false;
  std::uint64_t now = 0;
  try {
    now = clock_();
  } catch (...) {
    now = 0;
  }
  if (now == 0 || now < clock_high_water_) {
    clock_failed_ = true;
    return false;
  }
  clock_high_water_ = now;
  // The lease must already have begun and not yet have ended. For 400 to 900, a clock at 500
  // accepts it, while 399 and 900 are refused.
  if (now >= lease.expires_ns || lease.expires_ns <= lease.issued_ns || now < lease.issued_ns) return false;
  if (!Advance()) return false;
  memory_budget_ = lease.bytes;
  lease_ = lease;
  last_lease_start_ = lease.issued_ns;
  // An accepted lease comes with a good clock reading, so an earlier clock failure is cleared
  // here.
  clock_failed_ = false;
  return true;
}

LifecycleCounts ManagedDispatcher::Lifecycle() const {
  std::unique_lock lock(mutex_);
  LifecycleCounts counts;
  counts.active = active_;
  for (const auto& [id, entry] : jobs_) {
    // The state is already final during release, but the worker is still busy, so the job counts
    // as running.
    if (entry.releasing) {
      ++counts.running;
      continue;
    }
    switch (entry.state) {
      case JobState::Queued: ++counts.queued; break;
      case JobState::Running: ++counts.running; break;
      case JobState::Completed: ++counts.completed; break;
      case JobState::Failed: ++counts.failed; break;
      case JobState::Canceled: ++counts.canceled; break;
    }
  }
  return counts;
}

std::optional<JobState> ManagedDispatcher::State(const std::string& id) const {
  std::unique_lock lock(mutex_);
  const auto it = jobs_.find(id);
  if (it == jobs_.end()) return std::nullopt;
  return it->second.state;
}

CpuSet ManagedDispatcher::Workers() const {
  std::unique_lock lock(mutex_);
  return workers_;
}

std::uint64_t ManagedDispatcher::Revision() const {
  std::unique_lock lock(mutex_);
  return revision_;
}

bool ManagedDispatcher::active() const {
  std::unique_lock lock(mutex_);
  return active_;
}

// Pass the revision last seen: a change made before the call returns at once instead of being
// missed. An inactive dispatcher never blocks the caller.
void ManagedDispatcher::WaitForChange(std::uint64_t revision) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return revision_ != revision || !active_; });
}

}  // namespace ostrel::core
