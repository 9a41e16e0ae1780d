/*
 * Turns a relative sound path into the canonical path of a regular file below one root directory.
 * The factories end in at, which accepts only a real directory and stores its canonical form;
 * resolve then measures each request against that stored root. A refusal is thrown as a
 * filesystem_error carrying io_error.
 */
#include <diro/sound/os_sound_asset_resolver.h>

#include <diro/sound/os_sound_manifest.h>

#include <system_error>

namespace diro::sound {

namespace fs = std::filesystem;

namespace detail {
void throwSoundFileError(const std::string& message, const fs::path& path) {
  throw fs::filesystem_error(message, path, std::make_error_code(std::errc::io_error));
}
}  // namespace detail

DiroOsSoundAssetResolver DiroOsSoundAssetResolver::fromResolvedExecutable() {
  std::error_code error;
  // Follows the link to the real executable, so a program started through a symlink still looks
  // beside its own file.
  const fs::path program = fs::canonical("/proc/self/exe", error);
  if (error) detail::throwSoundFileError("OS sound asset root is unavailable or is a link");
  return besideProgram(program.parent_path());
}

DiroOsSoundAssetResolver DiroOsSoundAssetResolver::besideProgram(const fs::path& programDirectory) {
  return at(programDirectory.string() + "/data/" + std::string(kAssetBundleDirectory) + "/" +
            std::string(kOsSoundAssetKey));
}

DiroOsSoundAssetResolver DiroOsSoundAssetResolver::at(const fs::path& root) {
  std::error_code error;
  // symlink_status does not follow a final link, so a link to a directory is refused as well.
  if (fs::symlink_status(root, error).type() != fs::file_type::directory) {
    detail::throwSoundFileError("OS sound asset root is unavailable or is a link", root);
  }
  fs::path canonical = fs::canonical(root, error);
  if (error) detail::throwSoundFileError("OS sound asset root is unavailable or is a link", root);
  return DiroOsSoundAssetResolver(std::move(canonical));
}

fs::path DiroOsSoundAssetResolver::resolve(std::string_view relativePath) const {
  if (!isSafeRelativeSoundPath(relativePath)) detail::throwSoundFileError("Unsafe OS sound asset path");
  const fs::path candidate = root_.string() + "/" + std::string(relativePath);
  std::error_code error;
  if (fs::symlink_status(candidate, error).type() != fs::file_type::regular) {
    detail::throwSoundFileError("OS sound asset is missing or is not a regular file", candidate);
  }
  fs::path canonical = fs::canonical(candidate, error);
  // The closing slash matters: with root /a/data, the path /a/database/x would match the bare root
  // but not /a/data/. Comparing canonical paths also catches a linked directory in the middle of
  // the path.
  const std::string prefix = root_.string() + "/";
  if (error || canonical.string().compare(0, prefix.size(), prefix) != 0) {
    detail::throwSoundFileError("OS sound asset escapes its root", candidate);
  }
  return canonical;
}

}  // namespace diro::sound
