/*
 * Reaches the journal's directory by a walk over descriptors, judges owners and modes from stat
 * results, and wraps read, write and fsync in loops that continue after a signal.
 */
#include "journal_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel::core::detail {
namespace {

constexpr std::size_t kMaxPathBytes = 4096;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Mode 0755 passes and 0775 does not; a sticky 1777 directory is refused too, as others may write
// to it.
bool SafeAncestor(const struct stat& status) noexcept {
  return S_ISDIR(status.st_mode) && (status.st_uid == ::geteuid() || status.st_uid == 0) &&
         (status.st_mode & 022) == 0;
}

}  // namespace

bool PrivateDirectory(const struct stat& status) noexcept {
  return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The mask 07777 includes the setuid, setgid and sticky bits, so 04600 fails. A link count of 2
// would mean the file can also be reached under another name.
bool PrivateFile(const struct stat& status) noexcept {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 07777) == 0600 && status.st_nlink == 1;
}

bool SameObject(const struct stat& a, const struct stat& b) noexcept {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

FileDescriptor OpenPrivateDirectory(const std::string& path) {
  // An embedded NUL would cut the name short at c_str(), so a different path from the given one
  // would be opened.
  if (path.empty() || path.size() > kMaxPathBytes || path.find('\0') != std::string::npos) {
    return FileDescriptor();
  }
  const bool absolute = path.front() == '/';
  FileDescriptor current(::open(absolute ? "/" : ".", kDirectoryFlags));
  if (!current.Valid()) return FileDescriptor();
  const std::string rest = absolute ? path.substr(1) : path;
  if (rest.empty()) return FileDescriptor();

  std::size_t start = 0;
  while (true) {
    const std::size_t slash = rest.find('/', start);
    const bool last = slash == std::string::npos;
    const std::string component = rest.substr(start, last ? std::string::npos : slash - start);
    // An empty component comes from a double or trailing slash, so "/a/b/" is refused.
    if (component.empty() || component == "." || component == "..") return FileDescriptor();
    // O_NOFOLLOW guards only the final component of a path, hence one component per call, each
    // resolved from the directory already held.
    FileDescriptor next(::openat(current.Get(), component.c_str(), kDirectoryFlags));
    if (!next.Valid()) return FileDescriptor();
    current = std::move(next);
    struct stat status {};
    if (::fstat(current.Get(), &status) != 0) return FileDescriptor();
    // For "/var/lib/x", var and lib are judged as ancestors and x as the private directory.
    if (last ? !PrivateDirectory(status) : !SafeAncestor(status)) return FileDescriptor();
    if (last) return current;
    start = slash + 1;
  }
}

bool WriteAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure because retrying without progress could loop forever.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReadExactly(int fd, std::size_t size, std::string& out) {
  out.assign(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, out.data() + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before `size` bytes; `out` then keeps zero bytes in its unread
    // part.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool SyncRetrying(int fd) noexcept {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace ostrel::core::detail
