#include <utility>

#include "bounded_file_read.h"
#include "ostrel/core/linux_observer.h"

namespace ostrel::core {
namespace {

constexpr std::uint64_t kMaxReadLimit = 65536;

const char* PathOf(LinuxObservationFile file) {
  switch (file) {
    case LinuxObservationFile::OnlineCpus:
      return "/sys/devices/system/cpu/online";
    case LinuxObservationFile::BootId:
      return "/proc/sys/kernel/random/boot_id";
    case LinuxObservationFile::ThreadStatus:
      return "/proc/thread-self/status";
    case LinuxObservationFile::ProcStat:
      return "/proc/stat";
  }
  return nullptr;
}

LinuxReadResult Refused(const char* reason) { return LinuxReadResult{false, {}, reason}; }

}  // namespace

LinuxReadResult ReadLinuxObservationBelow(const std::string& root, LinuxObservationFile file,
                                          std::uint64_t limit) {
  if (limit < 1 || limit > kMaxReadLimit) return Refused("invalid_read_bound");
  const char* path = PathOf(file);
  if (path == nullptr) return Refused("unknown_observation_file");

  // The machine's own files are read through descriptors held from one call to the next; a
  // fixture tree's files may be replaced between calls and are opened every time.
  if (root.empty()) return detail::ReadHeldKernelFile(static_cast<std::size_t>(file), path, limit);
  return detail::ReadBoundedKernelFile(root + path, limit);
}

LinuxReadResult ReadLocalLinuxObservation(LinuxObservationFile file, std::uint64_t limit) {
  return ReadLinuxObservationBelow(std::string(), file, limit);
}

LinuxObservationReader MakeLinuxObservationReader(std::string root) {
  return [root = std::move(root)](LinuxObservationFile file, std::uint64_t limit) {
    return ReadLinuxObservationBelow(root, file, limit);
  };
}

}  // namespace ostrel::core
