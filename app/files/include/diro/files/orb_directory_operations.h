#pragma once

// The folder operations of the orb directory view, after the user answered its questions:
// each makes one call of the folder engine, then moves the saved Orbits and placements along
// with the entries that moved, and answers the sentence to show. A failure never escapes: the
// engine's own sentence (after the Orbits followed whatever stayed moved), or one sentence
// for anything else. The screen runs them one at a time under its busy flag.

#include <diro/files/file_orbs_store.h>
#include <diro/files/orb_file_operations.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/task.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::files {

enum class DiroOrbDropAction { merge, initiate };

inline constexpr const char* kDiroOrbOperationUnfinished =
    "The operation could not finish. Refresh to see the current files.";

// The question asked before an operation that moves entries.
struct DiroOrbConfirmation {
  std::string title;
  std::string message;
  std::string confirmLabel;
};
DiroOrbConfirmation diroMoveUpConfirmation(const std::string& folderName, const std::string& parentName);
DiroOrbConfirmation diroDropConfirmation(DiroOrbDropAction action, const std::string& sourceName,
                                         const std::string& targetName);

struct DiroOrbOperationOutcome {
  std::string notice;
  // The preferences as the operation left them in the store, when it rewrote them.
  std::optional<DiroFileOrbPreferences> preferences;
};

struct DiroOrbDirectorySetting {
  // The storage root of every operation, as the user reached it.
  std::string root;
  DiroOrbitLocation location = DiroOrbitLocation::local;
  // The SD card's validator; empty for local folders.
  DiroStorageCheck guard;
  DiroOrbFileOperationsDependencies engine;
};

class DiroOrbDirectoryOperations {
 public:
  DiroOrbDirectoryOperations(DiroFileOrbStore store, DiroOrbDirectorySetting setting);

  platform::Task<DiroOrbOperationOutcome> createFolder(std::string parent, std::string name) const;
  platform::Task<DiroOrbOperationOutcome> moveUp(std::string source) const;
  // A drop of `source` on `target` on the canvas of `folder`; the Miscellaneous orb's source
  // stands for `looseFiles`. `preferences` are those the canvas showed, for the target's growth.
  platform::Task<DiroOrbOperationOutcome> combine(DiroOrbDropAction action, std::string folder, std::string source,
                                                  std::string target, std::vector<std::string> looseFiles,
                                                  DiroFileOrbPreferences preferences) const;
  // Any step (the "Lock" file action): its failure gives the one sentence.
  platform::Task<DiroOrbOperationOutcome> run(std::function<platform::Task<DiroOrbOperationOutcome>()> step) const;

 private:
  DiroOrbFileOperations engine() const;

  DiroFileOrbStore store_;
  DiroOrbDirectorySetting setting_;
};

}  // namespace diro::files
