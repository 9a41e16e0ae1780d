#pragma once

// Finding files and folders by name below one folder, for the search sheet, the media picker
// and the cloud file picker. The walk is breadth-first with fixed limits, skips hidden names
// (and everything below them), never follows a symbolic link into a folder and never reports
// anything whose resolved path lies outside the starting folder.
//
//   std::vector<DiroFileSearchResult> found =
//       co_await DiroLocalFileIntelligence().search(home, "report");

#include <diro/platform/task.h>

#include <cstddef>
#include <string>
#include <vector>

namespace diro::files {

struct DiroFileSearchResult {
  // The match's canonical path (every symbolic link resolved).
  std::string path;
  // The listing reported a folder; a link is never one, whatever it points to.
  bool isDirectory = false;
  bool operator==(const DiroFileSearchResult&) const = default;
};

class DiroLocalFileIntelligence {
 public:
  // Folders listed per search, the start folder included, and results returned.
  static constexpr std::size_t maxFolders = 300;
  static constexpr std::size_t maxResults = 50;

  // Matches of the query (trimmed, compared lower-cased, anywhere in the name), folder by
  // folder in breadth-first order and within a folder in the order the system lists it. An
  // empty or blank query answers no results and reads nothing. Fails with DiroFileSystemError
  // when `root` cannot be resolved; a folder that cannot be listed, or an entry that cannot be
  // resolved (a dangling link), ends that folder and the walk goes on. The walk runs on one
  // worker, one folder listing at a time.
  platform::Task<std::vector<DiroFileSearchResult>> search(std::string root, std::string query) const;
};

}  // namespace diro::files
