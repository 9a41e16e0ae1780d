#pragma once

// The offline speech model cache of dictation: the folder "dictavox" in the application's data
// directory holds one folder per model. A model that is missing (or lacks a non-empty
// am/final.mdl) is downloaded once as a zip archive, checked and extracted in a worker, and
// swapped in. One process prepares a model at a time (an exclusive lock on
// ".<model name>.lock", taken on a worker so the main loop keeps running); callers in one
// process share one preparation. A download that receives nothing for 30 s fails, and so does
// an archive with an entry outside the model folder, a link, a bad checksum, more than 4096
// entries or more than 512 MiB in all.

#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace diro::correction {

// Why a model could not be prepared (one sentence; never shown to the user as such).
class DiroSpeechModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds on what an archive may unpack to.
struct DiroSpeechArchiveLimits {
  std::size_t maxEntries = 4096;
  std::uint64_t maxTotalBytes = std::uint64_t{512} * 1024 * 1024;
};

class DiroSpeechModelCache {
 public:
  static constexpr platform::Milliseconds kIdleTimeout{30000};

  struct Setup {
    // The cache root; defaultRoot() when empty.
    std::filesystem::path root;
    // A client for one download, closed afterwards; a fresh HttpClient when empty.
    std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
    platform::Clock* clock = &platform::systemClock();
    // A download that receives nothing this long fails.
    platform::Milliseconds idleTimeout = kIdleTimeout;
    DiroSpeechArchiveLimits limits;
    // Moves a folder (the old model aside, the new one in, the old one back); throws on failure.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
  };

  // "dictavox" in the application's data directory.
  static std::filesystem::path defaultRoot();

  // The directory of a ready model `modelName`, prepared from `archiveUrl` when needed.
  // Throws DiroSpeechModelError (or a file system error) when it cannot be had.
  static platform::Task<std::filesystem::path> ensure(Setup setup, std::string modelName, std::string archiveUrl);

  // A directory (not a link) with a directory "am" holding a regular, non-empty "final.mdl".
  static bool isReady(const std::filesystem::path& directory);

  // Unpacks the model folder `modelName` of the zip `archive` below `target` and returns the
  // extracted folder. Blocking: runs on a worker.
  static std::filesystem::path extractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                                              const std::string& modelName, DiroSpeechArchiveLimits limits);
};

}  // namespace diro::correction
