#include "bounded_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "ostrel/core/detail/file_descriptor.h"

namespace ostrel::core::detail {
namespace {

constexpr std::uint64_t kReadChunk = 4096;

LinuxReadResult Refused(const char* reason) { return LinuxReadResult{false, {}, reason}; }

}  // namespace

LinuxReadResult ReadBoundedKernelFile(const std::string& path, std::uint64_t limit) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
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

}  // namespace ostrel::core::detail
