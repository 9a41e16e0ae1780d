/*
 * Turns a folder tree into a map of text, so a test can compare the tree before and after an
 * operation.
 */
#include "files_test_support.h"

#include <fstream>
#include <iterator>

namespace diro::files::testing {

std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> entries;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    std::string relative = std::filesystem::relative(it->path(), root).string();
    // Links are tested first because is_directory follows them and would record a link to a folder
    // as "dir".
    if (it->is_symlink()) {
      entries[relative] = "link:" + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entries[relative] = "dir";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      entries[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return entries;
}

}  // namespace diro::files::testing
