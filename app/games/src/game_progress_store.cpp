#include <diro/games/game_progress_store.h>

#include "progress_file.h"

#include <diro/platform/worker.h>

#include <algorithm>
#include <cstdlib>

namespace diro::games {
namespace {

namespace fs = std::filesystem;

// The variable's value, or nothing when it is unset or set to nothing.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

platform::Task<void> refused() {
  throw ArgumentError(kInvalidGameRecord);
  co_return;
}

platform::Task<void> nothing() { co_return; }

platform::Task<void> raise(fs::path file, std::string key, std::int64_t value) {
  auto job = [file, key, value] { detail::raiseProgressRecord(file, key, value); };
  co_await platform::runOnWorker(std::move(job));
}

GameRecords toRecords(const platform::OrderedJson& records) {
  GameRecords map;
  for (const auto& [key, value] : records.items()) map[key] = value.get<std::int64_t>();
  return map;
}

}  // namespace

bool isGameRecordKey(std::string_view key) {
  return std::find(kGameRecordKeys.begin(), kGameRecordKeys.end(), key) != kGameRecordKeys.end();
}

GameProgressStore::GameProgressStore(fs::path directory) : directory_(std::move(directory)) {}

fs::path GameProgressStore::directoryFromEnvironment() {
  std::string base;
  if (const char* data = variable("XDG_DATA_HOME")) {
    base = data;
  } else if (const char* home = variable("HOME")) {
    base = std::string(home) + "/.local/share";
  } else {
    base = "./.local/share";
  }
  return base + "/diro/games";
}

GameProgressStore& GameProgressStore::defaultProgress() {
  static GameProgressStore store(directoryFromEnvironment());
  return store;
}

fs::path GameProgressStore::file() const { return directory_ / "progress.json"; }

platform::Task<GameRecords> GameProgressStore::read() {
  // A read in flight is joined only while no write was queued after it started.
  if (!sharedRead_ || !sharedRead_->inFlight() || sharedReadAfter_ != writesQueued_) {
    sharedRead_ = std::make_shared<platform::SharedPending<GameRecords>>();
    sharedReadAfter_ = writesQueued_;
  }
  std::shared_ptr<platform::SharedPending<GameRecords>> shared = sharedRead_;
  return shared->get([this] { return readAfterQueuedWrites(); });
}

platform::Task<GameRecords> GameProgressStore::readAfterQueuedWrites() {
  // Taken first: the store may be gone once the queued writes are.
  auto job = [file = file()] { return detail::readProgressRecords(file); };
  // An empty step in the write queue completes once every write queued before it has ended,
  // whatever their outcome; later writes do not wait for the file read itself.
  co_await writes_.run([] { return nothing(); });
  platform::OrderedJson records = co_await platform::runOnWorker(std::move(job));
  co_return toRecords(records);
}

platform::Task<void> GameProgressStore::record(std::string key, std::int64_t value) {
  if (!isGameRecordKey(key) || value < 0) return refused();
  ++writesQueued_;
  return writes_.run([file = file(), key = std::move(key), value] { return raise(file, key, value); });
}

}  // namespace diro::games
