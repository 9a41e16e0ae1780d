#pragma once

// The only code of the Dara file manager that changes the user's folders: creating a folder,
// merging one folder into another, moving a folder into another, gathering loose files into a
// folder or into a new subfolder, and moving a folder one level up, all inside one storage
// root. Each operation scans what it touches, plans every change, proves the plan against the
// disk (entry types, links, free destinations, one storage device), and only then changes
// anything, through primitives that never overwrite. A failure part-way is undone in reverse
// order; the caller gets either every old-to-new path, or a DiroOrbFileOperationException that
// says whether everything was restored and which paths still stand at their new places.
// Operations of every engine in the process run one at a time, in the order they were asked.

#include <diro/files/exclusive_file_system.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::files {

inline constexpr std::size_t kDiroOrbEntryLimit = 20000;
inline constexpr int kDiroOrbDepthLimit = 128;
// The device query's tool is killed when it has not answered within this time.
inline constexpr platform::Milliseconds kDiroDeviceQueryLimit{30000};

// Old path -> new path, in the order the plan chose them.
using DiroPathChanges = std::vector<std::pair<std::string, std::string>>;

struct DiroOrbFileChange {
  // Every relocated entry (the entries below a moved folder included) and every merged
  // source folder, mapped to its new place.
  DiroPathChanges movedPaths;
  std::optional<std::string> newPathOf(std::string_view oldPath) const;
};

class DiroOrbFileOperationException : public std::runtime_error {
 public:
  DiroOrbFileOperationException(const std::string& message, bool restored,
                                DiroPathChanges remainingPaths = {})
      : std::runtime_error(message), restored_(restored), remainingPaths_(std::move(remainingPaths)) {}

  // The sentence shown to the user unchanged.
  std::string message() const { return what(); }
  // True when nothing of the failed operation remains on disk.
  bool restored() const { return restored_; }
  // What still stands at its new place after an incomplete recovery.
  const DiroPathChanges& remainingPaths() const { return remainingPaths_; }

 private:
  bool restored_;
  DiroPathChanges remainingPaths_;
};

struct DiroOrbFileOperationsDependencies {
  // Binds the primitives; the native ones when empty. A binding that throws ends the
  // operation before any change with "Safe filesystem primitives are unavailable: ...".
  std::function<std::shared_ptr<DiroExclusiveFileSystem>()> bindFileSystem;
  // Where the "stat" tool is found; the shared resolver when null.
  const platform::ToolResolver* tools = nullptr;
  // The clock of the device query's time limit; the system clock when null.
  platform::Clock* clock = nullptr;
  platform::Milliseconds deviceQueryLimit = kDiroDeviceQueryLimit;
};


class DiroOrbFileOperations {
 public:
  using Dependencies = DiroOrbFileOperationsDependencies;

  // `root`: the storage root (an absolute path; links above the root folder itself are
  // allowed). `guard`: for a removable card, its guard's validator(); checked before every
  // change.
  explicit DiroOrbFileOperations(std::string root, DiroStorageCheck guard = {},
                                 Dependencies dependencies = {});

  // The path of the new folder `name` in `parent`.
  platform::Task<std::string> createFolder(std::string parent, std::string name);
  platform::Task<DiroOrbFileChange> mergeFolders(std::string source, std::string target);
  platform::Task<DiroOrbFileChange> moveInto(std::string source, std::string target);
  platform::Task<DiroOrbFileChange> mergeLooseFiles(std::vector<std::string> files,
                                                    std::string target);
  platform::Task<DiroOrbFileChange> initiateLooseFiles(std::vector<std::string> files,
                                                       std::string folder);
  platform::Task<DiroOrbFileChange> moveToParent(std::string folder);

  struct Config {
    std::string root;
    DiroStorageCheck guard;
    Dependencies dependencies;
  };

 private:
  std::shared_ptr<const Config> config_;
};

}  // namespace diro::files
