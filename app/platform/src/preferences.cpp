#include <diro/platform/preferences.h>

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

PreferenceStore::PreferenceStore(std::filesystem::path file, PrivateFileFlush flush, std::size_t onTheSpotBelow)
    : file_(std::move(file)), flush_(std::move(flush)), onTheSpotBelow_(onTheSpotBelow) {}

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
  loaded_ = false;
  written_.clear();
  held_.clear();
  changes_.emit(std::string());
}

void PreferenceStore::flush() { writeEverything(/*tell=*/true); }

void PreferenceStore::load() {
  if (loaded_) return;
  // A refused file throws before the store counts as loaded, so a later write can never
  // replace settings that were not read.
  std::optional<std::string> text = readPrivateFile(file_, kPreferenceFileLimit);
  loaded_ = true;
  written_.clear();
  if (text) {
    Json parsed = parseJsonOrDiscarded(*text);
    if (parsed.is_object()) {
      for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        written_.emplace(it.key(), std::make_shared<const Entry>(std::move(it.value())));
      }
    } else {
      std::filesystem::path aside = file_;
      aside += ".corrupt";
      std::error_code ignored;
      std::filesystem::rename(file_, aside, ignored);
      g_warning("The preference file %s was not a JSON object; it was moved to %s.", file_.c_str(),
                aside.c_str());
    }
  }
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
  if (writesOnTheSpot(key, entry.get())) return writeOnTheSpot(key, std::move(entry));
  held_.insert_or_assign(std::string(key), entry);
  return hold(key, std::move(entry));
}

namespace {

// About what `entry` takes in the file: its kept text, or for a text the text itself (its
// escapes are few), or what a small value dumps to.
std::size_t fileSizeOf(const std::string& key, const PreferenceStore::Entry& entry) {
  if (entry.fileText) return entry.fileText->size();
  if (entry.value.is_string()) return key.size() + entry.value.get_ref<const std::string&>().size() + 8;
  return key.size() + entry.value.dump().size() + 8;
}

}  // namespace

// A change is written at once, on this thread, only while no write is under way or waiting
// (so that the file never loses a change made before it) and while the file stays small: its
// write then costs about what a frame does, and the caller sees the answer right away.
bool PreferenceStore::writesOnTheSpot(std::string_view key, const Entry* changed) const {
  if (write_ || writeScheduled_ || !waiting_.empty()) return false;
  std::size_t size = changed ? fileSizeOf(std::string(key), *changed) : 0;
  for (const auto& [name, entry] : held_) {
    if (name == key) continue;
    size += fileSizeOf(name, *entry);
    if (size >= onTheSpotBelow_) return false;
  }
  return size < onTheSpotBelow_;
}

PreferenceWrite PreferenceStore::writeOnTheSpot(std::string_view key, std::shared_ptr<const Entry> changed) {
  Entries next = held_;
  if (changed) {
    next.insert_or_assign(std::string(key), std::move(changed));
  } else {
    next.erase(std::string(key));
  }
  FileWrite write(file_, flush_, next, Completer<PreferenceWriteOutcome>());
  write.run();
  // A file the store refuses to replace, or a value it cannot hold: the caller hears it now,
  // and what is held stays as it was.
  if (write.error()) std::rethrow_exception(write.error());
  if (!write.written()) return PreferenceWrite::answered(false);
  held_ = next;
  written_ = std::move(next);
  changes_.emit(std::string(key));
  return PreferenceWrite::answered(true);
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
// made while a write is under way wait for its end.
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

void PreferenceStore::startWrite(bool onThisThread) {
  if (write_ || waiting_.empty()) return;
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
  if (std::shared_ptr<FileWrite> write = write_) {
    write->waitUntilFinished();
    finishWrite(write, tell);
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
  if (writesOnTheSpot(key, nullptr)) return writeOnTheSpot(key, nullptr);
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
