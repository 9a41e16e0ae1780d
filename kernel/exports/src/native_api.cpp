// The snapshot exports and the one process-wide observation service behind them.
#include <optional>

#include "ostrel/core/native_service.h"
#include "ostrel/core/process_snapshot.h"
#include "ostrel/kernel_exports.h"

extern "C" {

__attribute__((visibility("default"))) OstrelNativeSnapshotV1* ostrel_kernel_snapshot_create_v1(uint32_t mode) {
  using ostrel::core::NativeObservationService;
  // The local file reader and nothing else: no clock, no placement, an empty broker
  // configuration and no memory binding.
  return ostrel::core::CreateProcessSnapshot(mode, [] {
    return NativeObservationService(&ostrel::core::ReadLocalLinuxObservation, {}, {},
                                    ostrel::core::NativeBrokerConfig{}, std::nullopt);
  });
}

__attribute__((visibility("default"))) void ostrel_kernel_snapshot_destroy_v1(OstrelNativeSnapshotV1* snapshot) {
  delete snapshot;
}

}  // extern "C"
