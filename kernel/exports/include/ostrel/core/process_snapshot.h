#pragma once

#include <cstdint>

#include "ostrel/core/native_records.h"
#include "ostrel/core/native_service.h"

namespace ostrel::core {

// The body of the snapshot export. The one service of a call site is built, thread-safely, by
// the first call whose `build` returns; a build that throws leaves nothing behind and answers
// NULL, and the next call builds again. The service lives until library unload or process exit.
template <typename Build>
OstrelNativeSnapshotV1* CreateProcessSnapshot(std::uint32_t mode, Build build) noexcept {
  try {
    static NativeObservationService service = build();
    return service.CreateSnapshot(mode);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace ostrel::core
