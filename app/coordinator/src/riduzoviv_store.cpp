/*
 * Keeps one owner's draft, reports, pending id and operation receipts in a single JSON file, and
 * refuses to replace a file it has not read. A load must succeed before a save: it checks the
 * whole file, fills the members and remembers the exact bytes in lastSeen_. A save encodes a
 * snapshot and queues it per file; the write then compares the file on disk with lastSeen_, fills
 * a temporary file and renames it into place. A checkpoint is a save with one receipt set first.
 * Blocking file work runs on workers while the coroutines wait.
 */
#include <diro/coordinator/riduzoviv_store.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace diro::coordinator {
namespace {

using platform::Json;
using platform::OrderedJson;
using platform::Task;

constexpr const char* kUnavailable = "Riduzoviv storage is unavailable.";
constexpr const char* kTooLarge = "Riduzoviv storage is too large.";
constexpr const char* kCannotOpen =
    "Riduzoviv journal could not be opened. Nothing was overwritten.";
constexpr const char* kIncompleteReport = "Saved report is incomplete. Nothing was overwritten.";
constexpr const char* kNotLoaded = "Open the existing journal before saving.";
constexpr const char* kChangedElsewhere =
    "Journal changed in another view. Reopen it before saving.";
constexpr const char* kPrivateStorage = "Private journal storage is unavailable.";

// Built on first use and kept until the process ends, so stores can hold a plain pointer to it.
const platform::ToolResolver& usrBinOnly() {
  static const platform::ToolResolver resolver({"/usr/bin"});
  return resolver;
}

// `text` is the whole file only when `exists` is true and `tooLarge` is false; in the other cases
// it is empty.
struct FileText {
  bool exists = false;
  bool tooLarge = false;
  std::string text;
};

// The file's bytes, reading at most one byte past `limit` so that a file growing meanwhile
// is still caught.
FileText readFileText(const std::filesystem::path& file, std::uintmax_t limit) {
  FileText result;
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    // Only a file that is not there counts as a new journal. Any other failure, such as missing
    // permission, has to throw, or an existing journal would look absent.
    if (errno == ENOENT) return result;
    throw StateError(kUnavailable);
  }
  result.exists = true;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw StateError(kUnavailable);
  // The size comes from the open descriptor, so it belongs to the file being read even if a rename
  // puts another in its place. Exactly `limit` bytes still pass, in line with the limit in
  // write().
  if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    result.tooLarge = true;
    return result;
  }
  result.text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw StateError(kUnavailable);
    if (got == 0) break;
    result.text.append(buffer, static_cast<std::size_t>(got));
    if (result.text.size() > limit) {
      result.tooLarge = true;
      result.text.clear();
      break;
    }
  }
  return result;
}

void writeAll(int fd, const std::string& content) {
  std::size_t done = 0;
  // write() may take just part of the data, so the loop goes on from where it stopped. A signal
  // leads to another try, and a result of 0 counts as failure, since it would otherwise loop
  // forever.
  while (done < content.size()) {
    ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw StateError(kPrivateStorage);
    done += static_cast<std::size_t>(wrote);
  }
}

// Iterating a JSON object yields its values, so keys play no part here. An empty object passes.
template <class J>
bool allMembersAreText(const J& object) {
  for (const J& value : object) {
    if (!value.is_string()) return false;
  }
  return true;
}

bool parsesAsDateTime(const std::string& text) {
  try {
    platform::parseIsoDateTime(text);
    return true;
  } catch (const FormatError&) {
    return false;
  }
}

// The file's text, written member by member: a receipt journal holds tens of thousands of
// entries, and building them into one ordered JSON object first would cost a lookup per entry.
std::string encodeContent(const std::string& owner, const std::string& draft,
                          const std::vector<OrderedJson>& reports,
                          const std::optional<std::string>& pending,
                          const RiduzovivOperations& operations) {
  std::string text = R"({"version":1,"owner":)";
  // dump() adds the quotes and escapes. It throws on text that is not valid UTF-8, and save() then
  // fails before anything is queued.
  text += OrderedJson(owner).dump();
  text += R"(,"draft":)";
  text += OrderedJson(draft).dump();
  text += R"(,"reports":[)";
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (i > 0) text += ',';
    text += reports[i].dump();
  }
  text += R"(],"pendingId":)";
  text += pending ? OrderedJson(*pending).dump() : "null";
  text += R"(,"operations":{)";
  bool first = true;
  for (const auto& [key, value] : operations) {
    if (!first) text += ',';
    first = false;
    text += OrderedJson(key).dump();
    text += ':';
    text += OrderedJson(value).dump();
  }
  text += "}}";
  return text;
}

// The file's content without its receipts, members in their order, and the receipts apart:
// an ordered object looks each member up as it is added, which the journal's many entries
// must not pay for.
struct DecodedContent {
  OrderedJson content;
  Json operations;
};

DecodedContent decodeContent(const std::string& text) {
  DecodedContent decoded;
  // First the whole file, with the platform's bound on nesting, so that the second reading
  // meets only a document that is known to be well formed.
  const Json whole = platform::parseJsonOrDiscarded(text);
  if (whole.is_discarded()) throw FormatError(kCannotOpen);
  // A file without this member yields null, which the load treats as no receipts.
  if (whole.is_object()) decoded.operations = whole.value("operations", Json());
  try {
    // Refusing the key makes the parser drop its value too. Depth 1 limits this to the outermost
    // object, so a member of the same name inside a report is kept.
    decoded.content = OrderedJson::parse(
        text, [](int depth, OrderedJson::parse_event_t event, OrderedJson& parsed) {
          return !(depth == 1 && event == OrderedJson::parse_event_t::key && parsed == "operations");
        });
  } catch (const OrderedJson::exception&) {
    throw FormatError(kCannotOpen);
  }
  return decoded;
}

}  // namespace

// Works out the path without touching the disk; the file is first opened by load(). Hashing the
// uid gives a name of fixed length in which a slash or ".." in the uid cannot change the
// directory. HOME must be an absolute path.
std::shared_ptr<RiduzovivStore> RiduzovivStore::onDevice(std::string uid,
                                                         RiduzovivStoreDependencies dependencies) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/' || uid.empty()) throw StateError(kUnavailable);
  std::filesystem::path file = std::filesystem::path(home) / ".local/share/diro/riduzoviv" /
                               (platform::sha256Hex(uid) + ".json");
  return std::make_shared<RiduzovivStore>(Private(), std::move(uid), std::move(file),
                                          dependencies);
}

// Missing dependencies fall back to the system clock and the /usr/bin resolver. Those passed in
// are kept as plain pointers and must outlive the store.
RiduzovivStore::RiduzovivStore(Private, std::string owner, std::filesystem::path file,
                               RiduzovivStoreDependencies dependencies)
    : owner_(std::move(owner)),
      file_(std::move(file)),
      clock_(dependencies.clock != nullptr ? dependencies.clock : &platform::systemClock()),
      tools_(dependencies.tools != nullptr ? dependencies.tools : &usrBinOnly()),
      operations_(std::make_shared<RiduzovivOperations>()) {}

Task<void> RiduzovivStore::load() {
  if (loaded_) co_return;
  // A failed load is final for this store: later calls throw the same exception without reading
  // the file again.
  if (loadFailure_) std::rethrow_exception(loadFailure_);
  auto self = shared_from_this();
  // (Tasks are made before they are awaited: g++ 12 destroys a lambda temporary of a co_await
  // expression twice.)
  Task<bool> loading = loading_.get([self] { return self->loadFromFile(); });
  co_await std::move(loading);
}

Task<bool> RiduzovivStore::loadFromFile() {
  // Keeps the store alive while the coroutine is suspended, even if its last outside owner lets
  // go.
  auto self = shared_from_this();
  try {
    // Writes asked for before this load land first.
    Task<void> earlierWrites = platform::KeyedSerialQueues::shared().idle(file_.string());
    co_await std::move(earlierWrites);
    const std::filesystem::path file = file_;
    Task<FileText> reading = platform::runOnWorker(
        [file] { return readFileText(file, RiduzovivStore::kMaxFileBytes); });
    FileText read = co_await std::move(reading);
    if (!read.exists) {
      // lastSeen_ stays empty here, which tells write() to expect that there is still no file.
      loaded_ = true;
      co_return true;
    }
    if (read.tooLarge) throw FormatError(kTooLarge);

    DecodedContent decoded = decodeContent(read.text);
    const OrderedJson& content = decoded.content;
    // The object test comes first because value() throws on other types. Comparing the owner
    // refuses a journal that was written for another uid and ended up under this name.
    if (!content.is_object() || content.value("version", OrderedJson()) != 1 ||
        content.value("owner", OrderedJson()) != owner_ ||
        !content.value("draft", OrderedJson()).is_string() ||
        !content.value("reports", OrderedJson()).is_array()) {
      throw FormatError(kCannotOpen);
    }
    // All reports are tested for their types before any is read below, where value() would throw a
    // different exception on a member that is not text.
    for (const OrderedJson& report : content.at("reports")) {
      if (!report.is_object() || !allMembersAreText(report)) throw FormatError(kCannotOpen);
    }
    for (const OrderedJson& report : content.at("reports")) {
      const std::string id = report.value("id", "");
      const std::string text = report.value("text", "");
      const std::string createdAt = report.value("createdAt", "");
      if (id.empty() || text.empty() || !parsesAsDateTime(createdAt)) {
        throw FormatError(kIncompleteReport);
      }
    }
    const Json& operations = decoded.operations;
    if (!operations.is_null() && !(operations.is_object() && allMembersAreText(operations))) {
      throw FormatError(kCannotOpen);
    }
    const OrderedJson pending = content.value("pendingId", OrderedJson());
    if (!pending.is_null() && !pending.is_string()) throw FormatError(kCannotOpen);

    // The members are set only from here on, after every check has passed, so a refused file
    // leaves the store as it was. The map is refilled in place, which keeps operations_ the same
    // shared object.
    operations_->clear();
    if (operations.is_object()) {
      for (auto entry = operations.begin(); entry != operations.end(); ++entry) {
        (*operations_)[entry.key()] = entry.value().get<std::string>();
      }
    }
    draft_ = content.at("draft").get<std::string>();
    reports_.assign(content.at("reports").begin(), content.at("reports").end());
    pendingId_ = pending.is_string() ? std::optional<std::string>(pending.get<std::string>())
                                     : std::nullopt;
    // The bytes as read, not encoded anew: write() compares them one by one, and a mere difference
    // in spacing would look like a change.
    lastSeen_ = std::move(read.text);
    loaded_ = true;
    co_return true;
  } catch (...) {
    loadFailure_ = std::current_exception();
    throw;
  }
}

Task<void> RiduzovivStore::save(std::string draft, std::vector<OrderedJson> reports,
                                std::optional<std::string> pending) {
  // A store whose load failed stays unloaded, so a file it refused cannot be replaced through it.
  if (!loaded_) throw StateError(kNotLoaded);
  // The picture of this moment, whatever changes while earlier writes finish.
  std::string content = encodeContent(owner_, draft, reports, pending, *operations_);
  auto self = shared_from_this();
  // One chain of writes per file, shared by every store of the process.
  Task<void> writing = platform::KeyedSerialQueues::shared().run(
      file_.string(), [self, content = std::move(content)]() mutable { return self->write(std::move(content)); });
  co_await std::move(writing);
  // Taken over once the write has succeeded. If it throws, the store keeps its former draft,
  // reports and pending id.
  draft_ = std::move(draft);
  reports_ = std::move(reports);
  pendingId_ = std::move(pending);
}

// Sets or replaces one receipt, then writes the journal with the draft, reports and pending id the
// store holds now. If the save fails, the receipt stays in memory and goes out with the next one.
Task<void> RiduzovivStore::checkpoint(std::string key, std::string value) {
  (*operations_)[std::move(key)] = std::move(value);
  co_await save(draft_, reports_, pendingId_);
}

Task<void> RiduzovivStore::write(std::string content) {
  // A file the next load would refuse is never written: the journal stays as it was.
  if (content.size() > kMaxFileBytes) throw FormatError(kTooLarge);
  const std::filesystem::path file = file_;
  const std::filesystem::path directory = file.parent_path();
  Task<void> creating = platform::runOnWorker([directory] {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) throw StateError(kPrivateStorage);
  });
  co_await std::move(creating);
  // Done on every write, so a directory that already existed with a wider mode is narrowed as
  // well.
  co_await runChmod("700", directory);

  Task<FileText> reading = platform::runOnWorker(
      [file] { return readFileText(file, RiduzovivStore::kMaxFileBytes); });
  FileText current = co_await std::move(reading);
  // A file that appeared, vanished or differs in any byte since it was last seen stops the write.
  // For instance, if no file existed at load and one is there now, `exists` is true while
  // lastSeen_ is empty. The queue keeps this process's other saves to the file from slipping in
  // between this test and the rename.
  const bool unchanged = current.exists == lastSeen_.has_value() &&
                         (!current.exists || (!current.tooLarge && current.text == *lastSeen_));
  if (!unchanged) throw StateError(kChangedElsewhere);

  // Created owner-only and exclusively; the time only names it, so a name still taken moves on
  // by a microsecond.
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    clock_->now().time_since_epoch())
                    .count();
  std::filesystem::path temporary;
  int opened = -1;
  for (int attempt = 0; attempt < 100 && opened < 0; ++attempt, ++micros) {
    // Placed beside the journal, because rename() replaces a file in one step only within the same
    // file system.
    temporary = file.string() + "." + std::to_string(micros) + ".tmp";
    opened = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Just a taken name is worth another try: if 5000 exists, 5001 is next, up to 100 names. Other
    // errors would recur, so they end the loop.
    if (opened < 0 && errno != EEXIST) break;
  }
  if (opened < 0) throw StateError(kPrivateStorage);

  // Shared between this coroutine and the worker's function, so neither the descriptor nor the
  // bytes can go away while the other still needs them. The bytes are used once more at the end,
  // for lastSeen_.
  auto shared = std::make_shared<platform::UniqueFd>(opened);
  auto bytes = std::make_shared<std::string>(std::move(content));
  try {
    // The mode given to open() is reduced by the process's umask, so chmod sets it exactly, before
    // any content is written.
    co_await runChmod("600", temporary);
    Task<void> writing = platform::runOnWorker([shared, bytes, temporary, file] {
      writeAll(shared->get(), *bytes);
      // Flushed before the rename, so that after a crash the journal's name does not lead to a
      // file whose data had not reached the disk.
      if (::fsync(shared->get()) != 0) throw StateError(kPrivateStorage);
      // release() gives up ownership first, so the descriptor is not closed a second time. The
      // result matters because close() can report a late write error.
      if (::close(shared->release()) != 0) throw StateError(kPrivateStorage);
      // Until this step the old journal is untouched, and a reader finds either the old file or
      // the new one, whole.
      if (::rename(temporary.c_str(), file.c_str()) != 0) throw StateError(kPrivateStorage);
    });
    co_await std::move(writing);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // Reached only after the rename, so this store's next write compares the file with what it has
  // just put there.
  lastSeen_ = std::move(*bytes);
}

Task<void> RiduzovivStore::runChmod(const char* mode, const std::filesystem::path& path) const {
  // Without the tool the write fails, rather than leaving the journal with an unknown mode.
  std::optional<std::filesystem::path> chmod = tools_->find("chmod");
  if (!chmod) throw StateError(kPrivateStorage);
  std::vector<std::string> arguments{mode, path.string()};
  platform::ProcessResult result = co_await platform::runProcess(*chmod, std::move(arguments));
  if (!result.ok()) throw StateError(kPrivateStorage);
}

}  // namespace diro::coordinator
