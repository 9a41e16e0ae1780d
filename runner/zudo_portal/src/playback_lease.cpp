/*
 * Raises the memory protection of the web process during playback and undoes it afterwards, using
 * cgroup files and a record on disk. begin() checks the profile and the process, prepares the
 * child cgroup, writes the record and only then moves the process; release() takes the same steps
 * back. The constructor first settles a record left by an earlier run, using the record's own
 * paths since the object holds no lease yet. The profile and the record are both read through one
 * checking reader. The search at the end finds a process by walking down the children listed in
 * the proc tree.
 */
#include "playback_lease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <limits>
#include <regex>
#include <set>
#include <sstream>

#include "diro_engine/engine_project.h"

namespace diro::portal {

namespace {

constexpr char kLeaseName[] = "/diro-youtube-playback";
constexpr char kStateName[] = "/diro-youtube-playback.state";
constexpr char kWebProcessName[] = "WebKitWebProcess";
constexpr uint64_t kLeastProtection = 16777216;   // 16 MiB
constexpr uint64_t kMostProtection = 536870912;   // 512 MiB
constexpr off_t kLargestState = 1024;
constexpr off_t kLargestProfile = 128;
constexpr std::size_t kMostVisited = 64;
// Keeps a parsed number within the range of the later cast to pid_t.
constexpr uint64_t kLargestPid = std::numeric_limits<int32_t>::max();

// Reads a small file that only the real user may have written; nothing when it fails a
// check or cannot be read whole.
std::optional<std::string> readTrustedFile(const std::string& path, off_t largest) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the open
  // descriptor, so they hold for the very file that is read, even if the path is replaced
  // meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::string content;
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid() &&
            (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 && status.st_size >= 1 && status.st_size <= largest;
  if (ok) {
    content.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it repeats until the size seen by fstat is
    // reached. An interrupted read is retried; an end of file before that size means the file
    // shrank, and counts as failure.
    while (ok && got < content.size()) {
      const ssize_t count = ::read(fd, content.data() + got, content.size() - got);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        ok = false;
      } else {
        got += static_cast<std::size_t>(count);
      }
    }
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) return std::nullopt;
  return content;
}

// Signal 0 delivers nothing and only tests the target. The result is also false for an existing
// process that this user may not signal.
bool processExists(pid_t pid) { return ::kill(pid, 0) == 0; }

}  // namespace

LeasePaths LeasePaths::system() {
  LeasePaths paths;
  paths.runtimeDirectory = "/run/user/" + std::to_string(::getuid());
  paths.profilePath = (engine::executableDirectory() / "youtube-memory-profile.conf").string();
  return paths;
}

bool CgroupDirectories::make(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

// Returns the error number rather than a bool because settleLeftover() treats a directory that is
// already gone as success.
int CgroupDirectories::remove(const std::string& path) { return ::rmdir(path.c_str()) == 0 ? 0 : errno; }

std::optional<uint64_t> readMemoryProfile(const std::string& path) {
  const std::optional<std::string> content = readTrustedFile(path, kLargestProfile);
  if (!content) return std::nullopt;
  static const std::regex kProfile("memory_low_bytes=([0-9]+)\n?");
  std::smatch match;
  // The whole content has to match, so a second line, a space or a sign makes the profile
  // unusable. "memory_low_bytes=33554432" with or without a newline gives 33554432, which lies
  // inside the limits.
  if (!std::regex_match(*content, match, kProfile)) return std::nullopt;
  return parseDecimal(match[1].str(), kLeastProtection, kMostProtection);
}

// probe_ and statePath_ are built from paths_, not from the moved-from parameter, so paths_ has to
// stay declared before them in the class.
DiroYoutubePlaybackLease::DiroYoutubePlaybackLease(LeasePaths paths, std::shared_ptr<CgroupDirectories> directories)
    : paths_(std::move(paths)),
      directories_(directories ? std::move(directories) : std::make_shared<CgroupDirectories>()),
      probe_(paths_.procRoot),
      statePath_(paths_.runtimeDirectory + kStateName) {
  settleLeftover();
}

DiroYoutubePlaybackLease::~DiroYoutubePlaybackLease() { release("destructor"); }

// Forgets the lease in memory only. Files and directories must be undone before this call, because
// their paths are lost with it.
void DiroYoutubePlaybackLease::clear() {
  pid_ = -1;
  startTicks_ = 0;
  active_ = false;
  startingCgroup_.clear();
  leaseDirectory_.clear();
}

// Any earlier lease ends first, so it is gone even when the new one is then refused. On false, no
// lease is active.
bool DiroYoutubePlaybackLease::begin(pid_t pid) {
  release("replace");
  const std::optional<uint64_t> protection = readMemoryProfile(paths_.profilePath);
  if (!protection) return false;

  if (!probe_.is_owned_descendant(pid) || probe_.executable_name(pid) != kWebProcessName) return false;
  // Process ids are reused, so the start time is kept with the id to recognise the same process
  // later. Zero counts as unreadable.
  startTicks_ = probe_.process_start_ticks(pid);
  if (startTicks_ == 0) return false;

  std::istringstream lines(read_small_file(probe_.path(pid, "cgroup")));
  for (std::string line; std::getline(lines, line);) {
    // "0::" marks the cgroup v2 entry. Cutting three characters keeps the slash, so
    // "0::/user.slice/app" gives "/user.slice/app", ready to append to the cgroup root; a path
    // with ".." is passed over because it could lead out of that root.
    if (line.rfind("0::/", 0) == 0 && line.find("..") == std::string::npos) {
      startingCgroup_ = line.substr(3);
      break;
    }
  }
  if (startingCgroup_.empty()) {
    clear();
    return false;
  }

  leaseDirectory_ = originalDirectory() + kLeaseName;
  if (!directories_->make(leaseDirectory_)) {
    clear();
    return false;
  }
  // The amount is set while the cgroup is still empty, so the process is covered from the moment
  // it moves in.
  if (!write_fixed_file(leaseDirectory_ + "/memory.low", std::to_string(*protection))) {
    directories_->remove(leaseDirectory_);
    clear();
    return false;
  }

  // settleLeftover() matches this text as a whole, so names, order and newlines must change in
  // both places together.
  const std::string record = "pid=" + std::to_string(pid) + "\nstart_ticks=" + std::to_string(startTicks_) +
                             "\noriginal=" + originalDirectory() + "\nlease=" + leaseDirectory_ +
                             "\nmemory_low_bytes=" + std::to_string(*protection) + "\n";
  bool recorded = false;
  // A record the next start could not read back (a very deep cgroup) is not written: a
  // crash would leave a lease nobody settles.
  const int fd = record.size() <= static_cast<std::size_t>(kLargestState)
                     ? ::open(statePath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                     : -1;
  if (fd >= 0) {
    const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    recorded = ::close(fd) == 0 && written;
  }
  // The record is written before the move: if the program dies in between, the next start still
  // knows which cgroup to settle. Without a complete record the process is not moved at all.
  if (recorded && write_fixed_file(leaseDirectory_ + "/cgroup.procs", std::to_string(pid))) {
    pid_ = pid;
    active_ = true;
    return true;
  }

  ::unlink(statePath_.c_str());
  // Set to zero before the removal, so that a directory that cannot be removed at least protects
  // nothing.
  write_fixed_file(leaseDirectory_ + "/memory.low", "0");
  directories_->remove(leaseDirectory_);
  clear();
  return false;
}

void DiroYoutubePlaybackLease::release(const char* reason) {
  if (!active_) return;
  // The process is moved only if it is still the one from begin(); a reused id fails the start
  // time. The test for more than 1 also keeps -1 and 0 from kill, where they address groups of
  // processes.
  if (pid_ > 1 && processExists(pid_) && probe_.is_owned_descendant(pid_) && probe_.process_start_ticks(pid_) == startTicks_) {
    // Has to come before the removal below, which fails while the process is still inside.
    write_fixed_file(originalDirectory() + "/cgroup.procs", std::to_string(pid_));
  }
  write_fixed_file(leaseDirectory_ + "/memory.low", "0");
  directories_->remove(leaseDirectory_);
  ::unlink(statePath_.c_str());
  if (reason) std::fprintf(stderr, "DIRO_YOUTUBE_LEASE released reason=%s\n", reason);
  clear();
}

void DiroYoutubePlaybackLease::settleLeftover() {
  const std::optional<std::string> content = readTrustedFile(statePath_, kLargestState);
  if (!content) return;
  static const std::regex kRecord(
      "pid=([0-9]+)\nstart_ticks=([0-9]+)\noriginal=([^\n]+)\nlease=([^\n]+)\nmemory_low_bytes=([0-9]+)\n");
  std::smatch match;
  if (!std::regex_match(*content, match, kRecord)) return;
  const std::optional<uint64_t> pid = parseDecimal(match[1].str(), 2, kLargestPid);
  const std::optional<uint64_t> ticks = parseDecimal(match[2].str(), 0, std::numeric_limits<uint64_t>::max());
  if (!pid || !ticks) return;
  const std::string original = match[3].str();
  const std::string lease = match[4].str();
  // Ties the record to the layout begin() creates: below the cgroup root, with the lease directly
  // under the original. For "/sys/fs/cgroup/a" only "/sys/fs/cgroup/a/diro-youtube-playback" is
  // accepted; anything else is left alone.
  if (original.rfind(paths_.cgroupRoot + "/", 0) != 0 || original.find("..") != std::string::npos ||
      lease != original + kLeaseName) {
    return;
  }

  const pid_t process = static_cast<pid_t>(*pid);
  if (processExists(process)) {
    // A process from an earlier run is no descendant of this one, so its real user, name and start
    // time identify it instead.
    const bool ours = probe_.realUser(process) == ::getuid() && probe_.executable_name(process) == kWebProcessName &&
                      probe_.process_start_ticks(process) == *ticks;
    // If the move back fails, the record stays for a later start to try again.
    if (ours && !write_fixed_file(original + "/cgroup.procs", std::to_string(process))) return;
  }
  write_fixed_file(lease + "/memory.low", "0");
  const int removal = directories_->remove(lease);
  // The record goes only once the directory is gone; after any other error it is still needed.
  if (removal == 0 || removal == ENOENT) ::unlink(statePath_.c_str());
}

pid_t diro_find_owned_web_process(pid_t pid, const std::string& procRoot) {
  if (pid != ::getpid()) return -1;
  const ProcessProbe probe(procRoot);
  std::deque<pid_t> queue{pid};
  std::set<pid_t> visited;
  while (!queue.empty() && visited.size() < kMostVisited) {
    const pid_t current = queue.front();
    queue.pop_front();
    // An id can be queued more than once; only its first visit reads the children and counts
    // towards the limit.
    if (!visited.insert(current).second) continue;
    std::istringstream children(
        read_small_file(procRoot + "/" + std::to_string(current) + "/task/" + std::to_string(current) + "/children"));
    for (std::string word; children >> word;) {
      const std::optional<uint64_t> child = parseDecimal(word, 2, kLargestPid);
      if (!child) continue;
      const pid_t id = static_cast<pid_t>(*child);
      // A process that has the name but fails the ownership check is queued like any other, so its
      // children are still searched.
      if (probe.executable_name(id) == kWebProcessName && probe.is_owned_descendant(id)) return id;
      queue.push_back(id);
    }
  }
  return -1;
}

}  // namespace diro::portal
