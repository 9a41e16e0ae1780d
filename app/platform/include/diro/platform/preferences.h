#pragma once

// The key-value preference store: small settings under dotted, versioned keys
// ("diro.wendril.enabled"), kept in one JSON object in a private file. Main thread only.
//
// A change is held at once (reads see it, changes() tells it) and written on a worker thread,
// whatever the file's size: a write flushes the file to the disk, which on a phone's flash
// takes tens to hundreds of milliseconds, so no write waits for the file on the main loop.
// The changes of one main-loop turn, and those made while a write is under way, are written
// together in the next write (coalesced). Every write puts the whole file through a temporary
// file renamed over the old one: a crash in the middle leaves the old file or the new one,
// never part of either, and loses at most the changes not written yet. Values that did not
// change are not encoded again.
//
// The file is read (and parsed whole) at the first access; a caller that can wait reads it on
// a worker instead with readOnWorker() or reloadOnWorker(), so that a large file (a painting,
// a Portfolio) is never parsed on the main loop.
//
// A value of another type than the one asked for reads as absent. A file that is not a JSON
// object is moved aside (".corrupt" beside it) and the store starts empty, so nothing is lost
// and start-up goes on.

#include <diro/platform/json.h>
#include <diro/platform/preference_write.h>
#include <diro/platform/private_files.h>
#include <diro/platform/signal.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::platform {

class PreferenceStore {
 public:
  // The store at `file`.
  explicit PreferenceStore(std::filesystem::path file);
  // The same, with each written file made durable by `flush` instead of fsync (tests).
  PreferenceStore(std::filesystem::path file, PrivateFileFlush flush);
  // Writes what is held and not written yet, after the read or write under way, before it goes.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // The application's store: "preferences.json" in the data directory (~/.local/share/diro),
  // located on first use. Tests make a store of their own at a path of their choice.
  static PreferenceStore& shared();
  static std::filesystem::path defaultFile();

  std::optional<bool> getBool(std::string_view key);
  std::optional<std::int64_t> getInt(std::string_view key);
  std::optional<double> getDouble(std::string_view key);
  std::optional<std::string> getString(std::string_view key);
  std::optional<std::vector<std::string>> getStringList(std::string_view key);
  bool contains(std::string_view key);

  // Each change is held at once and written soon after (see above); its answer tells, when
  // awaited, whether the write reached the file (PreferenceWrite): false when the file system
  // refused it, and the store holds the value it had again. A file the store refuses to read
  // throws PrivateFileError here, before anything changes, so settings that were not read are
  // never overwritten; an empty key or a number that is not finite throws ArgumentError here.
  // A file it refuses to replace, or a value it cannot hold (text that is not UTF-8, a file
  // past its size limit), is rethrown by the awaited answer.
  PreferenceWrite setBool(std::string_view key, bool value);
  PreferenceWrite setInt(std::string_view key, std::int64_t value);
  PreferenceWrite setDouble(std::string_view key, double value);
  PreferenceWrite setString(std::string_view key, std::string value);
  PreferenceWrite setStringList(std::string_view key, const std::vector<std::string>& value);
  PreferenceWrite remove(std::string_view key);
  // The keys held, in order.
  std::vector<std::string> keys();

  // Forgets what was read, so the next access reads the file again; changes not written yet
  // are kept over what it reads.
  void reload();

  // Reads the file on a worker unless it has been read already: afterwards every access finds
  // it read. A file the store refuses to read is rethrown here (and again by the next access).
  // An access made while the read is under way waits for it.
  Task<void> readOnWorker();
  // reload() with the reading on a worker: once the write under way (if any) has ended, the
  // file is read again and the changes not written yet are kept over it; until then the
  // values read before stay. changes() tells the empty key when it is done.
  Task<void> reloadOnWorker();

  // Blocks until every change held so far is written (or refused): for the end of the
  // program and for tests, never for a screen.
  void flush();

  // Emitted with a key when its held value changed: at a set or removal, and again when a
  // failed write puts the old value back; after reload() and reloadOnWorker() with the empty
  // key (any value may have changed).
  Signal<std::string>& changes() { return changes_; }

  const std::filesystem::path& file() const { return file_; }

  // One held value with its text in the file, which the writer makes once and keeps.
  struct Entry {
    explicit Entry(Json value) : value(std::move(value)) {}
    Json value;
    // Touched only by the one write under way.
    mutable std::shared_ptr<const std::string> fileText;
  };
  using Entries = std::map<std::string, std::shared_ptr<const Entry>, std::less<>>;
  class FileWrite;
  class FileRead;

 private:
  // A set (value) or a removal (none).
  struct Change {
    std::string key;
    std::shared_ptr<const Entry> value;
  };

  const Json* find(std::string_view key);
  PreferenceWrite set(std::string_view key, Json value);
  PreferenceWrite hold(std::string_view key, std::shared_ptr<const Entry> value);
  void load();
  void rebuildHeld();
  Completer<std::exception_ptr> requestRead(bool again);
  void startRead();
  void finishRead(const std::shared_ptr<FileRead>& read, bool tell);
  void finishReadUnderWay(bool tell);
  void failWaitingChanges(std::exception_ptr error);
  void scheduleWrite();
  void startWrite(bool onThisThread);
  void finishWrite(const std::shared_ptr<FileWrite>& write, bool tell);
  void writeEverything(bool tell);

  std::filesystem::path file_;
  PrivateFileFlush flush_;
  bool loaded_ = false;
  // What the file holds as far as the store knows, and what it holds with the changes over it.
  Entries written_;
  Entries held_;
  // The changes of the write under way, and those that wait for the next write.
  std::vector<Change> writing_;
  std::vector<Change> waiting_;
  std::optional<Completer<PreferenceWriteOutcome>> waitingAnswer_;
  std::shared_ptr<FileWrite> write_;
  bool writeScheduled_ = false;
  // The read under way on a worker, and the one asked for while it or a write was under way.
  std::shared_ptr<FileRead> read_;
  std::shared_ptr<FileRead> nextRead_;
  // Callbacks on the main loop hold it weakly, so none reaches a store that is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Signal<std::string> changes_;
};

}  // namespace diro::platform
