#pragma once

// The key-value preference store: small settings under dotted, versioned keys
// ("diro.wendril.enabled"), kept in one JSON object in a private file. Main thread only.
//
// Every write puts the whole file through a temporary file renamed over the old one: a crash in
// the middle leaves the old file or the new one, never part of either. While the file is small
// (under 64 KiB) and no write is under way, a change is written at once, on the main thread:
// that costs about what a frame does, and the caller has its answer at once, as from a plain
// call. Once the file is larger (a painting, a Portfolio), a change is held at once (reads see
// it, changes() tells it) and written on a worker thread, so that it never waits for the file
// on the main loop; changes made while a write is under way, or in one main-loop turn, are
// written together in the next write (coalesced), and a crash loses at most the changes not
// written yet. Values that did not change are not encoded again.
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
  // Files smaller than this are written at once (see above).
  static constexpr std::size_t kOnTheSpotBelow = 64u * 1024u;
  // The same, with each written file made durable by `flush` instead of fsync, and the size
  // below which a change is written at once given (tests; 0: every change on the worker).
  PreferenceStore(std::filesystem::path file, PrivateFileFlush flush, std::size_t onTheSpotBelow = kOnTheSpotBelow);
  // Writes what is held and not written yet, after the write under way, before it goes.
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

  // Each change answers, when awaited, whether the write reached the file (PreferenceWrite):
  // false when the file system refused it, and the store holds the value it had. A file the
  // store refuses to read throws PrivateFileError here, before anything changes, so settings
  // that were not read are never overwritten; an empty key or a number that is not finite
  // throws ArgumentError here. A file it refuses to replace, or a value it cannot hold (text
  // that is not UTF-8, a file past its size limit), throws here when the change is written at
  // once, and through the answer when it is written on the worker.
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

  // Blocks until every change held so far is written (or refused): for the end of the
  // program and for tests, never for a screen.
  void flush();

  // Emitted with a key when its held value changed: after a write at once succeeded; at a set
  // or removal written on the worker, and again when a failed write puts the old value back;
  // after reload() with the empty key (any value may have changed).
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

 private:
  // A set (value) or a removal (none).
  struct Change {
    std::string key;
    std::shared_ptr<const Entry> value;
  };

  const Json* find(std::string_view key);
  PreferenceWrite set(std::string_view key, Json value);
  bool writesOnTheSpot(std::string_view key, const Entry* changed) const;
  PreferenceWrite writeOnTheSpot(std::string_view key, std::shared_ptr<const Entry> changed);
  PreferenceWrite hold(std::string_view key, std::shared_ptr<const Entry> value);
  void load();
  void rebuildHeld();
  void scheduleWrite();
  void startWrite(bool onThisThread);
  void finishWrite(const std::shared_ptr<FileWrite>& write, bool tell);
  void writeEverything(bool tell);

  std::filesystem::path file_;
  PrivateFileFlush flush_;
  std::size_t onTheSpotBelow_;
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
  // Callbacks on the main loop hold it weakly, so none reaches a store that is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Signal<std::string> changes_;
};

}  // namespace diro::platform
