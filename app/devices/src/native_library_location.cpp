/*
 * Decides which directory native libraries are loaded from: the override when one is set,
 * otherwise "lib" beside the running program. One mutex guards both setting and reading the
 * override.
 */
#include <diro/devices/native_library_location.h>

#include <mutex>

namespace diro::devices {
namespace {

std::mutex& overrideMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::filesystem::path>& overrideDirectory() {
  static std::optional<std::filesystem::path> directory;
  return directory;
}

}  // namespace

std::filesystem::path nativeLibraryDirectory() {
  {
    std::lock_guard lock(overrideMutex());
    // Copied out while the lock is held, since another thread may replace the override right
    // after.
    if (overrideDirectory()) return *overrideDirectory();
  }
  // /proc/self/exe names the running program; canonical() resolves any link left in it.
  auto executable = std::filesystem::canonical(std::filesystem::read_symlink("/proc/self/exe"));
  return executable.parent_path() / "lib";
}

// Passing nullopt removes the override and brings back the default directory.
void setNativeLibraryDirectory(std::optional<std::filesystem::path> directory) {
  std::lock_guard lock(overrideMutex());
  overrideDirectory() = std::move(directory);
}

std::filesystem::path ostrelKernelLibraryPath() {
  return nativeLibraryDirectory() / kOstrelKernelLibraryName;
}

}  // namespace diro::devices
