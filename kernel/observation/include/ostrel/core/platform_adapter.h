#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ostrel/core/balance_policy.h"
#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/managed_job.h"
#include "ostrel/core/move_decision.h"
#include "ostrel/core/raw_sample.h"

namespace ostrel::core {

enum class AdapterOperation : std::int32_t {
  Observe = 0,
  Plan = 1,
  Acknowledge = 2,
  QualifiedDispatch = 3,
  TrustAndUpdate = 4,
};

struct ClientContract {
  std::uint32_t version_major = 0;
  std::uint32_t version_minor = 0;
  std::vector<AdapterOperation> required;
};

struct AdapterConnection {
  bool connected = false;
  std::uint32_t version_major = 1;
  std::uint32_t version_minor = 0;
  std::string status = "not_negotiated";
};

// The one front through which a client reaches CPU sampling and the balance policy: it offers
// exactly the operations negotiated at construction and refuses every other call with a word.
class PlatformAdapter {
 public:
  PlatformAdapter(std::string owner, PolicyConfig config, ClientContract contract);

  const AdapterConnection& Connection() const { return connection_; }
  bool Can(AdapterOperation operation) const;

  ActivitySnapshot ObserveRaw(const RawSample& raw);
  void InvalidateObservation();
  PolicyResult Plan(const std::vector<WorkerQueue>& queues);
  bool Acknowledge(const MoveDecision& decision, ApplyOutcome outcome);
  void CancelGeneration(std::uint64_t generation);
  void BeginWorkBatch();
  void Disconnect();

 private:
  // The word that refuses the contract, or nothing when it is compatible.
  std::optional<const char*> Negotiate(const std::string& owner, const PolicyConfig& config,
                                       const ClientContract& contract);

  AdapterConnection connection_;
  std::set<AdapterOperation> operations_;
  CpuSampler sampler_;
  BalancePolicy policy_;
  std::optional<ActivitySnapshot> last_snapshot_;
};

}  // namespace ostrel::core
