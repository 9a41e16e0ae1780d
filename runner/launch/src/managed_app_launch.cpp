/*
 * Checks a managed start against the file system and holds a shared flock while it lasts.
 * OpenEnvironment calls Impl::Open, which tests the inherited descriptor, then the release path,
 * then the lock, and runs Impl::Current before it exports its own descriptor. The shape helpers
 * look at owner, mode and link count, and files are matched by device and inode number, not by
 * name alone. Later Current calls repeat the identity checks on the stored descriptors. Failures
 * end as nullptr or false, exceptions included.
 */
#include "managed_app_launch.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::core {
namespace detail {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_DIRECTORY;
// O_NONBLOCK keeps open from waiting for a writer if a FIFO stands under the name; O_NOFOLLOW
// makes a symbolic link fail.
constexpr int kLockFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr char kLockName[] = "launch.lock";
constexpr char kReleaseSuffix[] = "/current/root";

void CloseKeepingErrno(int fd) {
  if (fd < 0) return;
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// A negative descriptor counts as a failed stat, so callers can pass in the result of a failed
// open.
bool Stat(int fd, struct stat& st) { return fd >= 0 && ::fstat(fd, &st) == 0; }

// Permission bits are the lower twelve mode bits: set-id and sticky bits must be clear too.
bool ModeIs(const struct stat& st, mode_t bits) { return (st.st_mode & 07777) == bits; }

bool DirectoryShape(int fd) {
  struct stat st;
  return Stat(fd, st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && ModeIs(st, 0700);
}

bool SameDirectory(int a, int b) {
  struct stat sa, sb;
  return Stat(a, sa) && Stat(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool LockFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 && ModeIs(st, 0600) && st.st_size == 0;
}

bool RunningExecutable(int root) {
  FileDescriptor program(::openat(root, "orvonix_os", kLockFlags));
  // No O_NOFOLLOW here, since /proc/self/exe is itself a link that has to be followed to the
  // running file.
  FileDescriptor self(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
  struct stat sp, ss;
  if (!Stat(program.Get(), sp) || !Stat(self.Get(), ss)) return false;
  return S_ISREG(sp.st_mode) && sp.st_uid == ::geteuid() && sp.st_nlink == 1 && ModeIs(sp, 0700) &&
         sp.st_dev == ss.st_dev && sp.st_ino == ss.st_ino;
}

// The exact canonical decimal text of a descriptor number of at least 3.
bool ParseLeaseDescriptor(const char* text, int& fd) {
  const std::size_t length = std::strlen(text);
  if (length < 1 || length > 20) return false;
  const char* digits = text[0] == '-' ? text + 1 : text;
  if (*digits == '\0') return false;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  if (std::to_string(value) != text) return false;  // leading zeros, "-0"
  // 0, 1 and 2 are the standard streams; the upper bound keeps the cast below from changing the
  // value, as it would for 99999999999.
  if (value < 3 || value > INT_MAX) return false;
  fd = static_cast<int>(value);
  return true;
}

}  // namespace

// The held descriptor and the directory's present entry must be one file: a lock on a file since
// replaced under that name would exclude nobody who opens the new one.
bool ReleaseAnchorMatches(int directory, int lock) {
  if (!DirectoryShape(directory)) return false;
  struct stat held, named;
  if (!Stat(lock, held) || !LockFile(held)) return false;
  if (::fstatat(directory, kLockName, &named, AT_SYMLINK_NOFOLLOW) != 0 || !LockFile(named)) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool Same(int a, int b) {
  struct stat sa, sb;
  return Stat(a, sa) && Stat(b, sb) && LockFile(sa) && LockFile(sb) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int OpenReleaseAnchor(int base) {
  const int fd = ::openat(base, kLockName, kLockFlags);
  if (fd < 0) return -1;
  if (!ReleaseAnchorMatches(base, fd)) {
    CloseKeepingErrno(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<ReleaseLease> ReleaseLease::Acquire(int base, bool exclusive, int inherited) {
  FileDescriptor opened(OpenReleaseAnchor(base));
  if (opened.Get() < 0) return nullptr;
  if (inherited >= 0 && !(ReleaseAnchorMatches(base, inherited) && Same(inherited, opened.Get()))) return nullptr;
  // The fresh open above has its own open file, so this lock is independent of the inherited
  // descriptor. LOCK_NB turns a conflicting exclusive lock into an immediate refusal instead of a
  // wait.
  if (::flock(opened.Get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return nullptr;
  FileDescriptor baseCopy(::fcntl(base, F_DUPFD_CLOEXEC, 3));
  // Checked again under the lock, because the entry could have been replaced between the first
  // check and flock.
  if (baseCopy.Get() < 0 || !ReleaseAnchorMatches(baseCopy.Get(), opened.Get())) return nullptr;
  if (inherited >= 0 && !Same(inherited, opened.Get())) return nullptr;
  const int lock = ::fcntl(opened.Get(), F_DUPFD_CLOEXEC, 3);
  const int directory = ::fcntl(baseCopy.Get(), F_DUPFD_CLOEXEC, 3);
  if (lock < 0 || directory < 0) {
    CloseKeepingErrno(lock);
    CloseKeepingErrno(directory);
    return nullptr;
  }
  // The flock belongs to the open file, so it stays with the lease's duplicate when the
  // temporary descriptors close.
  return std::unique_ptr<ReleaseLease>(new ReleaseLease(directory, lock, ::getpid()));
}

ReleaseLease::~ReleaseLease() {
  CloseKeepingErrno(lock_);
  CloseKeepingErrno(directory_);
}

bool ReleaseLease::Current(int other) const {
  // A forked child has a copy of this object but another process id, so the lease counts as
  // current only in the process that acquired it.
  if (::getpid() != processId_) return false;
  if (!ReleaseAnchorMatches(directory_, lock_)) return false;
  if (other < 0) return true;
  return ReleaseAnchorMatches(directory_, other) && Same(lock_, other);
}

}  // namespace detail

class ManagedAppLaunch::Impl {
 public:
  Impl() : processId_(::getpid()) {}
  ~Impl() {
    detail::CloseKeepingErrno(root_);
    detail::CloseKeepingErrno(base_);
    lease_.reset();
  }

  bool Open();
  bool Current() const;

 private:
  int base_ = -1;
  int root_ = -1;
  int processId_;
  std::string releasePath_;
  std::unique_ptr<detail::ReleaseLease> lease_;
};

bool ManagedAppLaunch::Impl::Open() {
  using namespace detail;
  const char* leaseText = std::getenv("DIRO_MANAGED_LEASE_FD");
  if (!leaseText) return true;  // unmanaged start

  int inherited = -1;
  if (!ParseLeaseDescriptor(leaseText, inherited)) return false;
  const int fdFlags = ::fcntl(inherited, F_GETFD);
  if (fdFlags < 0 || (fdFlags & FD_CLOEXEC)) return false;
  const int statusFlags = ::fcntl(inherited, F_GETFL);
  if (statusFlags < 0 || (statusFlags & O_ACCMODE) != O_RDONLY) return false;

  const char* release = std::getenv("DIRO_ACTIVE_RELEASE");
  if (!release) return false;
  const std::size_t length = std::strlen(release);
  if (length < 1 || length > 4095) return false;
  char* canonical = ::realpath(release, nullptr);
  if (!canonical) return false;
  releasePath_ = canonical;
  std::free(canonical);
  // realpath resolves links, dot components and trailing slashes, so such a part in the given text
  // makes the two differ.
  if (releasePath_ != release) return false;
  if (releasePath_.find_first_of(":;$") != std::string::npos) return false;

  const std::size_t suffixLength = sizeof(kReleaseSuffix) - 1;
  // The suffix has 13 characters: /opt/x/current/root, 19 long, leaves the base /opt/x. Equal
  // length is refused because the base would be empty.
  if (releasePath_.size() <= suffixLength ||
      releasePath_.compare(releasePath_.size() - suffixLength, suffixLength, kReleaseSuffix) != 0) {
    return false;
  }
  const std::string basePath = releasePath_.substr(0, releasePath_.size() - suffixLength);
  base_ = ::open(basePath.c_str(), kDirectoryFlags);
  if (!DirectoryShape(base_)) return false;
  if (!ReleaseAnchorMatches(base_, inherited)) return false;
  lease_ = ReleaseLease::Acquire(base_, false, inherited);
  if (!lease_) return false;
  root_ = ::open(releasePath_.c_str(), kDirectoryFlags);
  if (root_ < 0) return false;
  // The full check comes before anything is exported; lease_ is set by now, so Current cannot take
  // its unmanaged shortcut.
  if (!Current()) return false;

  // Children inherit the lease's lock descriptor and learn its number.
  if (::fcntl(lease_->LockDescriptor(), F_SETFD, 0) != 0) return false;
  // Replaces the launcher's number before that descriptor is closed, so the variable is not left
  // naming a closed one.
  if (::setenv("DIRO_MANAGED_LEASE_FD", std::to_string(lease_->LockDescriptor()).c_str(), 1) != 0) return false;
  return ::close(inherited) == 0;
}

bool ManagedAppLaunch::Impl::Current() const {
  using namespace detail;
  if (::getpid() != processId_) return false;
  // No lease after a successful Open means an unmanaged start, which has nothing to verify.
  if (!lease_) return true;
  if (!lease_->Current(-1)) return false;
  if (!DirectoryShape(base_) || !DirectoryShape(root_)) return false;
  for (const char* name : {"transaction", "transaction.next", "candidate", "rollback", "state.next"}) {
    struct stat st;
    // Only ENOENT proves an entry absent; other errors refuse too, and a dangling link counts as
    // present because it is not followed.
    if (::fstatat(base_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
  }
  // Opened one component at a time because O_NOFOLLOW guards just the last one of a path.
  FileDescriptor current(::openat(base_, "current", kDirectoryFlags));
  FileDescriptor currentRoot(current.Get() >= 0 ? ::openat(current.Get(), "root", kDirectoryFlags) : -1);
  FileDescriptor reopened(::open(releasePath_.c_str(), kDirectoryFlags));
  FileDescriptor workingDirectory(::open(".", O_RDONLY | O_CLOEXEC | O_DIRECTORY));
  return DirectoryShape(current.Get()) && SameDirectory(root_, currentRoot.Get()) &&
         SameDirectory(root_, reopened.Get()) && SameDirectory(root_, workingDirectory.Get()) &&
         RunningExecutable(root_);
}

ManagedAppLaunch::ManagedAppLaunch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ManagedAppLaunch::~ManagedAppLaunch() = default;

std::unique_ptr<ManagedAppLaunch> ManagedAppLaunch::OpenEnvironment() {
  static std::atomic<bool> opened{false};
  // exchange lets a single caller through even among threads, and a failed first attempt uses up
  // the chance as well.
  if (opened.exchange(true)) return nullptr;
  try {
    auto impl = std::make_unique<Impl>();
    if (!impl->Open()) return nullptr;
    return std::unique_ptr<ManagedAppLaunch>(new ManagedAppLaunch(std::move(impl)));
  } catch (...) {
    return nullptr;
  }
}

bool ManagedAppLaunch::Current() const {
  try {
    return impl_->Current();
  } catch (...) {
    return false;
  }
}

}  // namespace ostrel::core
