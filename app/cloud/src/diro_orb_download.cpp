/*
 * Saves a downloaded byte stream under a destination folder in two stages: the bytes first go to a
 * hidden staging folder inside the destination, then are copied to a name that was claimed with an
 * empty file. One Save object holds the state of a single attempt, and its run does the work in
 * order while rechecking the account and the destination between steps. File system calls of that
 * path go to worker threads, with the coroutine waiting for each one. On failure
 * diroSaveOrbDownload calls cleanUp on the same object, which uses the recorded staging folder and
 * claimed name to decide what to remove, and then rethrows the first error.
 */
#include <diro/cloud/orb_download.h>

#include <diro/files/file_system_error.h>
#include <diro/files/time_limit.h>
#include <diro/platform/errors.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <glib.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace diro::cloud {

using platform::Task;

namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;
constexpr std::size_t kSafeNameLength = 180;
// Counts the dot: ".jpeg" uses 6 of the 24.
constexpr std::size_t kKeptExtensionLength = 24;
constexpr int kNameAttempts = 10000;

using SharedFd = std::shared_ptr<platform::UniqueFd>;

[[noreturn]] void fileFailure(const std::string& description, const std::filesystem::path& path,
                              const std::string& operation, int error) {
  files::throwFileSystemError(description, path.string(), operation, error);
}

// Loops because write may accept fewer bytes than offered; EINTR before any byte was taken simply
// repeats the call. An empty string writes nothing and succeeds.
void writeAll(int fd, const std::string& bytes, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      fileFailure("The download could not be written", path, "write", errno);
    }
    done += static_cast<std::size_t>(written);
  }
}

// Closing by hand after release lets a close error be reported, and leaves the shared UniqueFd
// without a descriptor to close a second time. If fsync fails, the descriptor is still owned by
// the UniqueFd and goes with its last holder.
void flushAndClose(SharedFd& fd, const std::filesystem::path& path) {
  if (::fsync(fd->get()) != 0) fileFailure("The download could not be flushed", path, "fsync", errno);
  int raw = fd->release();
  fd.reset();
  if (::close(raw) != 0) fileFailure("The download could not be closed", path, "close", errno);
}

// Uses lstat so that a dangling link counts as present. An lstat failure of whatever kind counts
// as nothing there.
bool somethingAt(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The staging folder a save made, known by its device and inode as well as by its path.
struct StagingFolder {
  std::filesystem::path path;
  dev_t device = 0;
  ino_t inode = 0;
};

// Takes the staged payload out of `folder` and removes the folder, but only while what is at its
// path is that very folder: after the destination stopped validating (a card taken out, put
// back, remounted), that check is what tells the folder apart from anything another medium
// holds. Anything else found in it keeps it where it is. Errors are ignored.
void removeOwnStaging(const StagingFolder& folder) {
  struct stat info {};
  if (::lstat(folder.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != folder.device ||
      info.st_ino != folder.inode) {
    return;
  }
  const int directory = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) return;
  struct stat opened {};
  // The identity is compared again on the open descriptor, since the path could have been given to
  // another folder between lstat and open. The unlink below is relative to this descriptor for the
  // same reason.
  if (::fstat(directory, &opened) == 0 && opened.st_dev == folder.device && opened.st_ino == folder.inode) {
    struct stat payload {};
    if (::fstatat(directory, "payload.part", &payload, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(payload.st_mode)) {
      ::unlinkat(directory, "payload.part", 0);
    }
  }
  ::close(directory);
  ::rmdir(folder.path.c_str());
}

// Taking the pointer by value keeps the stream alive for as long as this coroutine's frame exists,
// whatever the caller does with its own pointer.
Task<std::optional<std::string>> nextChunk(std::shared_ptr<DiroByteStream> stream) {
  co_return co_await stream->next();
}

Task<void> cancelStream(std::shared_ptr<DiroByteStream> stream) { co_await stream->cancel(); }

// What one save has made so far, and the checks it repeats between steps.
class Save {
 public:
  // The clock is kept by reference, so one passed in through the dependencies must outlive the
  // save.
  Save(std::function<bool()> isCurrent, std::shared_ptr<DiroByteStream> stream,
       files::DiroStorageCheck validateDestination, DiroOrbDownloadDependencies dependencies)
      : isCurrent_(std::move(isCurrent)),
        stream_(std::move(stream)),
        validateDestination_(std::move(validateDestination)),
        clock_(dependencies.clock ? *dependencies.clock : platform::systemClock()) {}

  // Expects to be called once per object. Sets staging_, handedOver_ and final_ as soon as each
  // thing exists, because cleanUp relies on them after a throw at whatever step.
  Task<std::filesystem::path> run(std::filesystem::path destination, std::int64_t sizeBytes,
                                  std::string fileName) {
    checkAccount();
    if (sizeBytes < 0) throw FormatError("Invalid download size");
    std::string name = diroSafeDownloadName(fileName);

    // Checked before the folders are created, so a destination that no longer validates gets no
    // new directories, and again afterwards because the wait gives the account or medium time to
    // change.
    co_await checkDestination();
    auto createFolders =
        platform::runOnWorker([destination] { std::filesystem::create_directories(destination); });
    co_await std::move(createFolders);
    co_await checkDestination();

    auto makeStaging = platform::runOnWorker([destination] {
      std::string pattern = (destination / ".diro-download-XXXXXX").string();
      // mkdtemp makes the folder mode 700: the staged bytes are private until they are named.
      if (::mkdtemp(pattern.data()) == nullptr) {
        fileFailure("The staging folder could not be created", destination, "mkdtemp", errno);
      }
      // mkdtemp has replaced the X characters in place, so pattern now holds the real path. Should
      // lstat fail, device and inode stay 0 and removeOwnStaging will not recognise the folder by
      // them.
      StagingFolder made{pattern};
      struct stat info {};
      if (::lstat(pattern.c_str(), &info) == 0) {
        made.device = info.st_dev;
        made.inode = info.st_ino;
      }
      return made;
    });
    staging_ = co_await std::move(makeStaging);
    co_await checkDestination();

    std::filesystem::path part = staging_->path / "payload.part";
    auto openStaged = platform::runOnWorker([part] {
      // O_EXCL makes the open fail if the name already exists, links included, so the bytes only
      // go into a file created here.
      int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) fileFailure("The download could not be staged", part, "open", errno);
      return std::make_shared<platform::UniqueFd>(fd);
    });
    SharedFd staged = co_await std::move(openStaged);
    // From here on the read loop cancels the stream itself when it fails; before this point
    // cleanUp has to do it.
    handedOver_ = true;

    std::int64_t total = 0;
    std::exception_ptr streamFailure;
    try {
      while (true) {
        // The limit applies to each chunk separately, so a long download is fine as long as data
        // keeps arriving.
        auto nextBounded = files::withTimeLimit(nextChunk(stream_), clock_, kDiroDownloadIdleLimit,
                                                "The download stopped sending data for 45 seconds.");
        std::optional<std::string> chunk = co_await std::move(nextBounded);
        if (!chunk) break;
        checkAccount();
        total += static_cast<std::int64_t>(chunk->size());
        // Tested before the write, so no more than sizeBytes bytes reach the staged file. With a
        // recorded size of 10, chunks of 6 and 5 stop at 11 and the second is not written.
        if (total > sizeBytes) throw StateError("Download exceeded its recorded size");
        auto write = platform::runOnWorker(
            [staged, bytes = std::move(*chunk), part] { writeAll(staged->get(), bytes, part); });
        co_await std::move(write);
      }
    } catch (...) {
      // C++ does not allow co_await inside a catch handler, so the exception is stored and the
      // cancellation happens after the block.
      streamFailure = std::current_exception();
    }
    if (streamFailure) {
      co_await cancelQuietly();
      staged.reset();
      std::rethrow_exception(streamFailure);
    }
    auto closeStaged = platform::runOnWorker([staged, part]() mutable { flushAndClose(staged, part); });
    co_await std::move(closeStaged);
    co_await checkDestination();
    // Too many bytes were refused in the loop, so this catches a stream that ended early. A size
    // of 0 with an empty stream passes and yields an empty file.
    if (total != sizeBytes) throw StateError("Incomplete download");

    std::string stem = name;
    std::string extension;
    std::size_t dot = name.rfind('.');
    // Splits at the last dot so the counter lands before the extension: "photo.jpg" is tried
    // first, then "photo (1).jpg", "photo (2).jpg". For "a.tar.gz" the second try is "a.tar
    // (1).gz".
    if (dot != std::string::npos && dot >= 1) {
      stem = name.substr(0, dot);
      extension = name.substr(dot);
    }
    for (int number = 0; number < kNameAttempts && !final_; ++number) {
      co_await checkDestination();
      std::filesystem::path candidate =
          destination / (number == 0 ? name : stem + " (" + std::to_string(number) + ")" + extension);
      auto claim = platform::runOnWorker([candidate] {
        // O_CREAT with O_EXCL tests and takes the name in one step, so two saves cannot both claim
        // it. The empty file then holds the name until the copy fills it.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
          ::close(fd);
          return true;
        }
        // Saved at once because the lstat in somethingAt can overwrite errno.
        int error = errno;
        // Anything at that name (a file, a folder, even a dangling link) means "taken".
        if (somethingAt(candidate)) return false;
        fileFailure("The download could not be named", candidate, "open", error);
      });
      bool claimed = co_await std::move(claim);
      // Recorded before any byte is copied, so a failed copy leads cleanUp to remove the partial
      // file.
      if (claimed) final_ = candidate;
    }
    if (!final_) throw StateError("No available download name");

    co_await checkDestination();
    std::filesystem::path finalPath = *final_;
    auto openFinal = platform::runOnWorker([finalPath] {
      // Without O_CREAT the open fails if the claimed file has vanished, and O_NOFOLLOW refuses a
      // link put in its place.
      int fd = ::open(finalPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) fileFailure("The download could not be opened", finalPath, "open", errno);
      return std::make_shared<platform::UniqueFd>(fd);
    });
    SharedFd written = co_await std::move(openFinal);
    auto openSource = platform::runOnWorker([part] {
      int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) fileFailure("The staged download could not be read", part, "open", errno);
      return std::make_shared<platform::UniqueFd>(fd);
    });
    SharedFd source = co_await std::move(openSource);
    while (true) {
      checkAccount();
      // Each worker call moves at most one buffer of 256 KiB, which lets the account be checked
      // between pieces. Both descriptors keep their file offsets, so the next call continues where
      // this one stopped; false means end of file.
      auto copyChunk = platform::runOnWorker([source, written, part, finalPath] {
        std::string buffer(kCopyChunk, '\0');
        ssize_t got;
        do {
          got = ::read(source->get(), buffer.data(), buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) fileFailure("The staged download could not be read", part, "read", errno);
        if (got == 0) return false;
        buffer.resize(static_cast<std::size_t>(got));
        writeAll(written->get(), buffer, finalPath);
        return true;
      });
      bool more = co_await std::move(copyChunk);
      if (!more) break;
    }
    source.reset();
    auto closeFinal =
        platform::runOnWorker([written, finalPath]() mutable { flushAndClose(written, finalPath); });
    co_await std::move(closeFinal);
    co_await checkDestination();

    co_await removeStaging();
    co_return finalPath;
  }

  // Removes what the failed save made, unless the destination no longer validates.
  Task<void> cleanUp() {
    if (!handedOver_) co_await cancelQuietly();
    if (final_) {
      bool allowed = co_await canCleanUp();
      if (allowed && somethingAt(*final_)) {
        // Validated a second time because the medium may have changed while the path was being
        // looked up.
        bool stillAllowed = co_await canCleanUp();
        if (stillAllowed) {
          std::error_code ignored;
          std::filesystem::remove(*final_, ignored);
        }
      }
    }
    if (staging_) co_await removeStaging();
  }

 private:
  void checkAccount() const {
    if (!isCurrent_()) throw StateError("Account changed");
  }

  // A failure is remembered: once validation has thrown, later calls throw without asking again,
  // so a medium that comes back does not make the destination valid for this save. An empty check
  // accepts every destination.
  Task<void> validateStorage() {
    if (!destinationValid_) throw StateError("Save destination changed");
    if (!validateDestination_) co_return;
    try {
      co_await validateDestination_();
    } catch (...) {
      destinationValid_ = false;
      throw;
    }
  }

  // The account is tested on both sides because it can change while the storage check is awaited.
  Task<void> checkDestination() {
    checkAccount();
    co_await validateStorage();
    checkAccount();
  }

  Task<bool> canCleanUp() {
    bool valid = true;
    try {
      co_await validateStorage();
    } catch (...) {
      valid = false;
    }
    co_return valid;
  }

  // Releases the stream's source, waiting at most the idle limit; its errors do not count.
  Task<void> cancelQuietly() {
    try {
      auto cancelBounded = files::withTimeLimit(cancelStream(stream_), clock_, kDiroDownloadIdleLimit,
                                                "The download did not stop in time.");
      co_await std::move(cancelBounded);
    } catch (...) {
    }
  }

  static void removeQuietly(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The staging folder goes whole while the destination validates. Where it no longer does,
  // nothing else of the destination is touched, but the folder this save made still goes if it
  // is there: left behind, it would keep the staged bytes hidden on the medium for good.
  Task<void> removeStaging() {
    bool allowed = co_await canCleanUp();
    if (allowed) {
      removeQuietly(staging_->path);
      co_return;
    }
    auto removing = platform::runOnWorker([folder = *staging_] { removeOwnStaging(folder); });
    co_await std::move(removing);
  }

  std::function<bool()> isCurrent_;
  std::shared_ptr<DiroByteStream> stream_;
  files::DiroStorageCheck validateDestination_;
  platform::Clock& clock_;
  bool destinationValid_ = true;
  bool handedOver_ = false;
  std::optional<StagingFolder> staging_;
  std::optional<std::filesystem::path> final_;
};

}  // namespace

Task<std::filesystem::path> diroSaveOrbDownload(std::function<bool()> isCurrent,
                                                std::filesystem::path destination,
                                                std::int64_t sizeBytes, std::string fileName,
                                                std::shared_ptr<DiroByteStream> stream,
                                                files::DiroStorageCheck validateDestination,
                                                DiroOrbDownloadDependencies dependencies) {
  // Lives in this coroutine's frame, so run and cleanUp can use its members across their waits.
  Save save(std::move(isCurrent), std::move(stream), std::move(validateDestination), dependencies);
  std::exception_ptr failure;
  try {
    auto saving = save.run(std::move(destination), sizeBytes, std::move(fileName));
    co_return co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  co_await save.cleanUp();
  std::rethrow_exception(failure);
}

// Reduces a name to ASCII letters, digits, dot, underscore, space and hyphen in one path
// component: "a/b\c?.txt" gives "c_.txt".
std::string diroSafeDownloadName(std::string_view name) {
  std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);

  std::string safe;
  const char* at = name.data();
  const char* end = at + name.size();
  while (at < end) {
    unsigned char c = static_cast<unsigned char>(*at);
    if (c < 0x80) {
      bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == ' ' || c == '-';
      safe.push_back(allowed ? static_cast<char>(c) : '_');
      ++at;
      continue;
    }
    gunichar point = g_utf8_get_char_validated(at, end - at);
    // GLib returns -1 for an invalid sequence and -2 for a cut-off one. Stepping a single byte
    // lets decoding resume at the next valid character.
    if (point == static_cast<gunichar>(-1) || point == static_cast<gunichar>(-2)) {
      safe.push_back('_');
      ++at;
      continue;
    }
    // One "_" per UTF-16 code unit: a character beyond the BMP is a surrogate pair.
    safe += point >= 0x10000 ? "__" : "_";
    at = g_utf8_next_char(at);
  }

  // Trimming dots and spaces at both ends turns ".profile" into "profile", and leaves nothing of
  // "..", which becomes "file".
  std::size_t first = safe.find_first_not_of(". ");
  if (first == std::string::npos) return "file";
  safe = safe.substr(first, safe.find_last_not_of(". ") - first + 1);
  if (safe.size() <= kSafeNameLength) return safe;
  std::size_t dot = safe.rfind('.');
  if (dot != std::string::npos && dot >= 1 && safe.size() - dot <= kKeptExtensionLength) {
    std::string extension = safe.substr(dot);
    // The text is pure ASCII by now, so cutting by bytes cannot split a character. A 200-byte name
    // ending in ".jpeg" keeps its first 174 bytes plus those 6.
    return safe.substr(0, kSafeNameLength - extension.size()) + extension;
  }
  return safe.substr(0, kSafeNameLength);
}

}  // namespace diro::cloud
