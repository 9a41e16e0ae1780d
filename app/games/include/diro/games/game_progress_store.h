#pragma once

// GameProgressStore: the best results of the seven-game page in one small JSON file,
// <data home>/diro/games/progress.json, eight named whole-number records that only ever grow.
//
//   GameProgressStore& store = GameProgressStore::defaultProgress();
//   GameRecords records = co_await store.read();
//   co_await store.record("memory_best", 4);   // written only when above what is stored
//
// Writes run one after another in call order, each reading the file afresh first, and replace
// the file through "progress.json.pending" and a rename, so a reader never sees half a file. A
// write that fails blocks none after it. Reads started with no write queued between them share
// one file read; a read sees every write queued before it. Everything is called on the main
// loop; the file work runs on a worker.

#include <diro/platform/serial_queue.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace diro::games {

using GameRecords = std::map<std::string, std::int64_t>;

// The eight record keys; any other is refused on writing and skipped on reading.
inline constexpr std::array<std::string_view, 8> kGameRecordKeys = {
    "memory_best", "alphabet_wins", "weapons_best", "vozozev_best",
    "caterpillar_best", "vezov_level", "vezov_best", "chess_wins"};
bool isGameRecordKey(std::string_view key);

// What a refused record() fails with (an ArgumentError), and what a file of another shape
// fails every read and write with (a FormatError).
inline constexpr const char* kInvalidGameRecord = "Invalid game record";
inline constexpr const char* kInvalidGameRecords = "Invalid game records";

class GameProgressStore {
 public:
  explicit GameProgressStore(std::filesystem::path directory);
  GameProgressStore(const GameProgressStore&) = delete;
  GameProgressStore& operator=(const GameProgressStore&) = delete;

  // The store's directory from the environment as it is now: $XDG_DATA_HOME, else
  // $HOME/.local/share, else ./.local/share; then /diro/games. A variable set to nothing
  // counts as unset.
  static std::filesystem::path directoryFromEnvironment();
  // The one store of the process, made (and the environment read) on first use.
  static GameProgressStore& defaultProgress();

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path file() const;

  // The records the file holds after every write queued before this call; each caller gets
  // its own copy.
  platform::Task<GameRecords> read();
  // Raises `key` to `value` unless the file already holds as much. An unknown key or a
  // negative value fails the returned task with kInvalidGameRecord and queues nothing.
  platform::Task<void> record(std::string key, std::int64_t value);

 private:
  platform::Task<GameRecords> readAfterQueuedWrites();

  std::filesystem::path directory_;
  platform::SerialQueue writes_;
  std::uint64_t writesQueued_ = 0;
  std::shared_ptr<platform::SharedPending<GameRecords>> sharedRead_;
  std::uint64_t sharedReadAfter_ = 0;
};

}  // namespace diro::games
