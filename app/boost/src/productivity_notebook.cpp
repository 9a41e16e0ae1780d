/*
 * Keeps productivity notes in one JSON file, checking them on the way in and on the way out.
 * Saving and deleting read the whole notebook, change the list and write it back, and take turns
 * in a queue keyed by the file's path so that neither overwrites the other's change. Loading does
 * not queue: a write finishes by renaming a complete pending file over the old one, so a reader
 * opens either the old notebook or the new one. File reads and the staging of a write run on a
 * worker.
 */
#include <diro/boost/productivity_notebook.h>

#include <diro/platform/errors.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/utf16_text.h>
#include <diro/platform/worker.h>
#include <diro/wellbeing/fitness_timestamp.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace diro::boost {
namespace {

using platform::OrderedJson;
using platform::Task;

constexpr const char* kUnsupported = "Unsupported Productivity notebook.";
constexpr const char* kPermissions = "Productivity notebook permissions could not be secured.";

// Returns the trimmed text and measures it after trimming, so blank input fails as empty. The
// limit is inclusive and counts UTF-16 units: with 80, a text of 80 units passes and 81 throws,
// and a character outside the basic plane counts as two.
std::string checkedText(const OrderedJson& value, const char* what, int limit) {
  const std::string message = std::string("Invalid ") + what + ".";
  if (!value.is_string()) throw FormatError(message);
  const std::string_view text = platform::diroTrimSpaceAndMark(value.get_ref<const std::string&>());
  const int units = platform::utf16Length(text);
  if (units < 1 || units > limit) throw FormatError(message);
  return std::string(text);
}

std::string checkedText(const std::string& value, const char* what, int limit) {
  return checkedText(OrderedJson(value), what, limit);
}

// The first two numbers in statm are total and resident size, in pages, so 2000 resident pages of
// 4096 bytes give 8192000. If the file cannot be read the result is 0.
std::uint64_t residentBytesOfThisProcess() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  std::uint64_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The key of the notebook's chain of writes, shared by every store of the process.
std::string chainKey(const std::filesystem::path& file) { return std::filesystem::weakly_canonical(file).string(); }

// What the open itself says decides whether the notebook is missing: asking afterwards whether
// the file exists would take the first save, landing between the two, for a file that cannot
// be read.
std::optional<std::string> readIfPresent(const std::filesystem::path& file) {
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    // errno has to be read right after the failed open, before another call can change it.
    if (errno == ENOENT) return std::nullopt;
    throw DiroProductivityNotebookError("The Productivity notebook could not be read.");
  }
  std::string content;
  char buffer[16384];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    // An interrupted read has transferred nothing and is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw DiroProductivityNotebookError("The Productivity notebook could not be read.");
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

// Accepts the whole notebook or throws: one invalid note is enough to refuse it, so a later write
// cannot silently drop notes that failed to decode.
std::vector<DiroProductivityNote> decodeNotebook(const std::string& text) {
  const OrderedJson decoded = platform::parseOrderedJson(text, "The Productivity notebook");
  // A missing member reads as null, which fails both tests, so absent and wrongly typed fields end
  // in the same error.
  if (!decoded.is_object() || decoded.value("schemaVersion", OrderedJson()) != 1 ||
      !decoded.value("notes", OrderedJson()).is_array()) {
    throw FormatError(kUnsupported);
  }
  std::vector<DiroProductivityNote> notes;
  for (const OrderedJson& element : decoded["notes"]) {
    notes.push_back(DiroProductivityNote::fromJson(element));
  }
  // Newest first; notes with the same time keep their order in the file.
  std::stable_sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) {
    return a.createdAt > b.createdAt;
  });
  std::set<std::string> ids;
  for (const DiroProductivityNote& note : notes) {
    if (!ids.insert(note.id).second) throw FormatError("Duplicate Productivity note identifiers.");
  }
  return notes;
}

Task<std::vector<DiroProductivityNote>> readNotebook(std::filesystem::path file) {
  Task<std::optional<std::string>> reading =
      platform::runOnWorker([file] { return readIfPresent(file); });
  std::optional<std::string> text = co_await std::move(reading);
  // No file yet means an empty notebook, which is what lets the first save go through.
  if (!text) co_return std::vector<DiroProductivityNote>{};
  co_return decodeNotebook(*text);
}

}  // namespace

// Checks the fields again on the way out, so a note with, say, an empty title throws here instead
// of producing a file that decodeNotebook would refuse.
OrderedJson DiroProductivityNote::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["id"] = checkedText(id, "note id", 160);
  object["toolId"] = checkedText(toolId, "tool id", 80);
  object["title"] = checkedText(title, "note title", 160);
  object["text"] = checkedText(text, "note text", 200000);
  object["createdAt"] = platform::formatIsoUtc(createdAt);
  return object;
}

DiroProductivityNote DiroProductivityNote::fromJson(const OrderedJson& value) {
  if (!value.is_object()) throw FormatError("Invalid productivity note.");
  const std::string date = checkedText(value.value("createdAt", OrderedJson()), "date", 64);
  DiroProductivityNote note;
  // The parser's own error is replaced so that a bad date reads like the other errors of a note.
  try {
    note.createdAt = wellbeing::DiroTimestamp::parse(date).instant;
  } catch (const FormatError&) {
    throw FormatError("Invalid productivity date.");
  }
  note.id = checkedText(value.value("id", OrderedJson()), "note id", 160);
  note.toolId = checkedText(value.value("toolId", OrderedJson()), "tool id", 80);
  note.title = checkedText(value.value("title", OrderedJson()), "note title", 160);
  note.text = checkedText(value.value("text", OrderedJson()), "note text", 200000);
  return note;
}

DiroProductivityNotebookStore DiroProductivityNotebookStore::onDevice(
    DiroProductivityNotebookDependencies dependencies) {
  const char* home = std::getenv("HOME");
  // An unset, empty or relative HOME is refused; a relative one would make the notebook depend on
  // the working directory.
  if (home == nullptr || home[0] != '/') {
    throw StateError("An absolute HOME is required for Productivity notes.");
  }
  return DiroProductivityNotebookStore(
      std::filesystem::path(home) / ".local/share/diro/productivity_notes.json",
      std::move(dependencies));
}

// Fills in whatever the caller left out. The clock and the tool resolver are held by pointer, so
// those passed in must outlive the store and the copies made for queued work.
DiroProductivityNotebookStore::DiroProductivityNotebookStore(
    std::filesystem::path file, DiroProductivityNotebookDependencies dependencies)
    : file_(std::move(file)), dependencies_(std::move(dependencies)) {
  if (dependencies_.clock == nullptr) dependencies_.clock = &platform::systemClock();
  if (dependencies_.tools == nullptr) dependencies_.tools = &platform::ToolResolver::shared();
  if (!dependencies_.residentBytes) dependencies_.residentBytes = residentBytesOfThisProcess;
}

Task<std::vector<DiroProductivityNote>> DiroProductivityNotebookStore::loadAll() const {
  co_return co_await readNotebook(file_);
}

Task<std::vector<DiroProductivityNote>> DiroProductivityNotebookStore::load(std::string toolId) const {
  // The id is trimmed before comparing, as stored ids were, so surrounding spaces do not hide a
  // tool's notes.
  const std::string wanted = checkedText(toolId, "tool id", 80);
  std::vector<DiroProductivityNote> notes = co_await readNotebook(file_);
  std::erase_if(notes, [&](const DiroProductivityNote& note) { return note.toolId != wanted; });
  co_return notes;
}

Task<DiroProductivityNote> DiroProductivityNotebookStore::save(std::string toolId, std::string title,
                                                               std::string text) const {
  // The queued call carries its own copy of the store, so it does not depend on this object while
  // it waits for its turn.
  const DiroProductivityNotebookStore self = *this;
  // The turn spans the read as well as the write. If two saves both read the same list first, the
  // later write would lose the earlier note.
  Task<DiroProductivityNote> saving = platform::KeyedSerialQueues::shared().run(
      chainKey(file_),
      [self, toolId = std::move(toolId), title = std::move(title), text = std::move(text)]() {
        return self.saveInTurn(toolId, title, text);
      });
  co_return co_await std::move(saving);
}

Task<DiroProductivityNote> DiroProductivityNotebookStore::saveInTurn(std::string toolId,
                                                                     std::string title,
                                                                     std::string text) const {
  const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(
      dependencies_.clock->now());
  DiroProductivityNote note;
  note.createdAt = now;
  // The three texts are checked before the file is read, so invalid input fails without touching
  // the notebook.
  note.toolId = checkedText(toolId, "tool id", 80);
  note.title = checkedText(title, "note title", 160);
  note.text = checkedText(text, "note text", 200000);
  std::vector<DiroProductivityNote> notes = co_await readNotebook(file_);

  // Time and resident size can repeat, and one repeated id makes the whole notebook unreadable,
  // so a taken id moves on by a microsecond.
  const std::uint64_t resident = dependencies_.residentBytes();
  auto micros = now.time_since_epoch().count();
  auto taken = [&](const std::string& id) {
    return std::any_of(notes.begin(), notes.end(), [&](const auto& other) { return other.id == id; });
  };
  // With 1700000000000000 microseconds and 8192000 resident bytes the first try is
  // "note-1700000000000000-8192000"; if taken, the next ends its first number in 1. createdAt
  // keeps the original time.
  do {
    note.id = "note-" + std::to_string(micros++) + "-" + std::to_string(resident);
  } while (taken(note.id));

  // Appended at the end although the list is newest first; decodeNotebook sorts again on the next
  // read.
  notes.push_back(note);
  co_await write(std::move(notes));
  co_return note;
}

Task<void> DiroProductivityNotebookStore::deleteNote(std::string id) const {
  const DiroProductivityNotebookStore self = *this;
  Task<void> deleting = platform::KeyedSerialQueues::shared().run(
      chainKey(file_), [self, id = std::move(id)]() { return self.deleteInTurn(id); });
  co_await std::move(deleting);
}

Task<void> DiroProductivityNotebookStore::deleteInTurn(std::string id) const {
  const std::string wanted = checkedText(id, "note id", 160);
  std::vector<DiroProductivityNote> notes = co_await readNotebook(file_);
  const std::size_t before = notes.size();
  std::erase_if(notes, [&](const DiroProductivityNote& note) { return note.id == wanted; });
  // An id that is not found is no error, and the file is then left unwritten.
  if (notes.size() != before) co_await write(std::move(notes));
}

// Replaces the notebook in steps: encode, write a pending file, set its mode, rename. A failure
// before the rename leaves the current notebook as it was, perhaps with a pending file beside it
// that the next write removes.
Task<void> DiroProductivityNotebookStore::write(std::vector<DiroProductivityNote> notes) const {
  OrderedJson list = OrderedJson::array();
  for (const DiroProductivityNote& note : notes) list.push_back(note.toJson());
  const OrderedJson document = {{"schemaVersion", 1}, {"notes", std::move(list)}};
  // Shared so that copying the worker's lambda does not copy the whole text.
  auto content = std::make_shared<std::string>(document.dump());
  const std::filesystem::path file = file_;
  // In the same directory as the notebook, because rename cannot move a file across file systems.
  const std::filesystem::path pending = file.string() + ".pending";

  // The pending file is owner-only from its first byte.
  Task<void> staging = platform::runOnWorker([file, pending, content] {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) throw DiroProductivityNotebookError("The Productivity notebook could not be written.");
    ::unlink(pending.c_str());
    // The unlink clears a leftover from an interrupted write. O_EXCL then insists on creating a
    // new file, so the mode given here applies, and an existing file or link of that name is not
    // written through.
    platform::UniqueFd fd(
        ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from done. An invalid
    // descriptor skips it and is reported by the test below.
    while (fd.valid() && done < content->size()) {
      const ssize_t wrote = ::write(fd.get(), content->data() + done, content->size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    // The data is flushed before the rename, so that after a crash the notebook's name does not
    // point to content that never reached the disk.
    if (!fd.valid() || done != content->size() || ::fsync(fd.get()) != 0) {
      throw DiroProductivityNotebookError("The Productivity notebook could not be written.");
    }
  });
  co_await std::move(staging);

  // The process umask can take bits away from the mode given to open; chmod sets exactly 600. A
  // missing tool or a failed run stops the write before the notebook is replaced.
  const std::optional<std::filesystem::path> chmod = dependencies_.tools->find("chmod");
  if (!chmod) throw DiroProductivityNotebookError(kPermissions);
  std::vector<std::string> arguments{"600", pending.string()};
  Task<platform::ProcessResult> securing = platform::runProcess(*chmod, std::move(arguments));
  const platform::ProcessResult result = co_await std::move(securing);
  if (!result.ok()) throw DiroProductivityNotebookError(kPermissions);

  // On one file system rename swaps the name in a single step, so there is no moment without a
  // notebook for readIfPresent to mistake for a missing one.
  if (::rename(pending.c_str(), file.c_str()) != 0) {
    throw DiroProductivityNotebookError("The Productivity notebook could not be written.");
  }
}

}  // namespace diro::boost
