#include <diro/platform/preferences.h>

#include "preference_file_read.h"
#include "preference_file_write.h"

#include <diro/platform/paths.h>
#include <diro/platform/worker.h>

#include <glib.h>

#include <cmath>
#include <set>
#include <unistd.h>

namespace diro::platform {
namespace {

void requireKey(std::string_view key) {
  if (key.empty()) throw ArgumentError("A preference key must not be empty.");
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file)
    : PreferenceStore(std::move(file), [](int fd) { return ::fsync(fd); }) {}

PreferenceStore::PreferenceStore(std::filesystem::path file, PrivateFileFlush flush)
    : file_(std::move(file)), flush_(std::move(flush)) {}

PreferenceStore::~PreferenceStore() {
  try {
    writeEverything(/*tell=*/false);
  } catch (const std::exception& error) {
    g_warning("The last preference changes could not be written to %s: %s", file_.c_str(), error.what());
  }
}

std::filesystem::path PreferenceStore::defaultFile() {
  return diroDataDirectory() / "preferences.json";
}

PreferenceStore& PreferenceStore::shared() {
  static PreferenceStore store(defaultFile());
  return store;
}

void PreferenceStore::reload() {
  // A read under way may have begun before the file changed: it is finished, then forgotten.
  finishReadUnderWay(/*tell=*/false);
  loaded_ = false;
  written_.clear();
  held_.clear();
  changes_.emit(std::string());
}

void PreferenceStore::flush() { writeEverything(/*tell=*/true); }

namespace {

// A task of its own copy of the answer: it touches no store, which may be gone when it resumes.
Task<void> awaitReadAnswer(Completer<std::exception_ptr> answer) {
  std::exception_ptr error = co_await answer;
  if (error) std::rethrow_exception(error);
}

}  // namespace

Task<void> PreferenceStore::readOnWorker() {
  if (read_) return awaitReadAnswer(read_->answer());
  if (nextRead_) return awaitReadAnswer(nextRead_->answer());
  if (loaded_) {
    Completer<std::exception_ptr> done;
    done.complete(nullptr);
    return awaitReadAnswer(std::move(done));
  }
  return awaitReadAnswer(requestRead(/*again=*/false));
}

Task<void> PreferenceStore::reloadOnWorker() { return awaitReadAnswer(requestRead(/*again=*/true)); }

// A read asked for while one is under way waits for the next one: the file may have changed
// since that one began.
Completer<std::exception_ptr> PreferenceStore::requestRead(bool again) {
  if (!nextRead_) nextRead_ = std::make_shared<FileRead>(file_);
  nextRead_->again = nextRead_->again || again;
  Completer<std::exception_ptr> answer = nextRead_->answer();
  startRead();
  return answer;
}

// A read waits for the write under way: what it reads then holds every change written so far,
// and no change of the write is lost under what was read before it.
void PreferenceStore::startRead() {
  if (read_ || write_ || !nextRead_) return;
  read_ = std::move(nextRead_);
  nextRead_.reset();
  std::shared_ptr<FileRead> read = read_;
  detail::runInWorkerThread([read] { read->run(); },
                            [alive = std::weak_ptr<int>(alive_), this, read] {
                              if (alive.expired()) return;
                              finishRead(read, /*tell=*/true);
                              startRead();
                              startWrite(/*onThisThread=*/false);
                            });
}

void PreferenceStore::finishRead(const std::shared_ptr<FileRead>& read, bool tell) {
  if (read_ != read) return;  // finished already, by an access that could not wait
  read_.reset();
  if (read->error()) {
    // As after reload(): the next access reads the file again, and refuses it again.
    loaded_ = false;
    written_.clear();
    held_.clear();
  } else {
    loaded_ = true;
    written_ = std::move(read->values());
    rebuildHeld();
  }
  read->answer().complete(read->error());
  if (tell && read->again) changes_.emit(std::string());
}

void PreferenceStore::finishReadUnderWay(bool tell) {
  if (std::shared_ptr<FileRead> read = read_) {
    read->waitUntilFinished();
    finishRead(read, tell);
  }
}

void PreferenceStore::load() {
  finishReadUnderWay(/*tell=*/true);
  if (loaded_) return;
  // A refused file throws before the store counts as loaded, so a later write can never
  // replace settings that were not read.
  written_ = readPreferenceFile(file_);
  loaded_ = true;
  rebuildHeld();
}

// What is held: what the file holds with the changes not written yet over it, in order.
void PreferenceStore::rebuildHeld() {
  held_ = written_;
  for (const std::vector<Change>* changes : {&writing_, &waiting_}) {
    for (const Change& change : *changes) {
      if (change.value) {
        held_.insert_or_assign(change.key, change.value);
      } else {
        held_.erase(change.key);
      }
    }
  }
}

const Json* PreferenceStore::find(std::string_view key) {
  requireKey(key);
  load();
  auto found = held_.find(key);
  return found == held_.end() ? nullptr : &found->second->value;
}

PreferenceWrite PreferenceStore::set(std::string_view key, Json value) {
  requireKey(key);
  load();
  auto entry = std::make_shared<const Entry>(std::move(value));
  held_.insert_or_assign(std::string(key), entry);
  return hold(key, std::move(entry));
}

PreferenceWrite PreferenceStore::hold(std::string_view key, std::shared_ptr<const Entry> value) {
  waiting_.push_back(Change{std::string(key), std::move(value)});
  if (!waitingAnswer_) waitingAnswer_.emplace();
  PreferenceWrite answer(*waitingAnswer_);
  scheduleWrite();
  changes_.emit(std::string(key));
  return answer;
}

// Every change of this main-loop turn goes into one write, started just after it; changes
// made while a read or a write is under way wait for its end.
void PreferenceStore::scheduleWrite() {
  if (write_ || writeScheduled_) return;
  writeScheduled_ = true;
  postToMainLoop(
      [alive = std::weak_ptr<int>(alive_), this] {
        if (alive.expired()) return;
        writeScheduled_ = false;
        startWrite(/*onThisThread=*/false);
      },
      /*highPriority=*/true);
}

// The changes that wait cannot be written (the file is refused since a reload): each is taken
// back and answers the refusal.
void PreferenceStore::failWaitingChanges(std::exception_ptr error) {
  std::vector<Change> failed = std::move(waiting_);
  waiting_.clear();
  Completer<PreferenceWriteOutcome> answer = std::move(*waitingAnswer_);
  waitingAnswer_.reset();
  answer.complete(PreferenceWriteOutcome{false, error});
  std::set<std::string> told;
  for (const Change& change : failed) {
    if (told.insert(change.key).second) changes_.emit(change.key);
  }
}

void PreferenceStore::startWrite(bool onThisThread) {
  if (write_ || read_ || waiting_.empty()) return;
  // After a reload nothing may be held but the changes: the file is read first, so that the
  // write keeps what it holds.
  try {
    load();
  } catch (...) {
    failWaitingChanges(std::current_exception());
    return;
  }
  writing_ = std::move(waiting_);
  waiting_.clear();
  Completer<PreferenceWriteOutcome> answer = std::move(*waitingAnswer_);
  waitingAnswer_.reset();
  // The worker gets its own list of the held values; the values themselves are shared and
  // never changed (a change replaces an entry).
  write_ = std::make_shared<FileWrite>(file_, flush_, held_, std::move(answer));
  std::shared_ptr<FileWrite> write = write_;
  if (onThisThread) {
    write->run();
    finishWrite(write, /*tell=*/true);
    return;
  }
  detail::runInWorkerThread([write] { write->run(); },
                            [alive = std::weak_ptr<int>(alive_), this, write] {
                              if (alive.expired()) return;
                              finishWrite(write, /*tell=*/true);
                              startRead();
                              startWrite(/*onThisThread=*/false);
                            });
}

void PreferenceStore::finishWrite(const std::shared_ptr<FileWrite>& write, bool tell) {
  if (write_ != write) return;  // finished already, by flush()
  write_.reset();
  std::vector<Change> finished = std::move(writing_);
  writing_.clear();
  if (write->written()) {
    written_ = std::move(write->values());
    write->answer().complete(PreferenceWriteOutcome{true, nullptr});
    return;
  }
  // Refused: what is held goes back to what the file holds, with the later changes over it,
  // so that what is held always matches what is or will be stored.
  Entries before = held_;
  rebuildHeld();
  write->answer().complete(PreferenceWriteOutcome{false, write->error()});
  if (!tell) return;
  std::set<std::string> told;
  for (const Change& change : finished) {
    if (!told.insert(change.key).second) continue;
    auto was = before.find(change.key);
    auto now = held_.find(change.key);
    const Entry* wasValue = was == before.end() ? nullptr : was->second.get();
    const Entry* nowValue = now == held_.end() ? nullptr : now->second.get();
    if (wasValue != nowValue) changes_.emit(change.key);
  }
}

void PreferenceStore::writeEverything(bool tell) {
  finishReadUnderWay(tell);
  if (std::shared_ptr<FileWrite> write = write_) {
    write->waitUntilFinished();
    finishWrite(write, tell);
  }
  // A read asked for behind that write is made here, so that its answer comes and the
  // changes after it are written over what it read.
  if (nextRead_) {
    read_ = std::move(nextRead_);
    nextRead_.reset();
    read_->run();
    finishRead(read_, tell);
  }
  startWrite(/*onThisThread=*/true);
}

std::optional<bool> PreferenceStore::getBool(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::int64_t> PreferenceStore::getInt(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<double> PreferenceStore::getDouble(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<std::string> PreferenceStore::getString(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> PreferenceStore::getStringList(std::string_view key) {
  const Json* value = find(key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> items;
  for (const Json& item : *value) {
    if (!item.is_string()) return std::nullopt;
    items.push_back(item.get<std::string>());
  }
  return items;
}

bool PreferenceStore::contains(std::string_view key) { return find(key) != nullptr; }

PreferenceWrite PreferenceStore::setBool(std::string_view key, bool value) { return set(key, value); }
PreferenceWrite PreferenceStore::setInt(std::string_view key, std::int64_t value) { return set(key, value); }
PreferenceWrite PreferenceStore::setDouble(std::string_view key, double value) {
  // JSON has no place for NaN or infinity; storing one would write null.
  if (!std::isfinite(value)) throw ArgumentError("A preference number must be finite.");
  return set(key, value);
}
PreferenceWrite PreferenceStore::setString(std::string_view key, std::string value) {
  return set(key, Json(std::move(value)));
}
PreferenceWrite PreferenceStore::setStringList(std::string_view key, const std::vector<std::string>& value) {
  return set(key, value);
}

PreferenceWrite PreferenceStore::remove(std::string_view key) {
  requireKey(key);
  load();
  auto found = held_.find(key);
  if (found == held_.end()) return PreferenceWrite::answered(true);
  held_.erase(found);
  return hold(key, nullptr);
}

std::vector<std::string> PreferenceStore::keys() {
  load();
  std::vector<std::string> result;
  result.reserve(held_.size());
  for (const auto& [key, entry] : held_) result.push_back(key);
  return result;
}

}  // namespace diro::platform
