#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "ostrel/core/detail/file_descriptor.h"
#include "ostrel/core/linux_observer.h"

namespace ostrel::core {
namespace {

constexpr std::uint64_t kMaxReadLimit = 65536;
constexpr std::uint64_t kReadChunk = 4096;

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

  const std::string full = root + path;
  detail::FileDescriptor fd(::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) return Refused("open_failed");
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return Refused("not_regular");

  std::string text;
  char buffer[kReadChunk];
  while (true) {
    const std::uint64_t want = std::min<std::uint64_t>(limit + 1 - text.size(), kReadChunk);
    const ssize_t got = ::read(fd.Get(), buffer, want);
    if (got < 0) return Refused("read_failed");
    if (got == 0) return LinuxReadResult{true, std::move(text), "ok"};
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) return Refused("read_too_large");
  }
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
