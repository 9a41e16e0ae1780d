#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/core/managed_dispatcher.h"
#include "ostrel/core/platform_adapter.h"

namespace ostrel::core {

// Shared ownership of one batch's dispatcher, handed to the worker batch that runs it.
struct ServiceWorker {
  std::shared_ptr<ManagedDispatcher> dispatcher;
};

struct BalanceOutcome {
  std::uint32_t status = 0;
  std::optional<MoveDecision> decision;
  std::string reason;
  bool applied = false;
};

// Ties observation to scheduling for one client: owns the client's adapter, remembers the last
// snapshot and owns the current work batch. Every batch operation names the batch number and
// is refused unless it is the current, usable batch. No lock of its own: callers serialise.
class ServiceCoordinator {
 public:
  ServiceCoordinator(std::string name, PolicyConfig config, ClientContract contract);
  ~ServiceCoordinator();
  ServiceCoordinator(const ServiceCoordinator&) = delete;
  ServiceCoordinator& operator=(const ServiceCoordinator&) = delete;

  ActivitySnapshot Observe(const RawSample& sample);
  void InvalidateObservation() noexcept;

  std::optional<std::uint64_t> StartBatch(std::optional<std::uint64_t> budget);
  std::optional<std::uint64_t> StartMemoryBatch(ManagedDispatcher::Clock clock);
  void StopBatch();
  bool Current(std::uint64_t batch) const;

  bool Register(std::uint64_t batch, std::uint32_t worker, ManagedJob job, ManagedDispatcher::Work work,
                std::vector<std::string> dependencies);
  bool ReviseQueued(std::uint64_t batch, std::uint64_t revision, ManagedJob job);
  bool CancelJob(std::uint64_t batch, std::uint64_t revision, const std::string& id);
  bool SetMemoryBudget(std::uint64_t batch, std::uint64_t revision, std::uint64_t bytes);
  bool SetMemoryBudgetLease(std::uint64_t batch, std::uint64_t revision, MemoryBudgetLease lease);
  std::optional<ServiceWorker> Worker(std::uint64_t batch) const;
  BalanceOutcome Balance(std::uint64_t batch);
  void Disconnect();

  const ActivitySnapshot& Last() const { return last_; }
  const PlatformAdapter& Adapter() const { return adapter_; }

 private:
  std::optional<std::uint64_t> StartBatchImpl(std::optional<std::uint64_t> budget, ManagedDispatcher::Clock clock);
  void CancelDispatcher();

  std::string name_;
  PolicyConfig config_;
  PlatformAdapter adapter_;
  ActivitySnapshot last_;
  std::shared_ptr<ManagedDispatcher> dispatcher_;
  std::uint64_t batch_ = 0;
};

}  // namespace ostrel::core
