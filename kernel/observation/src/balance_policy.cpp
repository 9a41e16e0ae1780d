/*
 * Decides from CPU samples and worker queues whether moving one queued job would even out the
 * load, and answers with a status and at most one planned move. Observe passes each sample through
 * ObserveSample, checks the queues, averages CPU use over four samples, waits until an imbalance
 * has lasted and then ranks the possible moves by queue pressure. admitted_ guards the order of
 * samples, while observation_, history_ and the armed state carry evidence between calls. A plan
 * stays pending until Acknowledge reports its outcome, which must happen before the next newer
 * sample, since that drops the plan and the history.
 */
#include "ostrel/core/balance_policy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "ostrel/core/identifier_rules.h"
#include "ostrel/core/queue_pressure.h"

namespace ostrel::core {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMinIntervalNs = 125'000'000;
constexpr std::uint64_t kMaxIntervalNs = 1'000'000'000;
// The shares are rounded doubles, so their sum may miss 100 by this much: 99.999995 passes,
// 99.9999 does not.
constexpr double kRowSumTolerance = 1e-5;

PolicyResult Answer(PolicyStatus status, const char* reason) {
  return PolicyResult{static_cast<std::uint32_t>(status), std::nullopt, reason};
}

bool SameContext(const ActivitySnapshot& a, const ActivitySnapshot& b) {
  return a.boot_id == b.boot_id && a.generation == b.generation && a.online_cpus == b.online_cpus &&
         a.allowed_cpus == b.allowed_cpus;
}

bool ValidPercent(double v) { return std::isfinite(v) && v >= 0.0 && v <= 100.0; }

// ObserveSample has already matched the row count to the online CPUs, so refusing foreign and
// repeated CPUs here leaves exactly one row per online CPU.
bool ValidRows(const ActivitySnapshot& s) {
  CpuSet seen;
  for (const CoreInterval& row : s.cores) {
    if (s.online_cpus.count(row.cpu) == 0 || !seen.insert(row.cpu).second) return false;
    const double parts[] = {row.useful_percent, row.interrupt_percent, row.iowait_percent, row.idle_percent,
                            row.steal_percent};
    double sum = 0;
    for (const double part : parts) {
      if (!ValidPercent(part)) return false;
      sum += part;
    }
    if (std::fabs(100.0 - sum) > kRowSumTolerance) return false;
  }
  return true;
}

bool SameRow(const CoreInterval& a, const CoreInterval& b) {
  return a.useful_percent == b.useful_percent && a.interrupt_percent == b.interrupt_percent &&
         a.iowait_percent == b.iowait_percent && a.idle_percent == b.idle_percent &&
         a.steal_percent == b.steal_percent;
}

// The same sample delivered again: every admitted row is found with identical values.
bool SameDelivery(const ActivitySnapshot& admitted, const ActivitySnapshot& s) {
  if (admitted.interval_ns != s.interval_ns || admitted.valid != s.valid || admitted.reason != s.reason ||
      admitted.cores.size() != s.cores.size()) {
    return false;
  }
  // Rows are matched by CPU and not by position, so a repeat with its rows in another order still
  // counts as the same sample.
  for (const CoreInterval& old_row : admitted.cores) {
    bool found = false;
    for (const CoreInterval& new_row : s.cores) {
      if (new_row.cpu == old_row.cpu && SameRow(old_row, new_row)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The memory fields take no part, so a change in them alone does not outdate a pending plan.
bool SameJob(const ManagedJob& a, const ManagedJob& b) {
  return a.id == b.id && a.generation == b.generation && a.owner == b.owner && a.started == b.started &&
         a.urgency == b.urgency && a.deadline == b.deadline && a.cost == b.cost && a.priority == b.priority &&
         a.move_cost == b.move_cost && a.cpus == b.cpus;
}

bool SameQueues(const std::vector<WorkerQueue>& queues, const std::map<std::uint32_t, WorkerQueue>& planned) {
  if (planned.size() != queues.size()) return false;
  for (const WorkerQueue& queue : queues) {
    const auto it = planned.find(queue.worker);
    if (it == planned.end()) return false;
    const WorkerQueue& old = it->second;
    if (old.owner != queue.owner || old.generation != queue.generation || old.jobs.size() != queue.jobs.size()) {
      return false;
    }
    // Job order within a queue counts, while the order of the queues does not: jobs a, b against
    // b, a is a changed queue.
    for (std::size_t i = 0; i < queue.jobs.size(); ++i) {
      if (!SameJob(old.jobs[i], queue.jobs[i])) return false;
    }
  }
  return true;
}

struct Candidate {
  MoveDecision decision;
  detail::PressureScore improvement;
  std::uint64_t max_load_after = 0;
  std::uint64_t target_load_after = 0;
  std::uint32_t urgency = 0;
  std::uint64_t priority = 0;
  std::uint64_t move_cost = 0;
  std::uint64_t deadline = 0;
};

// 0 stands for no deadline, so 300 comes before 500 and 500 before 0; with equal values neither
// side is earlier.
bool EarlierDeadline(std::uint64_t a, std::uint64_t b) { return a != 0 && (b == 0 || a < b); }

// True when `c` beats `best` by the first rule that tells them apart.
bool Better(const Candidate& c, const Candidate& best) {
  if (c.improvement != best.improvement) return best.improvement < c.improvement;
  if (c.max_load_after != best.max_load_after) return c.max_load_after < best.max_load_after;
  if (c.target_load_after != best.target_load_after) return c.target_load_after < best.target_load_after;
  if (c.urgency != best.urgency) return c.urgency < best.urgency;
  if (EarlierDeadline(c.deadline, best.deadline)) return true;
  if (EarlierDeadline(best.deadline, c.deadline)) return false;
  if (c.priority != best.priority) return c.priority > best.priority;
  // Observe admits no job id twice, so id and target settle any remaining tie and the choice does
  // not depend on the order in which candidates turn up.
  return std::tie(c.move_cost, c.decision.job, c.decision.to_worker) <
         std::tie(best.move_cost, best.decision.job, best.decision.to_worker);
}

}  // namespace

bool SupportedPolicyConfig(const PolicyConfig& config) {
  return config.qualified && config.cooldown_ns == 250'000'000 && config.history_length == 4 &&
         config.hysteresis_samples == 3 && config.imbalance_threshold == 10.0 && config.balanced_band == 5.0 &&
         config.max_workers >= 1 && config.max_workers <= 256 && config.max_jobs == 8;
}

BalancePolicy::BalancePolicy(std::string name, PolicyConfig config) : name_(std::move(name)), config_(config) {}

// Restarts the averages and the hysteresis but keeps observation_, pending_ and last_move_ns_, so
// a cooldown goes on running.
void BalancePolicy::DiscardHistory() {
  history_.clear();
  over_threshold_count_ = 0;
  armed_ = false;
}

// admitted_ and the canceled generation survive, so a sample older than the last admitted one is
// still refused afterwards.
void BalancePolicy::ClearObservation() {
  observation_.reset();
  DiscardHistory();
  pending_.reset();
  planned_queues_.clear();
  applied_.reset();
  last_move_ns_ = 0;
}

void BalancePolicy::BeginWorkBatch() { ClearObservation(); }

void BalancePolicy::InvalidateObservation() {
  ClearObservation();
  // With no admitted sample to follow, the next one may start at any nonzero sequence and any
  // time.
  admitted_.reset();
}

void BalancePolicy::Reset() {
  InvalidateObservation();
  has_canceled_generation_ = false;
}

// Keeps the highest canceled generation: 5 followed by 3 leaves 5. The separate flag lets
// generation 0 be canceled too.
void BalancePolicy::CancelGeneration(std::uint64_t generation) {
  if (!has_canceled_generation_ || canceled_generation_ < generation) {
    canceled_generation_ = generation;
    has_canceled_generation_ = true;
  }
  if (observation_ && observation_->generation <= generation) ClearObservation();
}

// admitted_ stays, so after a refusal over the queues the same sample can be delivered again with
// corrected ones.
PolicyResult BalancePolicy::Refuse(const char* reason) {
  ClearObservation();
  return Answer(PolicyStatus::Rejected, reason);
}

bool BalancePolicy::ObserveSample(const ActivitySnapshot& s) {
  const auto reject = [this] {
    ClearObservation();
    return false;
  };
  if (!s.valid || !ValidIdentifier(s.boot_id) || s.sequence == 0) return reject();
  if (!ValidCpuSet(s.online_cpus) || !ValidCpuSet(s.allowed_cpus) || !Subset(s.allowed_cpus, s.online_cpus)) {
    return reject();
  }
  // The last test keeps the start of the interval, monotonic_ns - interval_ns, from falling before
  // 0.
  if (s.cores.size() != s.online_cpus.size() || s.interval_ns < kMinIntervalNs || s.interval_ns > kMaxIntervalNs ||
      s.monotonic_ns < s.interval_ns) {
    return reject();
  }
  if (!ValidRows(s)) return reject();

  if (admitted_ && SameContext(*admitted_, s)) {
    // An exact repeat is accepted without touching any state; the same sequence and time with
    // other values is a contradiction and is rejected.
    if (s.sequence == admitted_->sequence && s.monotonic_ns == admitted_->monotonic_ns) {
      return SameDelivery(*admitted_, s) ? true : reject();
    }
    if (s.sequence <= admitted_->sequence || s.monotonic_ns <= admitted_->monotonic_ns) return reject();
    // Intervals must join up. After a sample at 1000 ms, one at 1250 ms with a 250 ms interval
    // follows on, 300 ms would overlap and is rejected, and 200 ms leaves a gap that clears the
    // evidence.
    const std::uint64_t elapsed = s.monotonic_ns - admitted_->monotonic_ns;
    if (s.interval_ns > elapsed) return reject();
    if (s.interval_ns < elapsed) ClearObservation();
  } else if (admitted_) {
    // Another boot, generation or CPU set begins a new series, so sequence and time are not
    // compared across the change.
    ClearObservation();
  }
  // A plan holds only for the sample it was made from; a newer one arriving before Acknowledge
  // drops it and starts the warm-up again.
  if (pending_ && pending_->sequence != s.sequence) {
    pending_.reset();
    planned_queues_.clear();
    DiscardHistory();
  }
  admitted_ = s;
  return true;
}

PolicyResult BalancePolicy::Observe(const ActivitySnapshot& s, const std::vector<WorkerQueue>& queues) {
  if (!ValidIdentifier(name_) || !SupportedPolicyConfig(config_)) return Refuse("unsupported_profile");
  if (!ObserveSample(s)) return Refuse("invalid_observation");
  // Together with the identity checks in the loop, equal counts mean exactly one queue for each
  // allowed CPU.
  if (queues.size() != s.allowed_cpus.size() || queues.size() > config_.max_workers) {
    return Refuse("incomplete_worker_set");
  }

  std::map<std::uint32_t, std::uint64_t> loads;
  std::set<std::string> job_ids;
  std::uint64_t job_count = 0;
  for (const WorkerQueue& queue : queues) {
    if (s.allowed_cpus.count(queue.worker) == 0 || loads.count(queue.worker) != 0 || queue.owner != name_ ||
        queue.generation != s.generation) {
      return Refuse("worker_identity");
    }
    std::uint64_t load = 0;
    for (const ManagedJob& job : queue.jobs) {
      // The count runs over all queues together, not per worker.
      if (++job_count > config_.max_jobs) return Refuse("invalid_job");
      if (!ValidIdentifier(job.id) || !job_ids.insert(job.id).second || job.owner != name_ ||
          job.generation != queue.generation || job.urgency > 3 || job.started > 1 || !ValidCpuSet(job.cpus) ||
          !Subset(job.cpus, s.online_cpus) || job.cpus.count(queue.worker) == 0) {
        return Refuse("invalid_job");
      }
      if (job.cost == 0) return Refuse("unknown_cost");
      if (job.cost > kU64Max - load) return Refuse("cost_overflow");
      load += job.cost;
    }
    loads.emplace(queue.worker, load);
  }

  // The sample is admitted but not recorded in observation_ or history_, so a canceled generation
  // gathers no evidence.
  if (has_canceled_generation_ && s.generation <= canceled_generation_) {
    return Answer(PolicyStatus::NoMove, "generation_canceled");
  }
  // A repeated sample with changed queues voids the plan, and a later Acknowledge of it answers
  // false.
  if (pending_ && !SameQueues(queues, planned_queues_)) {
    pending_.reset();
    planned_queues_.clear();
    DiscardHistory();
  }
  if (observation_) {
    if (!SameContext(*observation_, s)) {
      ClearObservation();
    } else if (s.sequence == observation_->sequence && s.monotonic_ns == observation_->monotonic_ns) {
      // Returning before the history is extended keeps a repeat from counting twice towards the
      // averages and the hysteresis.
      return Answer(PolicyStatus::Waiting, "duplicate_sample");
    } else if (s.sequence <= observation_->sequence || s.monotonic_ns <= observation_->monotonic_ns) {
      return Refuse("stale_observation");
    } else if (s.monotonic_ns - observation_->monotonic_ns != s.interval_ns) {
      DiscardHistory();
    }
  }
  observation_ = s;

  // After an applied move, wait until the job no longer shows up outside its target. A job that
  // has left all queues ends the wait too; samples seen while waiting stay out of the history.
  if (applied_) {
    for (const WorkerQueue& queue : queues) {
      if (queue.worker == applied_->to_worker) continue;
      for (const ManagedJob& job : queue.jobs) {
        if (job.id == applied_->job) return Answer(PolicyStatus::Waiting, "awaiting_placement_readback");
      }
    }
    applied_.reset();
  }

  history_.push_back(s);
  while (history_.size() > config_.history_length) history_.pop_front();
  if (history_.size() < config_.history_length) return Answer(PolicyStatus::Waiting, "warming");

  long double total = 0;
  std::map<std::uint32_t, long double> sums;
  // Each sample weighs by its length: 40 percent over three 250 ms intervals and 80 percent over
  // one of 500 ms average to 56, not 50.
  for (const ActivitySnapshot& sample : history_) {
    total += static_cast<long double>(sample.interval_ns);
    for (const CoreInterval& row : sample.cores) {
      if (s.allowed_cpus.count(row.cpu) == 0) continue;
      sums[row.cpu] += static_cast<long double>(sample.interval_ns) * static_cast<long double>(row.useful_percent);
    }
  }
  // The averages stay in long double for the source test below; the spread is taken between
  // the largest and smallest average rounded to double.
  std::map<std::uint32_t, long double> average;
  double lowest = 100;
  double highest = 0;
  for (const auto& [cpu, sum] : sums) {
    const long double value = sum / total;
    average[cpu] = value;
    lowest = std::min(lowest, static_cast<double>(value));
    highest = std::max(highest, static_cast<double>(value));
  }
  const double spread = highest - lowest;

  if (spread <= config_.balanced_band) {
    armed_ = false;
    over_threshold_count_ = 0;
    return Answer(PolicyStatus::Balanced, "balanced");
  }
  // Between the two limits the state holds: spreads of 12, 8, 12, 13, 14 count 1, 0, 1, 2, 3 and
  // arm, a following 7 stays armed and 5 disarms. Warming samples do not count, so the sixth
  // sample is the earliest that can plan.
  if (spread > config_.imbalance_threshold) {
    ++over_threshold_count_;
  } else if (!armed_) {
    over_threshold_count_ = 0;
  }
  if (over_threshold_count_ >= config_.hysteresis_samples) armed_ = true;
  if (!armed_) return Answer(PolicyStatus::Waiting, "hysteresis");
  if (pending_) return Answer(PolicyStatus::Waiting, "awaiting_acknowledgement");
  // With samples 125 ms apart, the first after a plan waits and the second, at exactly 250 ms, may
  // plan again.
  if (last_move_ns_ != 0 && s.monotonic_ns - last_move_ns_ < config_.cooldown_ns) {
    return Answer(PolicyStatus::Waiting, "cooldown");
  }

  std::uint64_t current_max = 0;
  for (const auto& [worker, load] : loads) current_max = std::max(current_max, load);
  const detail::QueuePressure pressure(loads);
  const detail::PressureScore score = pressure.Score();
  const long double band = config_.balanced_band;
  std::optional<Candidate> best;
  for (const WorkerQueue& queue : queues) {
    const auto source_average = average.find(queue.worker);
    for (const ManagedJob& job : queue.jobs) {
      // A started job cannot be moved, and a move that costs as much as the job itself gains
      // nothing.
      if (job.started != 0 || job.move_cost >= job.cost) continue;
      for (const auto& [target, load] : loads) {
        if (target == queue.worker || job.cpus.count(target) == 0) continue;
        const auto target_average = average.find(target);
        // Queue loads alone do not justify a move: the source CPU must also have been busier than
        // the target by more than the balanced band.
        if (source_average == average.end() || target_average == average.end() ||
            !(source_average->second > target_average->second + band)) {
          continue;
        }
        const auto projection = pressure.Project(queue.worker, target, job.cost, job.move_cost);
        // With loads 10 and 2, moving a job of cost 4 and move cost 1 gives 6 and 7. The pressure
        // falls from 8 to 1 and the maximum from 10 to 7, so the move qualifies.
        if (!projection || projection->max_load > current_max || !(projection->score < score)) continue;
        const detail::PressureScore improvement = detail::Difference(score, projection->score);
        // The gain must exceed the cost of moving; in the example above 7 is more than 1.
        if (!(detail::PressureScore{0, job.move_cost} < improvement)) continue;
        Candidate candidate{MoveDecision{job.id, name_, job.generation, queue.worker, target, s.sequence, kMoveReason},
                            improvement,
                            projection->max_load,
                            projection->target_load,
                            job.urgency,
                            job.priority,
                            job.move_cost,
                            job.deadline};
        if (!best || Better(candidate, *best)) best = std::move(candidate);
      }
    }
  }
  if (!best) return Answer(PolicyStatus::NoMove, "no_beneficial_movable_work");

  pending_ = best->decision;
  planned_queues_.clear();
  // The queues are kept as they were at planning so that SameQueues can later tell whether the
  // plan still fits.
  for (const WorkerQueue& queue : queues) planned_queues_.emplace(queue.worker, queue);
  // The cooldown runs from the planning sample, whatever outcome is acknowledged later.
  last_move_ns_ = s.monotonic_ns;
  return PolicyResult{static_cast<std::uint32_t>(PolicyStatus::MovePlanned), best->decision, "planned_move"};
}

bool BalancePolicy::Acknowledge(const MoveDecision& decision, ApplyOutcome outcome) {
  const auto value = static_cast<std::uint32_t>(outcome);
  // An enum can hold a number outside its named values. Checking before the reset leaves the plan
  // pending after a refused call.
  if (!pending_ || !(decision == *pending_) || value > 3) return false;
  pending_.reset();
  planned_queues_.clear();
  switch (outcome) {
    case ApplyOutcome::Restart:
      DiscardHistory();
      break;
    case ApplyOutcome::GenerationCanceled:
      CancelGeneration(decision.generation);
      break;
    case ApplyOutcome::Applied:
      // History and armed state are kept; the next newer sample first checks that the job has left
      // its old worker.
      applied_ = decision;
      break;
    case ApplyOutcome::NotApplied:
      // The evidence stays valid, so another move can be planned once the cooldown is over.
      break;
  }
  return true;
}

}  // namespace ostrel::core
