/*
 * Encrypts a local file in place and finds out which file a path stands for.
 * diroEncryptLocalFile() seals the content on a worker, writes it to a new file in the same folder
 * and renames that over the original, but only if the original has not changed meanwhile.
 * diroLocalDiravIdentity() reads the identity out of a protected file's header, while
 * diroDiravFileIdentity() builds one from stat output and the mount table.
 */
#include <diro/protection/dirav_local_file.h>

#include <diro/files/file_system_error.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/worker.h>
#include <diro/protection/dirav_envelope.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <regex>

namespace diro::protection {
namespace {

using files::DiroFileSystemError;

// What is compared before and after sealing to notice that the file was changed.
struct FileState {
  bool regular = false;
  off_t size = 0;
  timespec modified{};
};

// lstat does not follow links, so a symbolic link counts as not regular, and so does a missing
// file.
FileState stateOf(const std::filesystem::path& file) {
  struct stat info {};
  FileState state;
  if (::lstat(file.c_str(), &info) != 0) return state;
  state.regular = S_ISREG(info.st_mode);
  state.size = info.st_size;
  state.modified = info.st_mtim;
  return state;
}

// Stops at limit bytes without an error; a caller that must notice a longer file asks for one byte
// more than it accepts. O_NOFOLLOW makes the open fail on a symbolic link.
platform::Bytes readAll(const std::filesystem::path& file, std::size_t limit) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw DiroFileSystemError("Cannot read the file", file.string(), "open", errno);
  platform::Bytes bytes;
  std::uint8_t buffer[64 * 1024];
  while (bytes.size() < limit) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close may overwrite errno.
      const int code = errno;
      ::close(fd);
      throw DiroFileSystemError("Cannot read the file", file.string(), "read", code);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

// The descriptor stays the caller's to close. The fsync comes before the rename, so that a crash
// cannot leave the file's name on content that never reached the disk.
void writeAllAndSync(int fd, const platform::Bytes& bytes, const std::filesystem::path& file) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw DiroFileSystemError("Cannot write the encrypted file", file.string(), "write", errno);
    written += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0) throw DiroFileSystemError("Cannot write the encrypted file", file.string(), "fsync", errno);
}

std::uint32_t secureRandom() {
  const platform::Bytes bytes = platform::randomBytes(4);
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// Mount-table text with its octal escapes of space, tab and backslash decoded.
std::string decodedMountPoint(std::string text) {
  // The backslash comes last: "\134040" stands for the text "\040", and decoding \134 first would
  // turn that into a space. Searching on from at + 1 keeps a decoded backslash from being read as
  // the start of another escape.
  for (const auto& [escape, plain] : {std::pair<const char*, const char*>{"\\040", " "}, {"\\011", "\t"}, {"\\134", "\\"}}) {
    for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at + 1)) {
      text.replace(at, 4, plain);
    }
  }
  return text;
}

}  // namespace

platform::Task<std::optional<std::string>> diroLocalDiravIdentity(std::filesystem::path file) {
  std::error_code missing;
  // Does not follow links: a dangling link counts as present and then fails in readAll(), while a
  // missing file gives nullopt.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, missing))) co_return std::nullopt;
  // The identity stands at the start of the file, so the content is not loaded.
  auto reading = platform::runOnWorker([file] { return readAll(file, 1024); });
  const platform::Bytes head = co_await std::move(reading);
  co_return DiroDiravEnvelope::identity(head);
}

// The original stays untouched until the rename, the last step that can fail. check is awaited at
// the start, after sealing and just before the original is compared and replaced, and stops the
// work by throwing.
platform::Task<void> diroEncryptLocalFile(std::filesystem::path file, platform::Bytes key, std::string identity,
                                          std::function<platform::Task<void>()> check,
                                          DiroEncryptLocalDependencies dependencies) {
  co_await check();
  // Taken before the content is read, so that a change during the read shows up in the later
  // comparison.
  const FileState before = stateOf(file);
  if (!before.regular) throw DiroFileSystemError("Choose a regular file.", file.string());
  if (static_cast<std::uint64_t>(before.size) > kDiravMaxPlainBytes) {
    throw DiroFileSystemError("Protect files up to 64 MiB.", file.string());
  }
  auto sealing = platform::runOnWorker([file, key, identity] {
    // One byte over the limit: a file that grew after the size check comes out too large and
    // encrypt() refuses it, instead of sealing a copy that was cut off.
    const platform::Bytes plain = readAll(file, kDiravMaxPlainBytes + 1);
    if (DiroDiravEnvelope::identity(plain)) throw DiroFileSystemError("File is already protected.", file.string());
    return DiroDiravEnvelope::encrypt(plain, key, identity);
  });
  const platform::Bytes envelope = co_await std::move(sealing);
  co_await check();

  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
  const std::uint32_t random = dependencies.random ? dependencies.random() : secureRandom();
  // In the same folder, because rename does not work across file systems.
  const std::filesystem::path sibling =
      file.parent_path() / (".diro-dirav-" + std::to_string(micros) + "-" + std::to_string(random));
  const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw DiroFileSystemError("Cannot create the encrypted file", sibling.string(), "open", errno);

  // From here on the new file exists, so a failure is kept until the descriptor is closed and the
  // file removed, and is then thrown again.
  std::exception_ptr failure;
  try {
    std::vector<std::string> arguments = {"600", sibling.string()};
    auto securing = dependencies.runTool("/bin/chmod", std::move(arguments));
    const platform::ProcessResult chmod = co_await std::move(securing);
    if (!chmod.ok()) throw DiroFileSystemError("Cannot secure encrypted file.", sibling.string());
    // The envelope is captured by reference; it lives in this coroutine's frame, which waits for
    // the worker.
    auto writing = platform::runOnWorker([fd, &envelope, sibling] { writeAllAndSync(fd, envelope, sibling); });
    co_await std::move(writing);
    co_await check();
    const FileState after = stateOf(file);
    // Nanoseconds count too, so an edit of equal length within the same second is noticed where
    // the file system records such times.
    if (!after.regular || after.size != before.size || after.modified.tv_sec != before.modified.tv_sec ||
        after.modified.tv_nsec != before.modified.tv_nsec) {
      throw DiroFileSystemError("File changed during protection.", file.string());
    }
    // Replaces the name in one step: a reader finds either the old file or the complete envelope.
    if (::rename(sibling.c_str(), file.c_str()) != 0) {
      throw DiroFileSystemError("Cannot replace the file", file.string(), "rename", errno);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  ::close(fd);
  if (failure) {
    ::unlink(sibling.c_str());
    std::rethrow_exception(failure);
  }
}

// Joins device, inode and birth time with the mount that holds the path, as "8:1234:1700000000|"
// followed by four mount fields. Failures of the tool or the table give nullopt instead of an
// error.
platform::Task<std::optional<std::string>> diroDiravFileIdentity(std::filesystem::path file,
                                                                 DiroFileIdentityDependencies dependencies) {
  try {
    // The "--" keeps a path that begins with a dash from being read as an option.
    std::vector<std::string> arguments = {"-c", "%d:%i:%W", "--", file.string()};
    auto running = dependencies.runTool("/usr/bin/stat", std::move(arguments));
    const platform::ProcessResult stat = co_await std::move(running);
    const std::string output = platform::diroTrimmedText(stat.stdoutText);
    static const std::regex kStat("^\\d+:\\d+:-?\\d+$");
    if (!stat.ok() || !std::regex_match(output, kStat)) co_return std::nullopt;

    std::ifstream table(dependencies.mountTable);
    if (!table) co_return std::nullopt;
    const std::string path = file.string();
    std::optional<std::string> best;
    std::size_t bestLength = 0;
    std::string line;
    while (std::getline(table, line)) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      while (true) {
        const std::size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
      // Fields are counted as in Linux mountinfo: 0 is the mount ID, 2 the device, 3 the root
      // within the file system and 4 the mount point. Shorter lines are skipped.
      if (fields.size() < 10) continue;
      const std::string mountPoint = decodedMountPoint(fields[4]);
      // The added slash keeps the mount "/home/a" from claiming "/home/ab/x". The root needs its
      // own test, since "//" would match no ordinary path.
      const bool holds = mountPoint == "/" || mountPoint == path || path.rfind(mountPoint + "/", 0) == 0;
      // The longest mount point wins, so "/home" beats "/" for a file below it; between equal ones
      // the first line stays.
      if (holds && (!best || mountPoint.size() > bestLength)) {
        best = fields[0] + ":" + fields[2] + ":" + fields[3] + ":" + fields[4];
        bestLength = mountPoint.size();
      }
    }
    if (!best) co_return std::nullopt;
    co_return output + "|" + *best;
  } catch (...) {
  }
  co_return std::nullopt;
}

}  // namespace diro::protection
