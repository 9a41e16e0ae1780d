#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "process_probe.h"

namespace diro::portal {

// Where the lease finds the system's trees; tests point them at fixture trees.
struct LeasePaths {
  std::string procRoot = "/proc";
  std::string cgroupRoot = "/sys/fs/cgroup";
  // Holds the state file "diro-youtube-playback.state".
  std::string runtimeDirectory;
  // "youtube-memory-profile.conf" beside the running executable.
  std::string profilePath;

  // The real system: /run/user/<real uid> and the profile beside the executable.
  static LeasePaths system();
};

// Making and removing a cgroup directory. The kernel fills a new cgroup with its control
// files and refuses to remove one that still holds processes; tests stand in for that.
class CgroupDirectories {
 public:
  virtual ~CgroupDirectories() = default;
  virtual bool make(const std::string& path);
  // 0, or the errno of the failure.
  virtual int remove(const std::string& path);
};

// Reads the memory profile: the protected amount in bytes, or nothing when the file is
// missing, untrusted, malformed or out of range.
std::optional<uint64_t> readMemoryProfile(const std::string& path);

// cgroup memory protection for the embedded player's web process while it plays: the
// process moves into a child cgroup "diro-youtube-playback" of its own cgroup whose
// "memory.low" is the protected amount, and back when playback ends. A state file records
// the lease so that one left behind by a crash is settled at the next start.
class DiroYoutubePlaybackLease {
 public:
  explicit DiroYoutubePlaybackLease(LeasePaths paths = LeasePaths::system(),
                                    std::shared_ptr<CgroupDirectories> directories = nullptr);
  ~DiroYoutubePlaybackLease();
  DiroYoutubePlaybackLease(const DiroYoutubePlaybackLease&) = delete;
  DiroYoutubePlaybackLease& operator=(const DiroYoutubePlaybackLease&) = delete;

  bool begin(pid_t pid);
  // Does nothing unless active; `reason` (when given) is written to standard error.
  void release(const char* reason);

  bool active() const { return active_; }
  const std::string& statePath() const { return statePath_; }
  const std::string& leaseDirectory() const { return leaseDirectory_; }

 private:
  void settleLeftover();
  void clear();
  std::string originalDirectory() const { return paths_.cgroupRoot + startingCgroup_; }

  LeasePaths paths_;
  std::shared_ptr<CgroupDirectories> directories_;
  ProcessProbe probe_;
  pid_t pid_ = -1;
  uint64_t startTicks_ = 0;
  bool active_ = false;
  std::string startingCgroup_;
  std::string leaseDirectory_;
  std::string statePath_;
};

// The player's web process among this program's descendants (breadth first, at most 64
// processes looked at), or -1. `pid` must be this program's own id.
pid_t diro_find_owned_web_process(pid_t pid, const std::string& procRoot = "/proc");

}  // namespace diro::portal
