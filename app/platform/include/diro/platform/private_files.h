#pragma once

// Private files: owner-only files (mode 600) in owner-only directories (mode 700).
// A write goes to a temporary file beside the target, created exclusively with mode 600, and
// is renamed over the target only once complete, so a reader never sees half a file.
// A read refuses files that are too large, not regular files (symlinks included) or of a
// mode other than 600, each with its own reason.

#include <diro/platform/crypto.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diro::platform {

enum class PrivateFileRefusal { tooLarge, notRegularFile, wrongMode, notDirectory, ioFailure };

class PrivateFileError : public std::runtime_error {
 public:
  PrivateFileError(PrivateFileRefusal reason, const std::string& message)
      : std::runtime_error(message), reason_(reason) {}
  PrivateFileRefusal reason() const { return reason_; }

 private:
  PrivateFileRefusal reason_;
};

inline constexpr std::uintmax_t kDefaultPrivateFileLimit = 16u * 1024u * 1024u;

// Creates `directory` and any missing parents with mode 700 and sets the directory itself to
// 700. Refuses (notDirectory) when it exists as something else or is a symlink.
void ensurePrivateDirectory(const std::filesystem::path& directory);

// Writes `content` to `target` atomically with mode 600; the parent becomes a private
// directory.
void writePrivateFile(const std::filesystem::path& target, std::string_view content);
void writePrivateFile(const std::filesystem::path& target, ByteView content);

// Makes what was written to `fd` durable, as fsync does: 0, or -1 with errno set.
using PrivateFileFlush = std::function<int(int fd)>;
// As above, with the flush of the temporary file before it is put in place given (fsync in
// the overloads above). A failing flush throws, removes the temporary file and leaves
// `target` as it was.
void writePrivateFile(const std::filesystem::path& target, ByteView content,
                      const PrivateFileFlush& flush);

// Reads a private file; nullopt when it does not exist.
std::optional<std::string> readPrivateFile(const std::filesystem::path& path,
                                           std::uintmax_t maxBytes = kDefaultPrivateFileLimit);

// Removes the file when present; a missing file is not an error.
void removePrivateFile(const std::filesystem::path& path);

}  // namespace diro::platform
