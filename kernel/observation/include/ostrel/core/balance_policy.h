#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/managed_job.h"
#include "ostrel/core/move_decision.h"

namespace ostrel::core {

struct PolicyConfig {
  std::uint64_t cooldown_ns = 0;
  std::uint64_t history_length = 0;
  std::uint64_t hysteresis_samples = 0;
  double imbalance_threshold = 0;
  double balanced_band = 0;
  std::uint64_t max_workers = 0;
  std::uint64_t max_jobs = 0;
  bool qualified = false;
};

// The one profile the policy is cleared to plan with.
bool SupportedPolicyConfig(const PolicyConfig& config);

// Decides from a short history of per-CPU activity and the worker queues whether one queued
// job should move to even out the CPUs' useful load. Single-threaded; never blocks.
class BalancePolicy {
 public:
  BalancePolicy(std::string name, PolicyConfig config);

  PolicyResult Observe(const ActivitySnapshot& snapshot, const std::vector<WorkerQueue>& queues);
  bool ObserveSample(const ActivitySnapshot& snapshot);
  bool Acknowledge(const MoveDecision& decision, ApplyOutcome outcome);
  void CancelGeneration(std::uint64_t generation);
  void ClearObservation();
  void InvalidateObservation();
  void BeginWorkBatch();
  void Reset();

 private:
  PolicyResult Refuse(const char* reason);
  void DiscardHistory();

  std::uint64_t canceled_generation_ = 0;
  bool has_canceled_generation_ = false;
  std::optional<MoveDecision> applied_;
  std::string name_;
  PolicyConfig config_;
  std::optional<ActivitySnapshot> observation_;
  std::optional<ActivitySnapshot> admitted_;
  std::map<std::uint32_t, WorkerQueue> planned_queues_;
  std::deque<ActivitySnapshot> history_;
  std::uint64_t over_threshold_count_ = 0;
  bool armed_ = false;
  std::optional<MoveDecision> pending_;
  std::uint64_t last_move_ns_ = 0;
};

}  // namespace ostrel::core
