#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::core {

// The memory room the cgroup v2 hierarchy of the calling thread leaves.
struct LinuxMemoryScopeObservation {
  // When false, headroom_bytes is 0 and nothing else may be used.
  bool available = false;
  std::string path;
  std::string confirmed_path;
  // The smallest room below memory.high and memory.max over all levels; 2^64-1 without limits.
  std::uint64_t headroom_bytes = 0;
};

using LinuxMemoryScopeReader = std::function<LinuxMemoryScopeObservation()>;

// "/" or a slash-separated cgroup path of 1 to 32 components.
bool ValidLinuxMemoryScopePath(std::string_view path);

// A reader over one Linux binding that opens the cgroup chain once and keeps it; it stays
// unavailable from its first failure on.
LinuxMemoryScopeReader CreateLocalLinuxMemoryScopeReader();
// One observation through a binding made for this call only.
LinuxMemoryScopeObservation ReadLocalLinuxMemoryScope();

namespace detail {

enum class LinuxMemoryScopeFile : std::uint32_t { Current = 0, High = 1, Max = 2 };

struct LinuxMemoryScopeFileRead {
  enum Status : std::uint32_t { Read = 0, Missing = 1, Failed = 2 };
  std::uint32_t status = Failed;
  std::string text;
};

// How the observation reaches the machine; tests substitute their own.
class LinuxMemoryScopeBinding {
 public:
  virtual ~LinuxMemoryScopeBinding() = default;
  // The raw membership text of the calling thread.
  virtual bool ReadMembership(std::string& line) = 0;
  // Opens (or confirms) the directory chain for the given path components.
  virtual bool OpenCanonicalHierarchy(const std::vector<std::string>& components) = 0;
  // One memory file of one level; level 0 is the root of the hierarchy.
  virtual LinuxMemoryScopeFileRead ReadLevel(std::uint64_t level, LinuxMemoryScopeFile file) = 0;
  virtual std::uint64_t OwnerThreadId() = 0;
  // The thread list of the deepest level.
  virtual LinuxMemoryScopeFileRead ReadLeafThreads() = 0;
  // The held chain still names the same directories.
  virtual bool RevalidateHierarchy() = 0;
};

// The cgroup v2 membership line ("0::/a/b") into its path and components.
bool Membership(std::string_view line, std::string& path, std::vector<std::string>& components);

LinuxMemoryScopeObservation ObserveLinuxMemoryScope(LinuxMemoryScopeBinding& binding);
LinuxMemoryScopeReader MakeLinuxMemoryScopeReader(std::shared_ptr<LinuxMemoryScopeBinding> binding);

// The Linux binding with /proc and /sys/fs/cgroup looked up below `root` ("/" on the machine;
// a fixture tree in tests, which the file-system type checks then refuse).
std::shared_ptr<LinuxMemoryScopeBinding> MakeNativeLinuxMemoryScope(std::string root);

}  // namespace detail
}  // namespace ostrel::core
