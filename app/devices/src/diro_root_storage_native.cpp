/*
 * Runs the library read on a worker while the awaiting coroutine is suspended, and turns an
 * exception from starting or awaiting that work into nullopt.
 */
#include <diro/devices/diro_root_storage_native.h>

#include <diro/devices/native_library_location.h>
#include <diro/platform/worker.h>

namespace diro::devices {

platform::Task<std::optional<DiroRootStorage>> readDiroRootStorageNative() {
  try {
    auto work = platform::runOnWorker(
        [] { return readDiroRootStorageLibrary(ostrelKernelLibraryPath()); });
    std::optional<DiroRootStorage> storage = co_await std::move(work);
    co_return storage;
  } catch (...) {
  }
  co_return std::nullopt;
}

}  // namespace diro::devices
