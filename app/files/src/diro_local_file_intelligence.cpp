#include <diro/files/file_system.h>
#include <diro/files/file_system_error.h>
#include <diro/files/local_file_intelligence.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/worker.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <system_error>

namespace diro::files {
namespace {

namespace fs = std::filesystem;

struct FolderScan {
  std::vector<DiroFileSearchResult> matches;
  std::vector<std::string> folders;
};

bool insideRoot(const std::string& canonical, const std::string& root, const std::string& prefix) {
  return canonical == root || canonical.starts_with(prefix);
}

// One folder's direct entries, links not followed, in the order the system lists them. A
// file-system error ends the folder with what was gathered before it.
FolderScan scanFolder(const std::string& folder, const std::string& root, const std::string& prefix,
                      const std::string& query, std::size_t room) {
  FolderScan scan;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return scan;
  const std::string base = folder.ends_with('/') ? folder : folder + "/";
  while (true) {
    const dirent* entry = readdir(directory);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    const std::string path = base + name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat status;
      if (lstat(path.c_str(), &status) != 0) break;
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    }
    // The folder's path is canonical, so only a link needs resolving.
    std::string resolved = path;
    if (type == DT_LNK) {
      std::error_code error;
      const fs::path canonical = fs::canonical(path, error);
      if (error) break;
      resolved = canonical.string();
    }
    if (!insideRoot(resolved, root, prefix)) continue;
    const bool folderEntry = type == DT_DIR;
    if (platform::diroLowerCased(name).find(query) != std::string::npos) {
      scan.matches.push_back({resolved, folderEntry});
      if (scan.matches.size() >= room) break;
    }
    if (folderEntry) scan.folders.push_back(resolved);
  }
  closedir(directory);
  return scan;
}

// The whole walk, folder by folder, breadth first.
std::vector<DiroFileSearchResult> walk(const std::string& root, const std::string& q) {
  std::error_code error;
  const fs::path canonical = fs::canonical(root, error);
  if (error) throw DiroFileSystemError("Search folder cannot be resolved", root, "realpath", error.value());
  const std::string resolvedRoot = canonical.string();
  const std::string prefix = resolvedRoot.ends_with('/') ? resolvedRoot : resolvedRoot + "/";
  std::vector<DiroFileSearchResult> results;
  std::deque<std::string> queue{resolvedRoot};
  std::size_t listed = 0;
  while (!queue.empty() && listed < DiroLocalFileIntelligence::maxFolders &&
         results.size() < DiroLocalFileIntelligence::maxResults) {
    const std::string folder = std::move(queue.front());
    queue.pop_front();
    ++listed;
    FolderScan scan = scanFolder(folder, resolvedRoot, prefix, q, DiroLocalFileIntelligence::maxResults - results.size());
    results.insert(results.end(), scan.matches.begin(), scan.matches.end());
    queue.insert(queue.end(), scan.folders.begin(), scan.folders.end());
  }
  return results;
}

}  // namespace

platform::Task<std::vector<DiroFileSearchResult>> DiroLocalFileIntelligence::search(std::string root,
                                                                                   std::string query) const {
  const std::string q = platform::diroLowerCased(platform::diroTrimmedText(query));
  if (q.empty()) co_return std::vector<DiroFileSearchResult>();
  // One worker job for the walk: the listings stay one at a time and in order, without a turn
  // of the main loop between folders.
  auto walking = platform::runOnWorker([root, q] { return walk(root, q); });
  co_return co_await std::move(walking);
}

}  // namespace diro::files
