/*
 * Stores small files so that their owner alone has access: directories get mode 700, files mode
 * 600, and a read refuses anything else. The writePrivateFile overloads funnel into the one taking
 * a flush callback, which fills a temporary sibling, flushes and closes it, renames it over the
 * target and then syncs the directory. That order means a failed write leaves the old content in
 * place. Refusals and failed system calls surface as PrivateFileError, while a missing file is a
 * normal result for reading and removing.
 */
#include <diro/platform/private_files.h>
#include <diro/platform/unique_fd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace diro::platform {
namespace {

[[noreturn]] void fail(PrivateFileRefusal reason, const std::filesystem::path& path,
                       const std::string& what) {
  throw PrivateFileError(reason, what + ": " + path.string());
}

[[noreturn]] void failWithErrno(const std::filesystem::path& path, const std::string& what) {
  // Copied first, because building the message can itself change errno.
  int error = errno;
  throw PrivateFileError(PrivateFileRefusal::ioFailure,
                         what + ": " + path.string() + " (" + std::strerror(error) + ")");
}

// The process id keeps two processes apart and the counter keeps calls within one process apart.
// The name stays in the target's directory, so the later rename never crosses a file system.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
  static std::atomic<unsigned long> counter{0};
  std::filesystem::path temporary = target;
  temporary += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
  return temporary;
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size,
              const std::filesystem::path& path) {
  // write may accept fewer bytes than offered: if 4096 of 10000 are taken, the next round offers
  // the remaining 5904.
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      failWithErrno(path, "The file could not be written");
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Makes the rename itself durable. Failures are ignored because the new file is already in place.
void syncDirectory(const std::filesystem::path& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

void ensurePrivateDirectory(const std::filesystem::path& directory) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link to a directory is refused as well.
  if (::lstat(directory.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) fail(PrivateFileRefusal::notDirectory, directory, "Not a directory");
    // The mask includes the setuid, setgid and sticky bits, so 01700 is also reset to 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(directory.c_str(), 0700) != 0) {
      failWithErrno(directory, "The directory could not be made private");
    }
    return;
  }
  if (errno != ENOENT) failWithErrno(directory, "The directory could not be inspected");
  // Missing ancestors are created first, each with mode 700; an existing parent keeps its mode.
  // The comparison ends the recursion at the root, whose parent is itself.
  if (directory.has_parent_path() && directory.parent_path() != directory) {
    std::filesystem::path parent = directory.parent_path();
    if (::access(parent.c_str(), F_OK) != 0) ensurePrivateDirectory(parent);
  }
  // EEXIST is accepted because another process may have created the directory since the lstat.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    failWithErrno(directory, "The directory could not be created");
  }
  // mkdir's mode is narrowed by the umask only; set it exactly.
  if (::chmod(directory.c_str(), 0700) != 0) {
    failWithErrno(directory, "The directory could not be made private");
  }
}

void writePrivateFile(const std::filesystem::path& target, std::string_view content) {
  writePrivateFile(target, asBytes(content));
}

void writePrivateFile(const std::filesystem::path& target, ByteView content) {
  writePrivateFile(target, content, [](int fd) { return ::fsync(fd); });
}

void writePrivateFile(const std::filesystem::path& target, ByteView content,
                      const PrivateFileFlush& flush) {
  const std::filesystem::path directory = target.parent_path();
  if (!directory.empty()) ensurePrivateDirectory(directory);
  struct stat existing {};
  // A failed lstat falls through: on a first write there is no target yet.
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    fail(PrivateFileRefusal::notRegularFile, target, "Not a regular file");
  }

  const std::filesystem::path temporary = temporaryNameFor(target);
  // Exclusive creation with mode 600: the file is never readable by others, not even briefly.
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600));
  if (fd.get() < 0) failWithErrno(temporary, "The file could not be created");
  // Whatever throws in this block removes the temporary file. The rename comes last, so the target
  // is still untouched then.
  try {
    // A restrictive umask could have narrowed the mode below 600.
    if (::fchmod(fd.get(), 0600) != 0) failWithErrno(temporary, "The file mode could not be set");
    writeAll(fd.get(), content.data(), content.size(), temporary);
    // Must precede the rename, or a crash could leave the target's name on incomplete data.
    if (flush(fd.get()) != 0) failWithErrno(temporary, "The file could not be flushed");
    // Released before closing, so that UniqueFd does not close the same number again when close
    // reports an error.
    if (::close(fd.release()) != 0) failWithErrno(temporary, "The file could not be closed");
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      failWithErrno(target, "The file could not be put in place");
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncDirectory(directory.empty() ? std::filesystem::path(".") : directory);
}

std::optional<std::string> readPrivateFile(const std::filesystem::path& path,
                                           std::uintmax_t maxBytes) {
  // O_NOFOLLOW refuses a symlink; O_NONBLOCK keeps a FIFO from blocking the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) fail(PrivateFileRefusal::notRegularFile, path, "Refused a symbolic link");
    failWithErrno(path, "The file could not be opened");
  }
  struct stat info {};
  // Inspects the open descriptor rather than the path, so the checks hold for the very file that
  // is read.
  if (::fstat(fd.get(), &info) != 0) failWithErrno(path, "The file could not be inspected");
  if (!S_ISREG(info.st_mode)) fail(PrivateFileRefusal::notRegularFile, path, "Not a regular file");
  if ((info.st_mode & 07777) != 0600) {
    fail(PrivateFileRefusal::wrongMode, path, "Refused a file that is not private (mode 600)");
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    fail(PrivateFileRefusal::tooLarge, path,
         "Refused a file larger than " + std::to_string(maxBytes) + " bytes");
  }
  std::string content;
  content.resize(static_cast<std::size_t>(info.st_size));
  std::size_t total = 0;
  // The buffer may reach maxBytes + 1, and that extra byte reveals an oversized file. With a limit
  // of 100 and a 100-byte file, the buffer grows to 101 and the next read returns 0, so the file
  // is accepted; one more byte makes total 101 and it is refused below.
  while (true) {
    if (total == content.size()) {
      // The file may have grown since fstat; never read past the limit.
      if (content.size() >= maxBytes + 1) break;
      content.resize(std::min<std::uintmax_t>(maxBytes + 1, content.size() + 4096));
    }
    ssize_t got = ::read(fd.get(), content.data() + total, content.size() - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      failWithErrno(path, "The file could not be read");
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total > maxBytes) {
    fail(PrivateFileRefusal::tooLarge, path,
         "Refused a file larger than " + std::to_string(maxBytes) + " bytes");
  }
  content.resize(total);
  return content;
}

void removePrivateFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    failWithErrno(path, "The file could not be removed");
  }
}

}  // namespace diro::platform
