/*
 * Ties observation, planning and dispatch together so that a batch of jobs lives only as long as
 * the observation it was started from. Observe stores the latest snapshot and cancels the
 * dispatcher when the host picture changes; StartBatch builds a new dispatcher from that snapshot
 * and hands out a batch number. Later calls on a batch pass that number, and Current decides
 * whether it still counts. Balance takes a plan from the adapter, applies it to the dispatcher and
 * reports the result back.
 */
#include "ostrel/core/service_coordinator.h"

#include <limits>
#include <utility>

#include "ostrel/core/linux_lifecycle.h"

namespace ostrel::core {

ServiceCoordinator::ServiceCoordinator(std::string name, PolicyConfig config, ClientContract contract)
    : name_(std::move(name)), config_(config), adapter_(name_, config_, std::move(contract)) {}

ServiceCoordinator::~ServiceCoordinator() {
  CancelDispatcher();
  adapter_.BeginWorkBatch();
}

void ServiceCoordinator::CancelDispatcher() {
  if (dispatcher_) dispatcher_->Cancel();
}

ActivitySnapshot ServiceCoordinator::Observe(const RawSample& sample) {
  try {
    ActivitySnapshot snapshot = adapter_.ObserveRaw(sample);
    if (dispatcher_) {
      // Compared before last_ is overwritten. A snapshot can be valid and still end the batch,
      // since the dispatcher was built for the old generation and CPU set.
      const bool changed = !snapshot.valid || snapshot.generation != last_.generation ||
                           snapshot.boot_id != last_.boot_id || snapshot.online_cpus != last_.online_cpus ||
                           snapshot.allowed_cpus != last_.allowed_cpus;
      if (changed) dispatcher_->Cancel();
    }
    last_ = std::move(snapshot);
    return last_;
  } catch (...) {
    // After a throw the old snapshot must not stay usable, or a batch could start or go on from an
    // observation that was never refreshed.
    InvalidateObservation();
    throw;
  }
}

void ServiceCoordinator::InvalidateObservation() noexcept {
  last_.valid = false;
  adapter_.InvalidateObservation();
  CancelDispatcher();
}

std::optional<std::uint64_t> ServiceCoordinator::StartBatchImpl(std::optional<std::uint64_t> budget,
                                                                ManagedDispatcher::Clock clock) {
  if (!adapter_.Connection().connected || !last_.valid) return std::nullopt;
  // Refusing at the maximum keeps ++batch_ from wrapping to 0, the number Current treats as no
  // batch.
  if (last_.allowed_cpus.size() > config_.max_workers || batch_ == std::numeric_limits<std::uint64_t>::max()) {
    return std::nullopt;
  }
  if (dispatcher_) {
    const LifecycleCounts counts = dispatcher_->Lifecycle();
    // Running jobs block a new batch even after a cancel; queued ones block it only while the
    // dispatcher is active, because a canceled queue will not be worked off.
    if (counts.running != 0 || (counts.active && counts.queued != 0)) return std::nullopt;
    dispatcher_->Cancel();
  }
  adapter_.BeginWorkBatch();
  dispatcher_ = std::make_shared<ManagedDispatcher>(name_, last_.generation, last_.allowed_cpus, config_.qualified,
                                                    budget, std::move(clock));
  // An inactive dispatcher stays stored but gets no number, and Current refuses the earlier number
  // too because it asks for active().
  if (!dispatcher_->active()) return std::nullopt;
  return ++batch_;
}

std::optional<std::uint64_t> ServiceCoordinator::StartBatch(std::optional<std::uint64_t> budget) {
  return StartBatchImpl(budget, {});
}

std::optional<std::uint64_t> ServiceCoordinator::StartMemoryBatch(ManagedDispatcher::Clock clock) {
  // An empty clock is replaced here; the budget starts at zero, so jobs that need memory wait
  // until a lease is set.
  if (!clock) clock = &MemoryBudgetMonotonicNs;
  return StartBatchImpl(std::uint64_t{0}, std::move(clock));
}

void ServiceCoordinator::StopBatch() {
  CancelDispatcher();
  adapter_.BeginWorkBatch();
}

bool ServiceCoordinator::Current(std::uint64_t batch) const {
  return batch != 0 && batch == batch_ && dispatcher_ && dispatcher_->active() && last_.valid &&
         adapter_.Connection().connected;
}

bool ServiceCoordinator::Register(std::uint64_t batch, std::uint32_t worker, ManagedJob job,
                                  ManagedDispatcher::Work work, std::vector<std::string> dependencies) {
  if (!Current(batch)) return false;
  return dispatcher_->Register(worker, std::move(job), std::move(work), std::move(dependencies));
}

bool ServiceCoordinator::ReviseQueued(std::uint64_t batch, std::uint64_t revision, ManagedJob job) {
  return Current(batch) && dispatcher_->ReviseQueued(revision, std::move(job));
}

bool ServiceCoordinator::CancelJob(std::uint64_t batch, std::uint64_t revision, const std::string& id) {
  return Current(batch) && dispatcher_->CancelJob(revision, id);
}

bool ServiceCoordinator::SetMemoryBudget(std::uint64_t batch, std::uint64_t revision, std::uint64_t bytes) {
  return Current(batch) && dispatcher_->SetMemoryBudget(revision, bytes);
}

bool ServiceCoordinator::SetMemoryBudgetLease(std::uint64_t batch, std::uint64_t revision, MemoryBudgetLease lease) {
  return Current(batch) && dispatcher_->SetMemoryBudgetLease(revision, lease);
}

std::optional<ServiceWorker> ServiceCoordinator::Worker(std::uint64_t batch) const {
  if (!Current(batch)) return std::nullopt;
  // The handle shares ownership, so a caller may keep it after the batch is superseded and will
  // then see an inactive dispatcher.
  return ServiceWorker{dispatcher_};
}

BalanceOutcome ServiceCoordinator::Balance(std::uint64_t batch) {
  if (!Current(batch)) {
    return BalanceOutcome{static_cast<std::uint32_t>(PolicyStatus::Rejected), std::nullopt, "inactive_work_batch", false};
  }
  const DispatchView view = dispatcher_->Snapshot();
  PolicyResult plan = adapter_.Plan(view.workers);
  bool applied = false;
  if (plan.decision) {
    // The plan was made from this view, so its revision goes along with the decision for Apply to
    // check against.
    applied = dispatcher_->Apply(*plan.decision, view.revision, last_);
    const ApplyOutcome outcome = applied ? ApplyOutcome::Applied : ApplyOutcome::NotApplied;
    // The adapter hears about a move that was not applied as well. If it refuses the
    // acknowledgement, planner and dispatcher may disagree about where the job is, so the batch
    // ends, even if the move went through.
    if (!adapter_.Acknowledge(*plan.decision, outcome)) {
      dispatcher_->Cancel();
      return BalanceOutcome{static_cast<std::uint32_t>(PolicyStatus::Rejected), std::nullopt,
                            "dispatch_acknowledgement_failed", false};
    }
  }
  return BalanceOutcome{plan.status, std::move(plan.decision), std::move(plan.reason), applied};
}

void ServiceCoordinator::Disconnect() {
  CancelDispatcher();
  // Work is stopped and the adapter's batch state reset before the connection goes away.
  adapter_.BeginWorkBatch();
  adapter_.Disconnect();
}

}  // namespace ostrel::core
