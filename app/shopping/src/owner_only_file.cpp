/*
 * Writes the content to a sibling temporary file, syncs it, renames it over the target and then
 * syncs the directory. Failures before the rename throw one of the caller's two sentences and
 * leave the old target in place.
 */
#include "owner_only_file.h"

#include <diro/platform/unique_fd.h>
#include <diro/shopping/shop_errors.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace diro::shopping::detail {
namespace {

bool writeAll(int fd, std::string_view content) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t count = ::write(fd, data, left);
    // A signal that arrives before any byte is written is no failure, so the same bytes are tried
    // again.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    left -= static_cast<std::size_t>(count);
  }
  return true;
}

void syncDirectory(const std::filesystem::path& directory) {
  platform::UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Makes the rename itself durable. The result is ignored because the target has already been
  // replaced by then.
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

void replaceOwnerOnlyFile(const std::filesystem::path& target, std::string_view content,
                          const OwnerOnlyFileFailures& failures) {
  const std::filesystem::path directory = target.parent_path();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw FileSystemError(failures.notWritten);

  std::filesystem::path temporary = target;
  temporary += ".pending";
  // A new file every time: an earlier one could carry another mode or owner.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
    throw FileSystemError(failures.notSecured);
  }
  platform::UniqueFd fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // The umask can only narrow 600; set it exactly.
  if (fd.get() < 0 || ::fchmod(fd.get(), 0600) != 0) {
    if (fd.get() >= 0) ::unlink(temporary.c_str());
    throw FileSystemError(failures.notSecured);
  }
  // The order matters: the data is on disk before the rename gives it the target's name. release()
  // hands the descriptor to close(), so the destructor does not close it a second time.
  const bool written = writeAll(fd.get(), content) && ::fsync(fd.get()) == 0 &&
                       ::close(fd.release()) == 0 &&
                       ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!written) {
    ::unlink(temporary.c_str());
    throw FileSystemError(failures.notWritten);
  }
  syncDirectory(directory);
}

}  // namespace diro::shopping::detail
