#pragma once

// Private working directories for copies that may hold unlocked bytes: "<parent>/<prefix>" and
// a unique suffix, made mode 700 by running "/bin/chmod 700" before anything is put inside, and
// removed with everything in them when their owner lets go.

#include <diro/platform/process.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <optional>
#include <string>

namespace diro::cloud {

// Removes the directory and its content when destroyed (file-system errors ignored).
class DiroPrivateDirectory {
 public:
  DiroPrivateDirectory() = default;
  explicit DiroPrivateDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  DiroPrivateDirectory(DiroPrivateDirectory&& other) noexcept : path_(std::move(other.path_)) { other.path_.reset(); }
  DiroPrivateDirectory& operator=(DiroPrivateDirectory&& other) noexcept;
  DiroPrivateDirectory(const DiroPrivateDirectory&) = delete;
  DiroPrivateDirectory& operator=(const DiroPrivateDirectory&) = delete;
  ~DiroPrivateDirectory() { remove(); }

  bool made() const { return path_.has_value(); }
  const std::filesystem::path& path() const { return *path_; }
  // Removes it now; nothing when it was never made or is already gone.
  void remove() noexcept;

 private:
  std::optional<std::filesystem::path> path_;
};

// StateError `failure` when the directory cannot be made or "/bin/chmod" does not exit with 0
// (the directory is then removed again). `parent` empty: the system temporary directory.
platform::Task<DiroPrivateDirectory> diroMakePrivateDirectory(std::string prefix, std::string failure,
                                                              platform::ToolRunner runTool,
                                                              std::filesystem::path parent = {});

}  // namespace diro::cloud
