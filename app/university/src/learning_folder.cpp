/*
 * Lists one page of a folder's visible entries for picking a learning document: subfolders, and
 * regular files whose extension is a known document type.
 */
#include <diro/university/learning_folder.h>

#include <diro/platform/text_helpers.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace diro::university {

bool isLearningDocumentName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The last dot decides and case does not count: notes.v2.PDF gives pdf, while README has no
  // extension and is refused.
  if (dot == std::string_view::npos) return false;
  const std::string extension = platform::diroLowerCased(name.substr(dot + 1));
  static const std::array<std::string_view, 6> kDocuments{"txt", "text", "md", "doc", "docx", "pdf"};
  for (std::string_view document : kDocuments) {
    if (extension == document) return true;
  }
  return false;
}

LearningFolderPage listLearningFolder(const std::string& folder, int page) {
  namespace fs = std::filesystem;
  const std::size_t first = static_cast<std::size_t>(std::max(0, page)) * kLearningFolderPageSize;
  std::vector<LearningFolderEntry> collected;
  std::size_t number = 0;
  // Collects one entry beyond the page; that spare entry shows there is a next page without
  // walking the whole folder.
  for (fs::directory_iterator at(folder), end; at != end && collected.size() <= kLearningFolderPageSize; ++at) {
    const std::string name = at->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // What the entry itself is: a link is neither a folder nor a file here.
    std::error_code error;
    const fs::file_status status = at->symlink_status(error);
    if (error) continue;
    const bool folderEntry = fs::is_directory(status);
    if (!folderEntry && !(fs::is_regular_file(status) && isLearningDocumentName(name))) continue;
    // Counts accepted entries, not skipped ones. With a page size of 2, page 1 passes over
    // accepted entries 0 and 1.
    if (number++ < first) continue;
    collected.push_back(LearningFolderEntry{.name = name, .path = at->path().string(), .folder = folderEntry});
  }
  LearningFolderPage listed;
  listed.hasNext = collected.size() > kLearningFolderPageSize;
  if (listed.hasNext) collected.pop_back();
  listed.entries = std::move(collected);
  return listed;
}

}  // namespace diro::university
