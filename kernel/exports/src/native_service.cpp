/*
 * Serves mode 1 requests one at a time: the observer reads the machine, the coordinator turns the
 * sample into an activity snapshot, and the encoder copies its rows into the record. The status
 * starts as denied, becomes unavailable once the mode is accepted, and ends as baseline or valid
 * only when the later steps succeed. Observer and coordinator keep state between requests, so they
 * are used under the mutex. Rows are written directly, or by jobs in batches of up to eight when a
 * placement function is set.
 */
#include "ostrel/core/native_service.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace ostrel::core {
namespace {

// Equals the length of the record's `cores` array; Observe turns away a larger snapshot before a
// row is written.
constexpr std::size_t kMaxRows = 256;
constexpr std::size_t kRowsPerBatch = 8;
constexpr std::size_t kMaxBatchWorkers = 8;
constexpr std::uint64_t kRowMemoryBytes = 48;
constexpr std::uint64_t kRowCost = 1000;

PolicyConfig ServicePolicy() { return PolicyConfig{250'000'000, 4, 3, 10.0, 5.0, 8, 8, false}; }

ClientContract ServiceContract() { return ClientContract{1, 0, {AdapterOperation::Observe}}; }

// Gives every byte of a freshly allocated record a value: the four fields set below fill the first
// 16 bytes, and the rest is zeroed.
void WriteHeader(OstrelNativeSnapshotV1& record) {
  std::memset(reinterpret_cast<unsigned char*>(&record) + 16, 0, sizeof(record) - 16);
  record.abi_version = 1;
  record.struct_size = sizeof(OstrelNativeSnapshotV1);
  record.status = kOstrelSnapshotDenied;
  record.api_version = 1;
}

}  // namespace

// `index` must be below both the snapshot's row count and 256. Only that row is written, so jobs
// with different indexes do not overlap.
void WriteSnapshotRow(const ActivitySnapshot& snapshot, std::size_t index, OstrelNativeSnapshotV1& record) noexcept {
  const CoreInterval& row = snapshot.cores[index];
  OstrelNativeCoreV1& out = record.cores[index];
  out.cpu_id = row.cpu;
  out.sampling_allowed = snapshot.allowed_cpus.count(row.cpu) != 0 ? 1 : 0;
  out.useful_percent = row.useful_percent;
  out.interrupt_percent = row.interrupt_percent;
  out.iowait_percent = row.iowait_percent;
  out.idle_percent = row.idle_percent;
  out.steal_percent = row.steal_percent;
}

std::string SnapshotJobId(std::size_t row) { return "snapshot_" + std::to_string(row); }

// Round robin over the allowed CPUs: with {2, 5} and three jobs the result is 2, 5, 2.
std::vector<std::uint32_t> SnapshotBatchWorkers(const CpuSet& allowed, std::size_t jobs) {
  std::vector<std::uint32_t> workers;
  if (allowed.empty()) return workers;
  workers.reserve(jobs);
  // The cursor starts at the smallest allowed CPU in every batch and wraps after the largest.
  auto cursor = allowed.begin();
  for (std::size_t n = 0; n < jobs; ++n) {
    workers.push_back(*cursor);
    if (++cursor == allowed.end()) cursor = allowed.begin();
  }
  return workers;
}

NativeObservationService::NativeObservationService(LinuxObservationReader reader, LinuxMonotonicClock clock,
                                                   WorkerPlacementFactory placement, NativeBrokerConfig broker,
                                                   std::optional<NativeMemoryBinding> memory)
    : observer_(std::move(reader), std::move(clock), LinuxLifecycleReader{}),
      coordinator_(kOwner, ServicePolicy(), ServiceContract()),
      placement_(std::move(placement)),
#if OSTREL_KERNEL_WITH_BROKER
      broker_(std::move(broker)),
#endif
      memory_(std::move(memory)) {
  (void)broker;
}

OstrelNativeSnapshotV1* NativeObservationService::CreateSnapshot(std::uint32_t mode) noexcept {
  auto* record = new (std::nothrow) OstrelNativeSnapshotV1;
  if (record != nullptr) {
    Read(mode, *record);
    return record;
  }
  // A mode 1 request that got no record still drops the coordinator's observation, under the same
  // mutex as Read.
  if (mode == 1) {
    try {
      std::lock_guard lock(mutex_);
      coordinator_.InvalidateObservation();
    } catch (...) {
    }
  }
  return nullptr;
}

void NativeObservationService::Read(std::uint32_t mode, OstrelNativeSnapshotV1& record) noexcept {
  WriteHeader(record);
  if (mode != 1) return;
  // From here on, a return that sets no other status reports unavailable.
  record.status = kOstrelSnapshotUnavailable;
  // Declared outside the try so that the mutex is still held in the later catch block, which
  // touches the coordinator.
  std::unique_lock<std::mutex> lock;
  try {
    lock = std::unique_lock<std::mutex>(mutex_);
  } catch (...) {
    return;
  }
  // Every way out releases the lock through `lock`, including the failed encoding.
  try {
    Observe(record);
  } catch (...) {
    coordinator_.InvalidateObservation();
    record.core_count = 0;
    record.status = kOstrelSnapshotUnavailable;
  }
}

void NativeObservationService::Observe(OstrelNativeSnapshotV1& record) {
  const LinuxObservation observation = observer_.Observe();
  // A failed observation carries an empty sample, which the sampler refuses, so the next good
  // observation becomes a baseline.
  const ActivitySnapshot snapshot = coordinator_.Observe(observation.sample);
  if (!observation.ok) return;
  record.generation = snapshot.generation;
  record.sequence = snapshot.sequence;
  record.monotonic_ns = snapshot.monotonic_ns;
  record.interval_ns = snapshot.interval_ns;
  if (!snapshot.valid) {
    record.status = kOstrelSnapshotBaseline;
    return;
  }
  // Too many rows leaves the status unavailable but, unlike a failed encoding, keeps the
  // coordinator's observation.
  if (snapshot.cores.size() > kMaxRows) return;
  if (!Encode(snapshot, record)) {
    coordinator_.InvalidateObservation();
    return;
  }
  // Set only after encoding succeeded. A batch that fails midway may leave some rows written, but
  // core_count stays 0.
  record.core_count = static_cast<std::uint32_t>(snapshot.cores.size());
  record.status = kOstrelSnapshotValid;
}

bool NativeObservationService::Encode(const ActivitySnapshot& snapshot, OstrelNativeSnapshotV1& record) {
  // A memory budget is applied only by the batch path, so a binding without a placement function
  // fails instead of being ignored.
  if (memory_ && !placement_) return false;
  if (!placement_) {
    for (std::size_t i = 0; i < snapshot.cores.size(); ++i) WriteSnapshotRow(snapshot, i, record);
    return true;
  }
  return EncodeBatches(snapshot, record);
}

bool NativeObservationService::EncodeBatches(const ActivitySnapshot& snapshot, OstrelNativeSnapshotV1& record) {
  // More than eight allowed CPUs fails the encoding; there is no fallback to direct writing.
  if (snapshot.allowed_cpus.size() > kMaxBatchWorkers) return false;
  const std::size_t rows = snapshot.cores.size();
  std::size_t i = 0;
  while (i < rows) {
    const std::optional<std::uint64_t> batch =
        memory_ ? coordinator_.StartMemoryBatch(memory_->clock) : coordinator_.StartBatch(std::nullopt);
    if (!batch) return false;

    // Batches run one after another: 20 rows give 0-7, 8-15 and 16-19. The inner loop advances
    // `i`, while `slot` restarts at 0.
    const std::size_t end = std::min(i + kRowsPerBatch, rows);
    const std::vector<std::uint32_t> workers = SnapshotBatchWorkers(snapshot.allowed_cpus, end - i);
    for (std::size_t slot = 0; i < end; ++i, ++slot) {
      ManagedJob job;
      job.id = SnapshotJobId(i);
      job.generation = snapshot.generation;
      job.owner = kOwner;
      job.urgency = 1;
      job.cost = kRowCost;
      job.cpus = snapshot.allowed_cpus;
      if (memory_) {
        job.memory_bytes = kRowMemoryBytes;
        job.memory_known = true;
      }
      // Copied because `i` keeps changing while jobs are registered. The record and snapshot are
      // captured by reference and must outlive the batch.
      const std::size_t index = i;
      auto work = [index, &record, &snapshot](const WorkContext& context) {
        if (!context.canceled->load()) WriteSnapshotRow(snapshot, index, record);
      };
      if (!coordinator_.Register(*batch, workers[slot], std::move(job), std::move(work), {})) return false;
    }

    const std::optional<ServiceWorker> worker = coordinator_.Worker(*batch);
    if (!worker) return false;
    WorkerBatchResult result;
    if (memory_) {
      // Built anew for each batch and tied to the boot id of this snapshot.
      LinuxMemoryBudgetController controller(snapshot.boot_id, memory_->policy, memory_->reader, memory_->clock,
                                             memory_->scope);
      result = RunMemoryWorkerBatch(coordinator_, *batch, controller, kRowMemoryBytes, memory_->refresh_period_ns,
                                    placement_);
    } else {
      result = RunWorkerBatch(*worker, placement_, {});
    }
    // One batch that does not end as Done fails the whole snapshot, even when earlier batches
    // wrote their rows.
    if (result.status != static_cast<std::uint32_t>(WorkerBatchStatus::Done)) return false;
  }
  return true;
}

}  // namespace ostrel::core
