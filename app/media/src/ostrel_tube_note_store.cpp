/*
 * Keeps one owner's notes in a single private JSON file and rewrites that whole file for each new
 * note. Loads, lookups and saves are queued under the notebook path and run as coroutine steps
 * sharing the store's State. All three take their notes from readNotebook, which validates
 * directories, file and rows and sorts newest first. A save appends to that list and hands it to
 * writeNotebook, which fills a pending file and renames it over the notebook. The session check
 * recurs because its answer can change while a step is suspended.
 */
#include <diro/media/ostrel_tube_note_store.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/process.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/utf16_text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "tube_control_characters.h"

namespace diro::media {
namespace {

using platform::FileSystemError;
using platform::OrderedJson;
using platform::Task;
using State = DiroOstrelTubeNoteStore::State;

constexpr const char* kEnded = "This tube-notes session has ended.";
constexpr const char* kInvalidNotebook = "Invalid tube notebook.";
constexpr const char* kInvalidTube = "Invalid saved tube.";
constexpr const char* kTooLarge = "Tube notebook exceeds its size limit.";
constexpr std::size_t kChunk = 65536;

// A closed store does not call its probe, and an empty probe counts as an ended session.
void check(const State& state) {
  if (state.closed || !state.probe || !state.probe()) throw StateError(kEnded);
}

enum class PathType { missing, directory, regular, other };

// lstat describes a link itself, so a symbolic link becomes `other` and is refused whatever its
// target. ENOTDIR counts as missing, and checkDirectories meets the offending parent as it climbs.
// Remaining errors give `other`, so an inaccessible notebook is not mistaken for an empty one.
PathType typeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return PathType::missing;
    return PathType::other;
  }
  if (S_ISDIR(info.st_mode)) return PathType::directory;
  if (S_ISREG(info.st_mode)) return PathType::regular;
  return PathType::other;
}

// From the owner's directory up to "/": every path that exists is a real directory.
void checkDirectories(const State& state) {
  std::filesystem::path path = state.notebook.parent_path();
  while (true) {
    const PathType type = typeOf(path);
    check(state);
    // Missing levels pass because writeNotebook creates them. For /a/b/c with a regular file at b,
    // c reports missing and the next turn throws at b.
    if (type != PathType::missing && type != PathType::directory) throw FileSystemError("Unsafe tube-notes directory.");
    if (path == path.root_path() || path.empty()) break;
    path = path.parent_path();
  }
}

bool isNoteId(const std::string& id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool holdsControl(const std::string& text) { return detail::holdsControlCharacters(text, true); }

DiroProductivityNote validNote(const OrderedJson& value) {
  static const std::set<std::string> keys{"id", "toolId", "title", "text", "createdAt"};
  if (!value.is_object() || value.size() != keys.size()) throw FormatError(kInvalidNotebook);
  for (const auto& [key, member] : value.items()) {
    if (!keys.contains(key)) throw FormatError(kInvalidNotebook);
  }
  DiroProductivityNote note = DiroProductivityNote::fromJson(value);
  // Text is limited in UTF-16 units, the whole note in serialized bytes, so title and key names
  // use up the second limit too. saveStep passes new notes through here before they can reach the
  // file.
  if (!isNoteId(note.id) || note.toolId != DiroOstrelTubeNoteStore::kToolId ||
      platform::utf16Length(note.text) > DiroOstrelTubeNoteStore::kMaxTextUnits || holdsControl(note.title) ||
      holdsControl(note.text) || value.dump().size() > DiroOstrelTubeNoteStore::kMaxNoteBytes) {
    throw FormatError(kInvalidTube);
  }
  return note;
}

std::string readBytes(const State& state) {
  // O_NOFOLLOW refuses a link put in place after the caller's typeOf test, and fstat then
  // describes the file actually open, not whatever the path names by now.
  platform::UniqueFd fd(::open(state.notebook.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) throw FileSystemError("Tube notebook could not be read.");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw FileSystemError("Tube notebook is not a regular file.");
  check(state);
  if (static_cast<std::uint64_t>(info.st_size) > DiroOstrelTubeNoteStore::kMaxFileBytes) throw FormatError(kTooLarge);
  // The match is exact: 0640 is refused, and so is 0400.
  if ((info.st_mode & 0777) != 0600) throw FileSystemError("Tube notebook is not private.");
  std::string bytes;
  char chunk[kChunk];
  while (true) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileSystemError("Tube notebook could not be read.");
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    check(state);
    // Repeats the st_size test because the file may grow during the read; the string can pass the
    // limit by at most one chunk before this throws.
    if (bytes.size() > DiroOstrelTubeNoteStore::kMaxFileBytes) throw FormatError(kTooLarge);
  }
  return bytes;
}

std::vector<DiroProductivityNote> readNotebook(const State& state) {
  check(state);
  checkDirectories(state);
  const PathType type = typeOf(state.notebook);
  check(state);
  if (type == PathType::missing) return {};
  if (type != PathType::regular) throw FileSystemError("Tube notebook is not a regular file.");
  const std::string bytes = readBytes(state);
  OrderedJson file;
  try {
    file = platform::parseOrderedJson(bytes, "The tube notebook");
  } catch (const std::exception&) {
    throw FormatError(kInvalidNotebook);
  }
  if (!file.is_object() || file.size() != 3 || !file.contains("schemaVersion") || !file.contains("ownerUid") ||
      !file.contains("notes")) {
    throw FormatError(kInvalidNotebook);
  }
  // A notebook copied from another owner's directory is refused before its rows are examined.
  if (file["schemaVersion"] != 1 || file["ownerUid"] != state.owner) {
    throw FormatError("Tube notebook belongs to another account.");
  }
  const OrderedJson& rows = file["notes"];
  if (!rows.is_array() || rows.size() > DiroOstrelTubeNoteStore::kMaxNotes) throw FormatError("Invalid tube notebook rows.");
  std::vector<DiroProductivityNote> notes;
  std::set<std::string> ids;
  for (const OrderedJson& row : rows) {
    notes.push_back(validNote(row));
    // One repeated ID rejects the whole notebook, so getStep and saveStep can stop at the first
    // match.
    if (!ids.insert(notes.back().id).second) throw FormatError("Duplicate saved-tube IDs.");
  }
  std::sort(notes.begin(), notes.end(), [](const DiroProductivityNote& a, const DiroProductivityNote& b) {
    return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id;
  });
  check(state);
  return notes;
}

// Parameters are taken by value because the coroutine suspends and its frame must own them. The
// session is checked before chmod's result, so an ended session is reported even if chmod failed
// too.
Task<void> secure(std::shared_ptr<State> state, std::string mode, std::filesystem::path path) {
  std::vector<std::string> arguments{mode, path.string()};
  Task<platform::ProcessResult> chmod = platform::runProcess("/bin/chmod", std::move(arguments));
  const platform::ProcessResult result = co_await std::move(chmod);
  check(*state);
  if (!result.ok()) throw FileSystemError("Tube-note permissions could not be secured.");
}

// write may take fewer bytes than asked: if the first call takes 60 of 100, `done` becomes 60 and
// the next call sends the last 40. Zero counts as failure, since retrying it could loop forever.
// The fsync flushes the data before replaceNotebook renames the file.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw FileSystemError("Tube notebook could not be written.");
    done += static_cast<std::size_t>(wrote);
  }
  if (::fsync(fd) != 0) throw FileSystemError("Tube notebook could not be written.");
}

// Expects `pending` to exist and be empty. Mode 600 is set before any note text goes in, and the
// tree is examined again afterwards because it may have changed during the suspension.
Task<void> replaceNotebook(std::shared_ptr<State> state, std::filesystem::path pending, std::string bytes) {
  check(*state);
  Task<void> privateFile = secure(state, "600", pending);
  co_await std::move(privateFile);
  {
    platform::UniqueFd fd(::open(pending.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) throw FileSystemError("Tube notebook could not be written.");
    writeAll(fd.get(), bytes);
  }
  check(*state);
  checkDirectories(*state);
  const PathType type = typeOf(state->notebook);
  check(*state);
  if (type != PathType::missing && type != PathType::regular) throw FileSystemError("Tube notebook changed unexpectedly.");
  // Both names are in one directory, so the rename is atomic: a reader opens either the old
  // notebook or the complete new one.
  if (::rename(pending.c_str(), state->notebook.c_str()) != 0) throw FileSystemError("Tube notebook could not be written.");
  check(*state);
}

Task<void> writeNotebook(std::shared_ptr<State> state, std::vector<DiroProductivityNote> notes) {
  OrderedJson rows = OrderedJson::array();
  for (const DiroProductivityNote& note : notes) rows.push_back(note.toJson());
  OrderedJson file = OrderedJson::object();
  file["schemaVersion"] = 1;
  file["ownerUid"] = state->owner;
  file["notes"] = std::move(rows);
  const std::string bytes = file.dump();
  if (bytes.size() > DiroOstrelTubeNoteStore::kMaxFileBytes) throw FormatError(kTooLarge);
  checkDirectories(*state);
  const std::filesystem::path ownerDirectory = state->notebook.parent_path();
  // The root comes first, so it is already 0700 when the owner's directory is created beneath it.
  // Existing directories are no error, and their mode is set again on every write.
  const std::vector<std::filesystem::path> directories{state->root, ownerDirectory};
  for (const std::filesystem::path& directory : directories) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) throw FileSystemError("Tube-notes directory could not be created.");
    check(*state);
    Task<void> owned = secure(state, "700", directory);
    co_await std::move(owned);
  }
  // The pending file sits beside the notebook because rename cannot cross file systems. O_EXCL
  // turns a name clash into an error.
  const std::filesystem::path pending = ownerDirectory / ("." + diroNewTubeNoteId() + ".pending");
  {
    platform::UniqueFd created(::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (created.get() < 0) throw FileSystemError("Tube notebook could not be written.");
  }
  // Holding the exception lets unlink run on both paths: after a failure it removes the partial
  // file, after success the name is already gone and its error is ignored.
  std::exception_ptr failure;
  try {
    Task<void> replacing = replaceNotebook(state, pending, bytes);
    co_await std::move(replacing);
  } catch (...) {
    failure = std::current_exception();
  }
  ::unlink(pending.c_str());
  if (failure) std::rethrow_exception(failure);
}

Task<std::vector<DiroProductivityNote>> loadStep(std::shared_ptr<State> state) {
  co_return readNotebook(*state);
}

Task<DiroProductivityNote> getStep(std::shared_ptr<State> state, std::string id) {
  check(*state);
  if (!isNoteId(id)) throw FormatError("Invalid tube ID.");
  std::vector<DiroProductivityNote> notes = readNotebook(*state);
  for (DiroProductivityNote& note : notes) {
    if (note.id == id) co_return note;
  }
  throw FileSystemError("This saved tube is unavailable.");
}

// Saving is repeatable: the same ID, title and text returns the stored note with its first
// createdAt and writes nothing, while different content under that ID throws. The count limit is
// tested after this lookup, so a repeat still succeeds in a full notebook.
Task<DiroProductivityNote> saveStep(std::shared_ptr<State> state, std::string id, std::string text,
                                    std::string title) {
  check(*state);
  DiroProductivityNote made{id, DiroOstrelTubeNoteStore::kToolId, title, text,
                            std::chrono::time_point_cast<std::chrono::microseconds>(state->clock->now())};
  const DiroProductivityNote note = validNote(made.toJson());
  std::vector<DiroProductivityNote> notes = readNotebook(*state);
  for (const DiroProductivityNote& stored : notes) {
    if (stored.id != note.id) continue;
    if (stored.title == note.title && stored.text == note.text) co_return stored;
    throw StateError("That tube ID already contains different text.");
  }
  if (notes.size() >= DiroOstrelTubeNoteStore::kMaxNotes) throw StateError("This device has reached its saved-tube limit.");
  notes.push_back(note);
  Task<void> writing = writeNotebook(state, std::move(notes));
  co_await std::move(writing);
  // If the session ended during the write, this throws although the note is already stored.
  check(*state);
  co_return note;
}

// "ab c" passes, while " ab" and "ab " fail. Empty input fails the length test first, so size() -
// 1 below cannot wrap.
bool validOwner(const std::string& owner) {
  const int units = platform::utf16Length(owner);
  if (units < 1 || units > 128 || owner.find_first_of(" \t\n\r\f\v") == 0) return false;
  if (owner.find_last_not_of(" \t\n\r\f\v") != owner.size() - 1) return false;
  return !detail::holdsControlCharacters(owner, false);
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// Sixteen bytes become 32 lowercase digits, high half first (0xA7 gives "a7"), which is the form
// isNoteId demands.
std::string diroNewTubeNoteId() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (std::uint8_t byte : platform::randomBytes(16)) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0x0F];
  }
  return id;
}

DiroOstrelTubeNoteStore DiroOstrelTubeNoteStore::onDevice(AccountProbe probe, std::string ownerUid,
                                                          Environment environment, platform::Clock* clock) {
  if (!environment) {
    environment = [](const std::string& name) -> std::optional<std::string> {
      const char* value = std::getenv(name.c_str());
      return value ? std::optional<std::string>(value) : std::nullopt;
    };
  }
  std::filesystem::path data;
  const std::optional<std::string> xdg = environment("XDG_DATA_HOME");
  const std::optional<std::string> home = environment("HOME");
  // A relative or empty XDG_DATA_HOME is skipped in favour of HOME. With HOME=/home/u the data
  // directory is /home/u/.local/share.
  if (xdg && xdg->starts_with("/")) {
    data = *xdg;
  } else if (home && home->starts_with("/")) {
    data = std::filesystem::path(*home) / ".local/share";
  } else {
    throw StateError("An absolute app-data directory is required.");
  }
  const std::filesystem::path root = data / "diro" / "ostrel-tubes";
  // Hashing yields a plain hex directory name even if the owner ID contains slashes. It must
  // happen before ownerUid is moved below.
  const std::filesystem::path file = root / platform::sha256Hex(ownerUid) / "notes.json";
  return DiroOstrelTubeNoteStore(file, std::move(probe), std::move(ownerUid), root, clock);
}

DiroOstrelTubeNoteStore::DiroOstrelTubeNoteStore(std::filesystem::path notebook, AccountProbe probe,
                                                 std::string ownerUid, std::filesystem::path storageRoot,
                                                 platform::Clock* clock)
    : state_(std::make_shared<State>()) {
  if (!validOwner(ownerUid)) throw ArgumentError("A valid account is required for tube notes.");
  const std::filesystem::path file = notebook.lexically_normal();
  const std::filesystem::path root = withoutTrailingSlash(storageRoot.lexically_normal().string());
  const std::string directory = withoutTrailingSlash(file.parent_path().string());
  const std::string rootText = root.string();
  // Both paths are normalized first, so ".." cannot climb out of the root. The added slash makes
  // the prefix end at a component: with root /d/tubes, /d/tubes/x is inside but /d/tubes2 is not.
  const bool inside = file.is_absolute() && root.is_absolute() && file.has_filename() &&
                      (directory == rootText || directory.starts_with(rootText == "/" ? rootText : rootText + "/"));
  if (!inside) throw ArgumentError("Tube notes must stay inside their storage root.");
  state_->notebook = file;
  state_->root = root;
  state_->owner = std::move(ownerUid);
  state_->probe = std::move(probe);
  state_->clock = clock ? clock : &platform::systemClock();
}

// The step captures the shared State, not `this`, so it does not depend on the store object's
// lifetime. get and save use the same key; saveStep reads, appends and rewrites, so overlapping
// saves on one notebook could lose a note.
Task<std::vector<DiroProductivityNote>> DiroOstrelTubeNoteStore::loadAll() const {
  std::shared_ptr<State> state = state_;
  return platform::KeyedSerialQueues::shared().run(state->notebook.string(), [state] { return loadStep(state); });
}

Task<DiroProductivityNote> DiroOstrelTubeNoteStore::get(std::string id) const {
  std::shared_ptr<State> state = state_;
  return platform::KeyedSerialQueues::shared().run(state->notebook.string(),
                                                   [state, id] { return getStep(state, id); });
}

Task<DiroProductivityNote> DiroOstrelTubeNoteStore::save(std::string id, std::string text, std::string title) const {
  std::shared_ptr<State> state = state_;
  return platform::KeyedSerialQueues::shared().run(
      state->notebook.string(), [state, id, text, title] { return saveStep(state, id, text, title); });
}

}  // namespace diro::media
