/*
 * Carries out single steps for replacing or rewriting a file, reporting failure as
 * FileSystemError, except that the chmod step returns false. For a replacement the order is new
 * temporary file, chmod, rename: the target keeps its old content until the rename.
 */
#include "file_steps.h"

#include <diro/vuruza/vuruza_errors.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace diro::vuruza::detail {

namespace {

// Writes all of `content` to `fd`, flushes it and closes it; false when any step failed.
bool writeFlushAndClose(int fd, std::string_view content) {
  bool written = true;
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    // write() may take only part of the data, so the loop moves on by what was taken. A signal's
    // interruption is retried; a count of 0 is a failure, so the loop cannot spin on it.
    ssize_t count = ::write(fd, data, left);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      written = false;
      break;
    }
    data += count;
    left -= static_cast<std::size_t>(count);
  }
  if (written && ::fsync(fd) != 0) written = false;
  // Runs after a failed write too, so the descriptor is not leaked, and can itself report a late
  // write error.
  if (::close(fd) != 0) written = false;
  return written;
}

}  // namespace

void writeNewOwnerOnlyFile(const std::filesystem::path& path, std::string_view content,
                           const std::string& failure) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw FileSystemError(failure);
  if (!writeFlushAndClose(fd, content)) {
    ::unlink(path.c_str());
    throw FileSystemError(failure);
  }
}

void rewriteFile(const std::filesystem::path& path, std::string_view content,
                 const std::string& failure) {
  // Truncates in place, so a failure can leave the file empty or short. Without O_CREAT, a missing
  // file is a failure.
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || !writeFlushAndClose(fd, content)) throw FileSystemError(failure);
}

platform::Task<bool> secureWithChmod(std::filesystem::path path,
                                     const platform::ToolResolver& tools) {
  std::optional<std::filesystem::path> chmod = tools.find("chmod");
  // A missing chmod tool counts as a failed one.
  if (!chmod) co_return false;
  std::vector<std::string> arguments = {"600", path.string()};
  platform::Task<platform::ProcessResult> run = platform::runProcess(*chmod, std::move(arguments));
  platform::ProcessResult result = co_await std::move(run);
  co_return result.ok();
}

void renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& failure) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw FileSystemError(failure);
}

const platform::ToolResolver& toolsOrShared(const platform::ToolResolver* tools) {
  return tools != nullptr ? *tools : platform::ToolResolver::shared();
}

}  // namespace diro::vuruza::detail
