/*
 * Creates a uniquely named temporary directory for its owner alone and ties it to a movable object
 * that can delete it with its contents. Removal ignores errors and forgets the path, so a second
 * call does nothing.
 */
#include <diro/cloud/private_directory.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <system_error>
#include <utility>
#include <vector>

namespace diro::cloud {

DiroPrivateDirectory& DiroPrivateDirectory::operator=(DiroPrivateDirectory&& other) noexcept {
  if (this != &other) {
    // The directory held so far is deleted before the new one is taken over; the source is then
    // emptied, leaving one object responsible for the path.
    remove();
    path_ = std::move(other.path_);
    other.path_.reset();
  }
  return *this;
}

void DiroPrivateDirectory::remove() noexcept {
  if (!path_) return;
  std::error_code ignored;
  std::filesystem::remove_all(*path_, ignored);
  path_.reset();
}

platform::Task<DiroPrivateDirectory> diroMakePrivateDirectory(std::string prefix, std::string failure,
                                                              platform::ToolRunner runTool,
                                                              std::filesystem::path parent) {
  if (parent.empty()) parent = g_get_tmp_dir();
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  // Replaces the XXXXXX in pattern in place, so pattern holds the real path from here on.
  if (g_mkdtemp_full(pattern.data(), 0700) == nullptr) throw StateError(failure);
  DiroPrivateDirectory directory{std::filesystem::path(pattern)};
  std::vector<std::string> arguments{"700", pattern};
  std::filesystem::path chmod = "/bin/chmod";
  auto securing = runTool(std::move(chmod), std::move(arguments));
  const platform::ProcessResult secured = co_await std::move(securing);
  if (!secured.ok()) throw StateError(failure);
  co_return directory;
}

}  // namespace diro::cloud
