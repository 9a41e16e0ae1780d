#include "bounded_file_read.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "ostrel/core/detail/file_descriptor.h"

namespace ostrel::core::detail {
namespace {

constexpr std::uint64_t kReadChunk = 4096;
constexpr std::size_t kHeldSlots = 4;

LinuxReadResult Refused(const char* reason) { return LinuxReadResult{false, {}, reason}; }

// Opens `path` as every kernel read does; an invalid descriptor with `reason` set on failure.
FileDescriptor OpenRegular(const char* path, const char*& reason) {
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) {
    reason = "open_failed";
    return fd;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "not_regular";
    return FileDescriptor();
  }
  return fd;
}

// How a read learns that it has reached the end of the file.
enum class FileEnd {
  emptyRead,  // a read that returns nothing
  shortRead,  // a read that returns less than it asked for (files written whole)
};

// Reads the whole file from offset 0, at most 4096 bytes at a time, until its end or until
// it proves longer than `limit`.
LinuxReadResult ReadFromStart(int fd, std::uint64_t limit, FileEnd end) {
  std::string text;
  char buffer[kReadChunk];
  while (true) {
    const std::uint64_t want = std::min<std::uint64_t>(limit + 1 - text.size(), kReadChunk);
    const ssize_t got = ::pread(fd, buffer, want, static_cast<off_t>(text.size()));
    if (got < 0) return Refused("read_failed");
    if (got == 0) return LinuxReadResult{true, std::move(text), "ok"};
    // The first piece sizes the text exactly; only files beyond 4 KiB grow it.
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) return Refused("read_too_large");
    if (end == FileEnd::shortRead && static_cast<std::uint64_t>(got) < want) {
      return LinuxReadResult{true, std::move(text), "ok"};
    }
  }
}

// Counts the forks of this process, as seen by each child: a child's held descriptors are
// its parent's (/proc/thread-self names the thread that opened it) and must be opened anew.
std::atomic<std::uint64_t> forks{0};

void CountFork() { forks.fetch_add(1, std::memory_order_relaxed); }

// /proc/thread-self names the thread that opens it, so every thread holds its own.
struct HeldFiles {
  HeldFiles() {
    static const bool counting = pthread_atfork(nullptr, nullptr, &CountFork) == 0;
    (void)counting;
  }
  std::uint64_t opened_after_forks = 0;
  std::array<FileDescriptor, kHeldSlots> files;
};

}  // namespace

LinuxReadResult ReadBoundedKernelFile(const std::string& path, std::uint64_t limit) {
  const char* reason = nullptr;
  const FileDescriptor fd = OpenRegular(path.c_str(), reason);
  if (!fd.Valid()) return Refused(reason);
  return ReadFromStart(fd.Get(), limit, FileEnd::emptyRead);
}

LinuxReadResult ReadHeldKernelFile(std::size_t slot, const char* path, std::uint64_t limit) {
  thread_local HeldFiles held;
  if (slot >= kHeldSlots) return Refused("open_failed");
  const std::uint64_t seen_forks = forks.load(std::memory_order_relaxed);
  if (held.opened_after_forks != seen_forks) {
    for (FileDescriptor& file : held.files) file.Reset();
    held.opened_after_forks = seen_forks;
  }
  FileDescriptor& fd = held.files[slot];
  if (!fd.Valid()) {
    const char* reason = nullptr;
    fd = OpenRegular(path, reason);
    if (!fd.Valid()) return Refused(reason);
  }
  LinuxReadResult read = ReadFromStart(fd.Get(), limit, FileEnd::shortRead);
  if (!read.ok) fd.Reset();
  return read;
}

}  // namespace ostrel::core::detail
