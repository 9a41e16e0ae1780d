#pragma once

#include <diro/devices/diro_root_storage_record.h>
#include <diro/platform/task.h>

#include <optional>

namespace diro::devices {

// readDiroRootStorageLibrary of the installed kernel library (in nativeLibraryDirectory()),
// on a short-lived background worker. Never fails.
platform::Task<std::optional<DiroRootStorage>> readDiroRootStorageNative();

}  // namespace diro::devices
