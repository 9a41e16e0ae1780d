#include <diro/files/file_system.h>
#include <diro/files/file_system_error.h>
#include <diro/files/local_file_intelligence.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/worker.h>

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

// One folder's direct entries, links not followed. A file-system error ends the folder with
// what was gathered before it.
FolderScan scanFolder(const std::string& folder, const std::string& root, const std::string& prefix,
                      const std::string& query, std::size_t room) {
  FolderScan scan;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    const std::string path = entry.path().string();
    const std::string name = diroFileName(path);
    if (name.empty() || name.front() == '.') continue;
    const fs::path canonical = fs::canonical(entry.path(), error);
    if (error) break;
    const std::string resolved = canonical.string();
    if (!insideRoot(resolved, root, prefix)) continue;
    const fs::file_status status = entry.symlink_status(error);
    if (error) break;
    const bool folderEntry = fs::is_directory(status);
    if (platform::diroLowerCased(name).find(query) != std::string::npos) {
      scan.matches.push_back({resolved, folderEntry});
      if (scan.matches.size() >= room) break;
    }
    if (folderEntry) scan.folders.push_back(resolved);
  }
  return scan;
}

}  // namespace

platform::Task<std::vector<DiroFileSearchResult>> DiroLocalFileIntelligence::search(std::string root,
                                                                                   std::string query) const {
  const std::string q = platform::diroLowerCased(platform::diroTrimmedText(query));
  std::vector<DiroFileSearchResult> results;
  if (q.empty()) co_return results;

  auto resolving = platform::runOnWorker([root] {
    std::error_code error;
    fs::path canonical = fs::canonical(root, error);
    if (error) throw DiroFileSystemError("Search folder cannot be resolved", root, "realpath", error.value());
    return canonical.string();
  });
  const std::string resolvedRoot = co_await std::move(resolving);
  const std::string prefix = resolvedRoot.ends_with('/') ? resolvedRoot : resolvedRoot + "/";

  std::deque<std::string> queue{resolvedRoot};
  std::size_t listed = 0;
  while (!queue.empty() && listed < maxFolders && results.size() < maxResults) {
    std::string folder = std::move(queue.front());
    queue.pop_front();
    ++listed;
    const std::size_t room = maxResults - results.size();
    auto scanning = platform::runOnWorker(
        [folder, resolvedRoot, prefix, q, room] { return scanFolder(folder, resolvedRoot, prefix, q, room); });
    FolderScan scan = co_await std::move(scanning);
    results.insert(results.end(), scan.matches.begin(), scan.matches.end());
    queue.insert(queue.end(), scan.folders.begin(), scan.folders.end());
  }
  co_return results;
}

}  // namespace diro::files
