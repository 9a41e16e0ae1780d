/*
 * Stands between a client and the sampler and policy, and lets through only the operations agreed
 * on at construction. The constructor negotiates the contract once, and a refusal leaves the
 * adapter unconnected with the reason as its status. After that, ObserveRaw stores the latest
 * snapshot, Plan feeds it to the policy, and Acknowledge reports the outcome of a decision made
 * from that same snapshot.
 */
#include "ostrel/core/platform_adapter.h"

#include <utility>

#include "ostrel/core/identifier_rules.h"

namespace ostrel::core {

PlatformAdapter::PlatformAdapter(std::string owner, PolicyConfig config, ClientContract contract)
    : policy_(owner, config) {
  if (const auto refusal = Negotiate(owner, config, contract)) {
    connection_.status = *refusal;
    return;
  }
  connection_.connected = true;
  connection_.status = "host_contract_compatible";
}

std::optional<const char*> PlatformAdapter::Negotiate(const std::string& owner, const PolicyConfig& config,
                                                      const ClientContract& contract) {
  if (!ValidIdentifier(owner)) return "invalid_local_owner";
  if (contract.version_major != 1 || contract.version_minor != 0) return "unsupported_contract_version";
  if (contract.required.empty() || contract.required.size() > 5) return "invalid_required_operations";
  for (const AdapterOperation operation : contract.required) {
    // Operations are recorded before the contract is accepted. A refusal can leave some behind,
    // but Can also asks for a connection, so they grant nothing.
    if (!operations_.insert(operation).second) return "duplicate_operation";
    const auto value = static_cast<std::int32_t>(operation);
    if (value == 4) return "trust_and_update_providers_unavailable";
    if (value == 3) return "qualified_dispatch_provider_unavailable";
    if (value < 0 || value > 2) return "unsupported_operation";
  }
  // Acknowledge needs Plan, and Plan needs Observe. A contract with only Observe and Acknowledge
  // is refused, and the policy configuration matters only when Plan is requested.
  const bool plan = operations_.count(AdapterOperation::Plan) != 0;
  if (plan) {
    if (operations_.count(AdapterOperation::Observe) == 0) return "missing_operation_dependency";
    if (!SupportedPolicyConfig(config)) return "unqualified_balance_profile";
  } else if (operations_.count(AdapterOperation::Acknowledge) != 0) {
    return "missing_operation_dependency";
  }
  return std::nullopt;
}

bool PlatformAdapter::Can(AdapterOperation operation) const {
  return connection_.connected && operations_.count(operation) != 0;
}

ActivitySnapshot PlatformAdapter::ObserveRaw(const RawSample& raw) {
  if (!Can(AdapterOperation::Observe)) {
    ActivitySnapshot empty;
    empty.reason = "adapter_observation_unavailable";
    return empty;
  }
  try {
    last_snapshot_ = sampler_.Observe(raw);
    policy_.ObserveSample(*last_snapshot_);
    return *last_snapshot_;
  } catch (...) {
    // If the policy throws, the new snapshot is already stored. Clearing everything keeps Plan
    // from working on a sample the policy did not fully take in.
    InvalidateObservation();
    throw;
  }
}

void PlatformAdapter::InvalidateObservation() {
  last_snapshot_.reset();
  sampler_.Reset();
  policy_.InvalidateObservation();
}

PolicyResult PlatformAdapter::Plan(const std::vector<WorkerQueue>& queues) {
  if (!Can(AdapterOperation::Plan)) {
    return PolicyResult{static_cast<std::uint32_t>(PolicyStatus::Rejected), std::nullopt, "operation_not_negotiated"};
  }
  if (!last_snapshot_) return PolicyResult{static_cast<std::uint32_t>(PolicyStatus::Waiting), std::nullopt, "no_sample"};
  if (!last_snapshot_->valid) {
    return PolicyResult{static_cast<std::uint32_t>(PolicyStatus::Waiting), std::nullopt, last_snapshot_->reason};
  }
  return policy_.Observe(*last_snapshot_, queues);
}

bool PlatformAdapter::Acknowledge(const MoveDecision& decision, ApplyOutcome outcome) {
  if (!Can(AdapterOperation::Acknowledge) || !last_snapshot_ || !last_snapshot_->valid ||
      last_snapshot_->sequence != decision.sequence) {
    return false;
  }
  return policy_.Acknowledge(decision, outcome);
}

void PlatformAdapter::CancelGeneration(std::uint64_t generation) {
  if (Can(AdapterOperation::Plan)) policy_.CancelGeneration(generation);
}

void PlatformAdapter::BeginWorkBatch() { policy_.BeginWorkBatch(); }

// Negotiation happens only in the constructor, so a disconnected adapter has to be replaced by a
// new one.
void PlatformAdapter::Disconnect() {
  connection_.connected = false;
  connection_.status = "adapter_disconnected";
  operations_.clear();
  last_snapshot_.reset();
  sampler_.Reset();
  policy_.Reset();
}

}  // namespace ostrel::core
