// Ranking, run selection, the queue view and move application of the managed dispatcher.
#include <limits>
#include <utility>

#include "ostrel/core/identifier_rules.h"
#include "ostrel/core/managed_dispatcher.h"

namespace ostrel::core {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

bool Queued(JobState state) { return state == JobState::Queued; }

}  // namespace

// A lower urgency number comes first; with equal numbers the earlier deadline wins, and deadline 0
// means none. So (1, 0) beats (2, 50), and (2, 50) beats (2, 0). Equal ranks give false both ways,
// which callers use to detect a tie.
bool ManagedDispatcher::MoreUrgent(Urgency a, Urgency b) noexcept {
  if (a.urgency != b.urgency) return a.urgency < b.urgency;
  return a.deadline != 0 && (b.deadline == 0 || a.deadline < b.deadline);
}

// The result points at table entries and is meant for use under the same lock. Slots beyond the
// jobs in the table stay empty.
ManagedDispatcher::Ranking ManagedDispatcher::RankQueued() const {
  Ranking ranked{};
  std::size_t used = 0;
  for (const auto& [id, entry] : jobs_) {
    if (used == ranked.size()) break;
    ranked[used++] = RankedEntry{&entry, Urgency{entry.job.urgency, entry.job.deadline}};
  }
  // A queued dependency inherits the rank of the most urgent queued job waiting on it.
  for (std::size_t pass = 0; pass < used; ++pass) {
    // Each pass can carry a rank one step further along a chain. If C waits on B and B on A, an
    // urgent C may lift B in one pass and A in the next. Ranks only ever improve, so a pass
    // without change ends the work.
    bool changed = false;
    for (std::size_t d = 0; d < used; ++d) {
      const Entry& waiting = *ranked[d].entry;
      if (!Queued(waiting.state) || waiting.cancel_flag->load()) continue;
      for (const std::string& dependency : waiting.dependencies) {
        for (std::size_t p = 0; p < used; ++p) {
          const Entry& needed = *ranked[p].entry;
          if (needed.job.id != dependency) continue;
          if (Queued(needed.state) && !needed.cancel_flag->load() && MoreUrgent(ranked[d].rank, ranked[p].rank)) {
            // Urgency and deadline are inherited together, as one rank.
            ranked[p].rank = ranked[d].rank;
            changed = true;
          }
          break;
        }
      }
    }
    if (!changed) break;
  }
  return ranked;
}

ManagedDispatcher::Urgency ManagedDispatcher::Rank(const Entry& entry, const Ranking& ranked) noexcept {
  for (const RankedEntry& slot : ranked) {
    if (slot.entry == &entry) return slot.rank;
  }
  // An entry without a slot keeps its own rank.
  return Urgency{entry.job.urgency, entry.job.deadline};
}

// Order is rank, then higher priority, then smaller id. Ids are unique, so two different jobs
// never tie and the choice does not depend on table order.
bool ManagedDispatcher::Precedes(const Entry& a, const Entry& b, const Ranking& ranked) noexcept {
  const Urgency rank_a = Rank(a, ranked);
  const Urgency rank_b = Rank(b, ranked);
  if (MoreUrgent(rank_a, rank_b)) return true;
  if (MoreUrgent(rank_b, rank_a)) return false;
  if (a.job.priority != b.job.priority) return a.job.priority > b.job.priority;
  return a.job.id < b.job.id;
}

// Looks first at the worker's own jobs and turns to other workers only when none of them can run.
// The entry is only chosen here; RunNext assigns it to the worker.
ManagedDispatcher::Entry* ManagedDispatcher::Select(std::uint32_t worker, Pass pass, const Ranking& ranked,
                                                    bool& give_up) {
  const auto eligible = [&](Entry& entry) {
    if (!Queued(entry.state) || !Ready(entry) || !MemoryFits(entry)) return false;
    return pass == Pass::Any || (entry.job.memory_known && entry.job.memory_bytes == 0);
  };

  Entry* best = nullptr;
  for (auto& [id, entry] : jobs_) {
    if (entry.worker != worker || !eligible(entry)) continue;
    if (best == nullptr || Precedes(entry, *best, ranked)) best = &entry;
  }
  if (best != nullptr || !work_stealing_) return best;

  // Take over a queued job of another worker when enough work is ahead of it there.
  const auto own_load = WorkerLoad(worker, 0);
  if (!own_load) {
    give_up = true;
    return nullptr;
  }
  std::uint64_t best_gain = 0;
  for (auto& [id, entry] : jobs_) {
    if (entry.worker == worker || !eligible(entry) || entry.job.cpus.count(worker) == 0) continue;
    // Skips a job whose cost would overflow this worker's load once moved.
    if (entry.job.cost > kU64Max - *own_load) continue;
    std::uint64_t ahead = 0;
    bool overflow = false;
    for (const auto& [other_id, other] : jobs_) {
      if (other.worker != entry.worker || &other == &entry) continue;
      // Only work that would run before this job counts: what occupies the worker, and ready
      // queued jobs that precede it.
      const bool counts = Occupies(other) || (Queued(other.state) && Ready(other) && Precedes(other, entry, ranked));
      if (!counts) continue;
      if (other.job.cost > kU64Max - ahead) {
        overflow = true;
        break;
      }
      ahead += other.job.cost;
    }
    // Waiting must cost more than moving. With 30 ahead and a move cost of 10 the gain is 20; with
    // 10 ahead the job stays where it is.
    if (overflow || ahead <= entry.job.move_cost) continue;
    const std::uint64_t gain = ahead - entry.job.move_cost;
    bool replace = best == nullptr;
    if (!replace) {
      const Urgency mine = Rank(entry, ranked);
      const Urgency theirs = Rank(*best, ranked);
      if (MoreUrgent(mine, theirs)) {
        replace = true;
      } else if (!MoreUrgent(theirs, mine)) {
        if (entry.job.priority != best->job.priority) {
          replace = entry.job.priority > best->job.priority;
        } else if (gain != best_gain) {
          replace = gain > best_gain;
        } else {
          replace = entry.job.id < best->job.id;
        }
      }
    }
    if (replace) {
      best = &entry;
      best_gain = gain;
    }
  }
  return best;
}

// Runs at most one job on the calling thread, with the mutex released while the work runs and
// while it is destroyed. A successful run moves the revision twice, at the start and at the end.
std::optional<ManagedDispatcher::RunOutcome> ManagedDispatcher::RunNext(std::uint32_t worker) {
  std::unique_lock lock(mutex_);
  if (!active_ || workers_.count(worker) == 0) return std::nullopt;
  // A worker holds one job at a time, counting one whose work is still being released.
  for (const auto& [id, entry] : jobs_) {
    if (entry.worker == worker && Occupies(entry)) return std::nullopt;
  }

  const Ranking ranked = RankQueued();
  Entry* chosen = nullptr;
  // If the lease runs out between selection and the recheck, the second pass looks only for jobs
  // that need no memory; those pass MemoryFits without the clock.
  for (const Pass pass : {Pass::Any, Pass::NoMemory}) {
    bool give_up = false;
    Entry* best = Select(worker, pass, ranked, give_up);
    if (best == nullptr) return std::nullopt;
    // The lease clock may have moved on during the selection.
    if (MemoryFits(*best)) {
      chosen = best;
      break;
    }
  }
  if (chosen == nullptr) return std::nullopt;

  // Last point of refusal: the entry is untouched until the revision has moved.
  if (!Advance()) return std::nullopt;
  Entry& entry = *chosen;
  RunOutcome outcome{entry.job.id, JobState::Completed};
  entry.worker = worker;
  std::shared_ptr<std::atomic<bool>> cancel_flag = entry.cancel_flag;
  // Moved out so that the call and the destruction below can happen without the mutex.
  Work work = std::move(entry.work);
  entry.work = nullptr;
  entry.state = JobState::Running;
  lock.unlock();

  JobState result = JobState::Completed;
  try {
    work(WorkContext{cancel_flag});
  } catch (...) {
    result = JobState::Failed;
  }

  lock.lock();
  // Cancellation overrides the outcome, whether the work returned normally or threw.
  if (!active_ || canceled_->load() || cancel_flag->load()) result = JobState::Canceled;
  entry.state = result;
  // Set in the same locked section as the final state; otherwise a dependent job could see
  // Completed and start before the work is destroyed.
  entry.releasing = true;
  lock.unlock();

  // Captured state is destroyed here, unlocked, so its destructors may call the dispatcher.
  work = nullptr;

  lock.lock();
  entry.releasing = false;
  // The result is ignored on purpose of the flow: the job has ended, and even if this cancels the
  // dispatcher its outcome is still returned.
  Advance();
  outcome.state = result;
  return outcome;
}

// The revision in the view is the one Apply expects back, so a decision based on a view that has
// since changed is refused.
DispatchView ManagedDispatcher::Snapshot() {
  std::unique_lock lock(mutex_);
  DispatchView view;
  view.revision = revision_;
  const Ranking ranked = RankQueued();
  for (const std::uint32_t worker : workers_) {
    view.workers.push_back(WorkerQueue{worker, owner_, generation_, {}});
  }
  for (const auto& [id, entry] : jobs_) {
    const bool started = Occupies(entry);
    // Queued jobs appear only if they could run now; an inactive dispatcher still shows the jobs
    // that occupy a worker.
    const bool shown = started || (active_ && Queued(entry.state) && Ready(entry) && MemoryFits(entry));
    if (!shown) continue;
    ManagedJob job = entry.job;
    job.started = started ? 1 : 0;
    const Urgency rank = Rank(entry, ranked);
    // The copy carries the inherited rank, so a reader of the view sees the order RunNext uses;
    // the entry keeps its own values.
    job.urgency = rank.urgency;
    job.deadline = rank.deadline;
    for (WorkerQueue& queue : view.workers) {
      // Moving inside the loop is sound because each worker has just one queue in the view.
      if (queue.worker == entry.worker) queue.jobs.push_back(std::move(job));
    }
  }
  return view;
}

// Moves one queued job to another worker if the decision, the snapshot and the present table all
// agree. Nothing changes until every check has passed.
bool ManagedDispatcher::Apply(const MoveDecision& decision, std::uint64_t revision, const ActivitySnapshot& snapshot) {
  std::unique_lock lock(mutex_);
  if (!active_ || revision != revision_ || !snapshot.valid) return false;
  // The snapshot's context is its boot id.
  if (!ValidIdentifier(snapshot.boot_id)) return false;
  // Sequences must rise: after 7 was applied, 7 and 6 are refused. A refused decision does not use
  // up its number.
  if (snapshot.sequence == 0 || snapshot.sequence != decision.sequence || snapshot.sequence <= last_sequence_) {
    return false;
  }
  if (snapshot.generation != generation_) return false;
  // The CPUs allowed to the observed thread must be exactly the worker set, and all of them must
  // be online.
  if (snapshot.allowed_cpus != workers_ || !ValidCpuSet(snapshot.online_cpus) ||
      !Subset(workers_, snapshot.online_cpus)) {
    return false;
  }
  if (decision.owner != owner_ || decision.generation != generation_ || decision.from_worker == decision.to_worker ||
      workers_.count(decision.from_worker) == 0 || workers_.count(decision.to_worker) == 0 ||
      decision.reason != kMoveReason) {
    return false;
  }
  const auto it = jobs_.find(decision.job);
  if (it == jobs_.end()) return false;
  Entry& entry = it->second;
  if (entry.worker != decision.from_worker || !Queued(entry.state) || entry.job.cpus.count(decision.to_worker) == 0) {
    return false;
  }
  if (!Ready(entry) || !MemoryFits(entry)) return false;
  // The job is still listed under its old worker, so its cost is added to the target's load
  // exactly once.
  if (!WorkerLoad(decision.to_worker, entry.job.cost)) return false;
  if (!Advance()) return false;
  entry.worker = decision.to_worker;
  last_sequence_ = decision.sequence;
  return true;
}

}  // namespace ostrel::core
