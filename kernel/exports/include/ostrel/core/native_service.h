#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/core/cpu_set.h"
#include "ostrel/core/linux_memory_budget.h"
#include "ostrel/core/linux_observer.h"
#include "ostrel/core/native_records.h"
#include "ostrel/core/service_coordinator.h"
#include "ostrel/core/worker_batch.h"

#if OSTREL_KERNEL_WITH_BROKER
#include "ostrel/core/protected_broker.h"
#endif

namespace ostrel::core {

#if OSTREL_KERNEL_WITH_BROKER
using NativeBrokerConfig = ProtectedBrokerConfig;
#else
// Built without the broker library: the service has no broker to configure.
struct NativeBrokerConfig {};
#endif

// What a service needs to run memory-budgeted batches.
struct NativeMemoryBinding {
  LinuxMemoryBudgetPolicy policy;
  LinuxMemoryBudgetReader reader;
  LinuxMemoryBudgetClock clock;
  LinuxMemoryScopeReader scope;
  std::uint64_t refresh_period_ns = 0;
};

// Turns one request into one filled snapshot record: observe the machine, account the
// interval, encode the per-core rows (directly, or through per-core worker batches when a
// placement function is given).
class NativeObservationService {
 public:
  static constexpr const char* kOwner = "ostrel-native-observation";

  NativeObservationService(LinuxObservationReader reader, LinuxMonotonicClock clock, WorkerPlacementFactory placement,
                           NativeBrokerConfig broker, std::optional<NativeMemoryBinding> memory);
  NativeObservationService(const NativeObservationService&) = delete;
  NativeObservationService& operator=(const NativeObservationService&) = delete;

  // A new record (freed with delete), or null when it cannot be allocated.
  OstrelNativeSnapshotV1* CreateSnapshot(std::uint32_t mode) noexcept;
  // Fills `record` for one request; never throws.
  void Read(std::uint32_t mode, OstrelNativeSnapshotV1& record) noexcept;

 private:
  void Observe(OstrelNativeSnapshotV1& record);
  bool Encode(const ActivitySnapshot& snapshot, OstrelNativeSnapshotV1& record);
  bool EncodeBatches(const ActivitySnapshot& snapshot, OstrelNativeSnapshotV1& record);

  std::mutex mutex_;
  LinuxObserver observer_;
  ServiceCoordinator coordinator_;
  WorkerPlacementFactory placement_;
#if OSTREL_KERNEL_WITH_BROKER
  ProtectedServiceBroker broker_;
#endif
  std::optional<NativeMemoryBinding> memory_;
};

// The id of the job that writes snapshot row `row` ("snapshot_0", "snapshot_12").
std::string SnapshotJobId(std::size_t row);
// The worker CPU of each of the `jobs` row jobs of one batch, in registration order.
std::vector<std::uint32_t> SnapshotBatchWorkers(const CpuSet& allowed, std::size_t jobs);

// Writes row `index` of the record from the snapshot's row of the same index.
void WriteSnapshotRow(const ActivitySnapshot& snapshot, std::size_t index, OstrelNativeSnapshotV1& record) noexcept;

}  // namespace ostrel::core
