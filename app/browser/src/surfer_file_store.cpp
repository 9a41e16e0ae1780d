/*
 * Keeps one owner's browsing history as a JSON file, with reads and saves of the same path queued
 * one behind the other. A read decodes the file on a worker. A save starts the same way, checks
 * that the file carries the same protocol and owner, merges its entries with the caller's, then
 * writes a temporary file and renames it over the history. The read and the rename lie in one
 * queued step, so a later save in this process merges what the earlier one stored. Errors travel
 * as exceptions through the returned tasks.
 */
#include <diro/browser/surfer_store.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace diro::browser {

using platform::Json;
using platform::Task;

namespace {


[[noreturn]] void tooLarge(const std::filesystem::path& path, const char* message) {
  throw std::filesystem::filesystem_error(message, path, std::make_error_code(std::errc::file_too_large));
}

// The file's object, or nullopt when there is no file (or a part of its path is no
// directory). Read in chunks of 64 KiB, never past 64 MiB.
std::optional<Json> readDisk(const std::filesystem::path& path) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. O_NONBLOCK
  // keeps the open of a FIFO from waiting for a writer, so the regular-file check below gets to
  // refuse it.
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // Other open errors must not pass for an absent file: write() would then merge with nothing
    // and replace the history.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw std::filesystem::filesystem_error("Dodure history could not be opened.", path,
                                            std::error_code(errno, std::generic_category()));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw std::filesystem::filesystem_error("Dodure history is not a file.", path,
                                            std::make_error_code(std::errc::invalid_argument));
  }
  // An early refusal by the recorded size. The loop still counts for itself, because the file can
  // grow after fstat.
  if (static_cast<std::uintmax_t>(info.st_size) > kSurferHistoryLimit) {
    tooLarge(path, "Dodure history is too large to read.");
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    // Leaves room for one byte past the limit, which is how an oversized file shows itself. With
    // exactly the limit read, room is 1 and not 0; a read of 0 bytes would look like the end of
    // the file.
    const std::size_t room = kSurferHistoryLimit + 1 - bytes.size();
    const ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, room));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::filesystem::filesystem_error("Dodure history could not be read.", path,
                                              std::error_code(errno, std::generic_category()));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kSurferHistoryLimit) tooLarge(path, "Dodure history is too large to read.");
  }
  Json decoded = platform::parseJsonOrDiscarded(bytes);
  // Damaged content throws instead of counting as empty, so a save stops here and leaves the file
  // as it was.
  if (!decoded.is_object()) throw FormatError("Dodure history could not be read.");
  return decoded;
}

// The file's entries, then the document's: one per website hash, in the order each hash is
// first met.
Json mergeEntries(const std::optional<Json>& existing, const Json& document) {
  std::vector<SurferEntryRef> merged;
  std::unordered_map<std::string, std::size_t> byHash;
  auto take = [&](const Json& entries) {
    if (!entries.is_array()) throw FormatError("Dodure history could not be read.");
    for (const Json& row : entries) {
      SurferEntryRef later = SurferEntry::fromJson(row);
      const std::string& hash = later->site()->urlHash();
      auto found = byHash.find(hash);
      if (found == byHash.end()) {
        // Keeps the position and not a pointer, since the vector may move its elements as it
        // grows.
        byHash.emplace(hash, merged.size());
        merged.push_back(std::move(later));
        continue;
      }
      const SurferEntry& earlier = *merged[found->second];
      // The later row supplies the site. The smaller discovery time wins, the opening and disposal
      // times already held are kept, and a bookmark on either side stays set. With discovery times
      // 200 in the file and 150 in the document, the merged row holds 150. Two rows with one hash
      // inside the same array merge by the same rules.
      merged[found->second] = std::make_shared<const SurferEntry>(
          later->site(), std::min(earlier.discoveredAt(), later->discoveredAt()),
          earlier.openedAt() ? earlier.openedAt() : later->openedAt(),
          earlier.disposedAt() ? earlier.disposedAt() : later->disposedAt(),
          earlier.bookmarked() || later->bookmarked());
    }
  };
  // The file goes first: its rows keep their places, and its opening and disposal times take
  // precedence over the document's.
  if (existing) take(existing->contains("entries") ? existing->at("entries") : Json::array());
  take(document.contains("entries") ? document.at("entries") : Json::array());
  Json rows = Json::array();
  for (const SurferEntryRef& entry : merged) rows.push_back(Json::parse(entry->toJson().dump()));
  return rows;
}

// The document as the file holds it: "protocol", "owner", "entries", in that order.
std::string encodeDocument(const Json& document, const Json& entries) {
  // The text is joined by hand so that the member order does not depend on how Json orders its
  // keys. A missing member makes at() throw before a file is touched.
  return "{\"protocol\":" + document.at("protocol").dump() + ",\"owner\":" +
         document.at("owner").dump() + ",\"entries\":" + [&] {
           std::string rows = "[";
           for (const Json& row : entries) {
             // The opening bracket alone has size 1, so the first row gets no comma and the later
             // ones do.
             if (rows.size() > 1) rows += ',';
             // Each row in its wire order.
             rows += "{\"url\":" + row.at("url").dump() + ",\"title\":" + row.at("title").dump() +
                     ",\"why\":" + row.at("why").dump() + ",\"discoveredAt\":" +
                     row.at("discoveredAt").dump() + ",\"openedAt\":" + row.at("openedAt").dump() +
                     ",\"disposedAt\":" + row.at("disposedAt").dump() + ",\"bookmarked\":" +
                     row.at("bookmarked").dump() + "}";
           }
           return rows + "]";
         }() + "}";
}

}  // namespace

std::shared_ptr<SurferFileStore> SurferFileStore::forOwner(const std::string& owner,
                                                           std::filesystem::path dataHome) {
  if (dataHome.empty()) dataHome = platform::dataHome() / "diro";
  // The hash gives a fixed-length hex name, so characters of the owner such as "/" cannot change
  // the path.
  return std::make_shared<SurferFileStore>(dataHome / "surfer" /
                                           (platform::sha256Hex(std::string_view(owner)) + ".json"));
}

SurferFileStore::SurferFileStore(std::filesystem::path path) : path_(std::move(path)) {}

Task<std::optional<Json>> SurferFileStore::read() {
  const std::filesystem::path path = path_;
  // Every read and write of one history file, from any store object, takes its turn on the
  // file's process-wide chain.
  auto step = [path]() -> Task<std::optional<Json>> {
    Task<std::optional<Json>> work = platform::runOnWorker([path] { return readDisk(path); });
    co_return co_await std::move(work);
  };
  Task<std::optional<Json>> reading = platform::KeyedSerialQueues::shared().run(path.string(), std::move(step));
  co_return co_await std::move(reading);
}

// stillOwner is asked before the file is read, before the temporary file is written and right
// before the rename. A false answer ends the save with a StateError and the old history stays.
Task<void> SurferFileStore::write(Json document, std::function<bool()> stillOwner) {
  const std::filesystem::path path = path_;
  auto step = [path, document = std::move(document), stillOwner = std::move(stillOwner)]() -> Task<void> {
    auto canceled = [] { throw StateError("Dodure save was canceled."); };
    if (!stillOwner()) canceled();
    // Read, merge and encode off the main loop.
    Task<std::string> preparing = platform::runOnWorker([path, document] {
      const std::optional<Json> existing = readDisk(path);
      if (existing && (!existing->contains("protocol") || existing->at("protocol") != document.at("protocol") ||
                       !existing->contains("owner") || existing->at("owner") != document.at("owner"))) {
        throw FormatError("Dodure history owner mismatch.");
      }
      std::string bytes = encodeDocument(document, mergeEntries(existing, document));
      // The same limit as for reading, so a save cannot produce a file that readDisk would refuse
      // for its size.
      if (bytes.size() > kSurferHistoryLimit) tooLarge(path, "Dodure history is too large to save.");
      return bytes;
    });
    const std::string bytes = co_await std::move(preparing);
    std::filesystem::path temporary = path;
    // The temporary file lies in the same directory, which lets rename replace the history in one
    // step: a reader finds the old content or the new one, not a part.
    temporary += ".tmp";
    std::exception_ptr failure;
    try {
      if (!stillOwner()) canceled();
      // The history names the account and every website it visited: owner-only, like every
      // private file (600 in a 700 directory).
      Task<void> writing = platform::runOnWorker([temporary, bytes] {
        platform::writePrivateFile(temporary, std::string_view(bytes));
      });
      co_await std::move(writing);
      // No suspension lies between this check and the rename, so the answer still holds when the
      // file is replaced.
      if (!stillOwner()) canceled();
      std::filesystem::rename(temporary, path);
    } catch (...) {
      // Held back until the temporary file is removed. After a successful rename that name is gone
      // and the removal finds nothing; its own error must not hide the real one.
      failure = std::current_exception();
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (failure) std::rethrow_exception(failure);
  };
  Task<void> queued = platform::KeyedSerialQueues::shared().run(path.string(), std::move(step));
  co_await std::move(queued);
}

}  // namespace diro::browser
