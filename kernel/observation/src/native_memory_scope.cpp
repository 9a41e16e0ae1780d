// The Linux binding of the memory scope reader: every directory is opened one component at a
// time without following links or crossing mounts, and every descriptor's file-system type is
// checked before anything read through it is trusted.
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ostrel/core/detail/file_descriptor.h"
#include "ostrel/core/linux_memory_scope.h"

namespace ostrel::core {
namespace {

using detail::FileDescriptor;
using detail::LinuxMemoryScopeFile;
using detail::LinuxMemoryScopeFileRead;

constexpr std::size_t kMaxComponents = 32;
constexpr std::size_t kMaxComponentBytes = 255;
constexpr std::uint64_t kMembershipLimit = 4096;
constexpr std::uint64_t kMemoryFileLimit = 64;
constexpr std::uint64_t kThreadListLimit = 16384;
// One byte more than the membership limit, so a full line and the byte that proves it too long fit
// in one read.
constexpr std::uint64_t kReadChunk = 4097;

constexpr std::uint64_t kDirectoryFlags = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::uint64_t kFileFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

// Opens one name under a directory and returns an invalid descriptor on failure. The resolve flags
// make the kernel refuse links, mount crossings and paths that leave the directory, so this cannot
// be used to step onto /proc or the cgroup mount.
FileDescriptor OpenBeneath(int directory, const std::string& name, std::uint64_t flags) {
  open_how how{};
  how.flags = flags;
  how.mode = 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
  const long fd = ::syscall(SYS_openat2, directory, name.c_str(), &how, sizeof(how));
  return FileDescriptor(fd < 0 ? -1 : static_cast<int>(fd));
}

bool OfType(int fd, unsigned long magic) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == magic;
}

// A live directory on a cgroup v2 file system.
bool LiveCgroupDirectory(int fd, struct stat& st) {
  // A removed directory can still be held open, and its link count of zero is what gives it away.
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink != 0 && OfType(fd, CGROUP2_SUPER_MAGIC);
}

// Reads a regular file to its end and fails if it holds more than limit bytes. After a failure,
// out may hold part of the content.
bool ReadBounded(int fd, std::uint64_t limit, std::string& out) {
  struct stat before {};
  if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) return false;
  out.clear();
  char buffer[kReadChunk];
  while (true) {
    // Asking for one byte past the limit tells a full file from an overlong one. With a limit of
    // 64 the first read asks for 65. If 64 arrive, the next asks for 1 and expects the end. The
    // size never exceeds the limit here, so the count is at least 1.
    const std::uint64_t want = std::min<std::uint64_t>(limit + 1 - out.size(), kReadChunk);
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0) return false;
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
    if (out.size() > limit) return false;
  }
  struct stat after {};
  return ::fstat(fd, &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino;
}

bool ValidComponent(const std::string& name) {
  return !name.empty() && name.size() <= kMaxComponentBytes && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

class NativeScope final : public detail::LinuxMemoryScopeBinding {
 public:
  explicit NativeScope(std::string root) : root_(std::move(root)) {}
  NativeScope(const NativeScope&) = delete;
  NativeScope& operator=(const NativeScope&) = delete;

  bool ReadMembership(std::string& line) override {
    FileDescriptor proc = CanonicalDirectory({"proc"});
    if (!proc.Valid() || !OfType(proc.Get(), PROC_SUPER_MAGIC)) return false;

    char link[64];
    const ssize_t length = ::readlinkat(proc.Get(), "thread-self", link, sizeof(link));
    // readlinkat adds no terminator and cuts silently, so a result that fills all 64 bytes may be
    // incomplete and is refused.
    if (length < 1 || length > 63) return false;
    const pid_t tid = ::gettid();
    if (tid < 1) return false;
    const std::string pid = std::to_string(::getpid());
    const std::string thread = std::to_string(tid);
    // The link must name this very process and thread, for example "1234/task/1240". A proc mount
    // that belongs to another pid namespace would show other numbers.
    if (std::string(link, static_cast<std::size_t>(length)) != pid + "/task/" + thread) return false;

    // The path is walked by its real directories, since OpenBeneath would refuse the thread-self
    // link.
    FileDescriptor process = OpenBeneath(proc.Get(), pid, kDirectoryFlags);
    if (!process.Valid()) return false;
    FileDescriptor tasks = OpenBeneath(process.Get(), "task", kDirectoryFlags);
    if (!tasks.Valid()) return false;
    FileDescriptor own = OpenBeneath(tasks.Get(), thread, kDirectoryFlags);
    if (!own.Valid()) return false;
    FileDescriptor cgroup = OpenBeneath(own.Get(), "cgroup", kFileFlags);
    if (!cgroup.Valid() || !OfType(cgroup.Get(), PROC_SUPER_MAGIC)) return false;
    return ReadBounded(cgroup.Get(), kMembershipLimit, line);
  }

  bool OpenCanonicalHierarchy(const std::vector<std::string>& components) override {
    // An opened hierarchy is kept for the life of the object. Later calls must name the same
    // components, and the held directories must still be current.
    if (!levels_.empty()) return components == components_ && RevalidateHierarchy();
    // OpenChain reads components_, so it has to be set first and cleared again on failure.
    components_ = components;
    std::vector<FileDescriptor> chain = OpenChain();
    if (chain.empty()) {
      components_.clear();
      return false;
    }
    levels_ = std::move(chain);
    identities_.clear();
    for (const FileDescriptor& level : levels_) {
      struct stat st {};
      // Leaving here keeps identities_ shorter than levels_, and RevalidateHierarchy refuses that
      // mismatch from then on.
      if (!LiveCgroupDirectory(level.Get(), st)) return false;
      identities_.push_back(Identity{st.st_dev, st.st_ino});
    }
    return true;
  }

  LinuxMemoryScopeFileRead ReadLevel(std::uint64_t level, LinuxMemoryScopeFile file) override {
    // Indexed by the enumerator's value, so the order here must match LinuxMemoryScopeFile.
    static const char* const kNames[] = {"memory.current", "memory.high", "memory.max"};
    const auto index = static_cast<std::uint32_t>(file);
    if (level >= levels_.size() || index > 2) return {};
    return ReadCgroupFile(levels_[level].Get(), kNames[index], kMemoryFileLimit);
  }

  std::uint64_t OwnerThreadId() override {
    // This is the thread making the call, so an observation has to run on the thread it is about.
    const pid_t tid = ::gettid();
    return tid < 0 ? 0 : static_cast<std::uint64_t>(tid);
  }

  LinuxMemoryScopeFileRead ReadLeafThreads() override {
    if (levels_.empty()) return {};
    LinuxMemoryScopeFileRead read = ReadCgroupFile(levels_.back().Get(), "cgroup.threads", kThreadListLimit);
    if (read.status != LinuxMemoryScopeFileRead::Read) return {};
    return read;
  }

  // Opens the same path again and compares it level by level with the held descriptors and the
  // identities noted at opening. A directory that was removed and made again under the same name
  // has a different inode and fails.
  bool RevalidateHierarchy() override {
    const std::vector<FileDescriptor> fresh = OpenChain();
    if (fresh.size() != levels_.size() || identities_.size() != levels_.size()) return false;
    for (std::size_t i = 0; i < levels_.size(); ++i) {
      struct stat held {};
      struct stat now {};
      if (!LiveCgroupDirectory(levels_[i].Get(), held) || !LiveCgroupDirectory(fresh[i].Get(), now)) return false;
      if (held.st_dev != identities_[i].device || held.st_ino != identities_[i].inode) return false;
      if (now.st_dev != held.st_dev || now.st_ino != held.st_ino) return false;
    }
    return true;
  }

 private:
  struct Identity {
    dev_t device;
    ino_t inode;
  };

  // Plain openat is used because /proc, /sys and /sys/fs/cgroup are normally mount points, which
  // RESOLVE_NO_XDEV would refuse. Since O_NOFOLLOW guards only the last component, the names are
  // opened one by one.
  FileDescriptor CanonicalDirectory(std::initializer_list<const char*> names) const {
    FileDescriptor current(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!current.Valid()) return current;
    for (const char* name : names) {
      FileDescriptor next(::openat(current.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.Valid()) return next;
      current = std::move(next);
    }
    return current;
  }

  // Returns the base directory followed by one descriptor per component, or an empty chain on
  // failure. A partly opened chain is never returned.
  std::vector<FileDescriptor> OpenChain() const {
    std::vector<FileDescriptor> chain;
    if (components_.size() > kMaxComponents) return chain;
    FileDescriptor base = CanonicalDirectory({"sys", "fs", "cgroup"});
    struct stat st {};
    if (!base.Valid() || !LiveCgroupDirectory(base.Get(), st) || st.st_ino != 1) return chain;
    const dev_t device = st.st_dev;
    chain.push_back(std::move(base));
    for (const std::string& name : components_) {
      FileDescriptor next = ValidComponent(name) ? OpenBeneath(chain.back().Get(), name, kDirectoryFlags)
                                                 : FileDescriptor();
      struct stat level {};
      // Every level must be on the base directory's device, so the whole chain lies in one file
      // system.
      if (!next.Valid() || !LiveCgroupDirectory(next.Get(), level) || level.st_dev != device) {
        return std::vector<FileDescriptor>();
      }
      chain.push_back(std::move(next));
    }
    return chain;
  }

  static LinuxMemoryScopeFileRead ReadCgroupFile(int directory, const char* name, std::uint64_t limit) {
    LinuxMemoryScopeFileRead read;
    FileDescriptor fd = OpenBeneath(directory, name, kFileFlags);
    if (!fd.Valid()) {
      // Missing must mean ENOENT and nothing else, because the observer takes three missing files
      // at level 0 for the root and sets no limit there. A permission error read that way would
      // hide a limit.
      read.status = errno == ENOENT ? LinuxMemoryScopeFileRead::Missing : LinuxMemoryScopeFileRead::Failed;
      return read;
    }
    if (!OfType(fd.Get(), CGROUP2_SUPER_MAGIC) || !ReadBounded(fd.Get(), limit, read.text)) {
      read.text.clear();
      return read;
    }
    read.status = LinuxMemoryScopeFileRead::Read;
    return read;
  }

  std::string root_;
  std::vector<std::string> components_;
  // Index 0 is the cgroup mount and the last entry is the thread's own cgroup.
  std::vector<FileDescriptor> levels_;
  // Runs parallel to levels_, with the device and inode each directory had when it was opened.
  std::vector<Identity> identities_;
};

}  // namespace

namespace detail {

std::shared_ptr<LinuxMemoryScopeBinding> MakeNativeLinuxMemoryScope(std::string root) {
  return std::make_shared<NativeScope>(std::move(root));
}

}  // namespace detail

LinuxMemoryScopeReader CreateLocalLinuxMemoryScopeReader() {
  // One scope serves all calls of this reader, so a thread that moves to another cgroup breaks it
  // for good.
  return detail::MakeLinuxMemoryScopeReader(detail::MakeNativeLinuxMemoryScope("/"));
}

LinuxMemoryScopeObservation ReadLocalLinuxMemoryScope() {
  try {
    // The scope lives for this call only, so its descriptors close on return and an earlier
    // failure has no effect on the next call.
    NativeScope scope("/");
    return detail::ObserveLinuxMemoryScope(scope);
  } catch (...) {
    return LinuxMemoryScopeObservation{};
  }
}

}  // namespace ostrel::core
