/*
 * Replaces a file so that its name holds either the old content or the whole new one. The content
 * goes to a ".pending" file in the same directory, is flushed and optionally secured, and is then
 * renamed over the target. If a step fails, the pending file is removed and an error thrown.
 */
#include <diro/maps/pending_file.h>

#include <diro/platform/errors.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace diro::maps {

namespace {

// Writes the whole content to the pending file; false on the first failed step.
bool writePending(const std::filesystem::path& pending, const std::string& content,
                  const std::function<int(int)>& flush) {
  // O_TRUNC drops what an earlier run left, and O_NOFOLLOW makes the open fail when the pending
  // name is a symbolic link.
  const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // O_CREAT's mode applies only to a new file; a leftover one keeps its own until this.
  bool written = ::fchmod(fd, 0600) == 0;
  std::size_t offset = 0;
  while (written && offset < content.size()) {
    const ssize_t count = ::write(fd, content.data() + offset, content.size() - offset);
    if (count < 0) {
      if (errno == EINTR) continue;
      written = false;
    } else {
      // write() may take fewer bytes than asked, so the loop goes on from here.
      offset += static_cast<std::size_t>(count);
    }
  }
  if (written) written = (flush ? flush(fd) : ::fsync(fd)) == 0;
  if (::close(fd) != 0) written = false;
  return written;
}

}  // namespace

std::filesystem::path diroPendingPath(const std::filesystem::path& target) {
  return target.string() + ".pending";
}

platform::Task<void> writeThroughPendingFile(std::filesystem::path target, std::string content,
                                             DiroPendingFileSteps steps) {
  const std::filesystem::path pending = diroPendingPath(target);
  bool done = writePending(pending, content, steps.flush);
  // Runs before the rename, so a failure here leaves the target as it was.
  if (done && steps.secure) {
    try {
      co_await steps.secure(pending);
    } catch (const std::exception&) {
      done = false;
    }
  }
  if (!done || ::rename(pending.c_str(), target.c_str()) != 0) {
    ::unlink(pending.c_str());
    throw platform::FileSystemError("The file " + target.filename().string() + " could not be written.");
  }
}

}  // namespace diro::maps
