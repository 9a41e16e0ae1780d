// The snapshot exports and the one process-wide observation service behind them.
#include <new>

#include "ostrel/core/native_service.h"
#include "ostrel/kernel_exports.h"

namespace {

using ostrel::core::NativeBrokerConfig;
using ostrel::core::NativeObservationService;

// Built on the first call; a construction that throws leaves nothing behind and the next call
// tries again. Destroyed at library unload or process exit.
NativeObservationService& Service() {
  static NativeObservationService service(&ostrel::core::ReadLocalLinuxObservation, {}, {}, NativeBrokerConfig{},
                                          std::nullopt);
  return service;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) OstrelNativeSnapshotV1* ostrel_kernel_snapshot_create_v1(uint32_t mode) {
  try {
    return Service().CreateSnapshot(mode);
  } catch (...) {
    return nullptr;
  }
}

__attribute__((visibility("default"))) void ostrel_kernel_snapshot_destroy_v1(OstrelNativeSnapshotV1* snapshot) {
  delete snapshot;
}

}  // extern "C"
