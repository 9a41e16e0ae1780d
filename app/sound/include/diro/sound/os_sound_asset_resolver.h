#pragma once

// DiroOsSoundAssetResolver: where the installed sound package is, and the canonical path of
// one of its files. The package sits beside the program:
// <program directory>/data/diro_assets/assets/common/sounds/v1, the program path's links
// resolved. Playback resolves a path on every play, so a file swapped for a link, or a path
// that leaves the package, is refused then too.

#include <filesystem>
#include <string_view>

namespace diro::sound {

inline constexpr std::string_view kOsSoundAssetKey = "assets/common/sounds/v1";
// The directory of the engine's asset bundle under "data" beside the program.
inline constexpr std::string_view kAssetBundleDirectory = "diro_assets";

class DiroOsSoundAssetResolver {
 public:
  // The package beside the running program. filesystem_error "OS sound asset root is
  // unavailable or is a link".
  static DiroOsSoundAssetResolver fromResolvedExecutable();
  // The package in `programDirectory`/data/diro_assets/assets/common/sounds/v1.
  static DiroOsSoundAssetResolver besideProgram(const std::filesystem::path& programDirectory);
  // The package at `root`, which must be a directory and not a link.
  static DiroOsSoundAssetResolver at(const std::filesystem::path& root);

  // Canonical.
  const std::filesystem::path& root() const { return root_; }
  // The canonical absolute path of a package file. filesystem_error "Unsafe OS sound asset
  // path", "OS sound asset is missing or is not a regular file", "OS sound asset escapes its
  // root".
  std::filesystem::path resolve(std::string_view relativePath) const;

 private:
  explicit DiroOsSoundAssetResolver(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
};

namespace detail {
// A file-system error with `message` about `path`.
[[noreturn]] void throwSoundFileError(const std::string& message, const std::filesystem::path& path = {});
}  // namespace detail

}  // namespace diro::sound
