#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace diro::testing {

// Builds a tree of files under a root (a temporary directory, a fake /proc or /sys root).
// Paths are relative to the root; missing parent directories are created.
class FixtureTree {
 public:
  explicit FixtureTree(std::filesystem::path root) : root_(std::move(root)) {}

  // Writes `content` to the file and sets `mode` exactly (the umask does not apply).
  std::filesystem::path writeFile(const std::filesystem::path& relative, std::string_view content,
                                  mode_t mode = 0644) const;
  std::filesystem::path makeDirectory(const std::filesystem::path& relative,
                                      mode_t mode = 0755) const;
  std::filesystem::path makeSymlink(const std::filesystem::path& relative,
                                    const std::filesystem::path& target) const;
  std::filesystem::path makeFifo(const std::filesystem::path& relative) const;

  std::filesystem::path path(const std::filesystem::path& relative) const {
    return root_ / relative;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The permission bits (07777) of the file, not following a symlink.
mode_t fileMode(const std::filesystem::path& path);

}  // namespace diro::testing
