/*
 * Holds one owner's preferences, records, suggestions and refresh time in memory and mirrors them
 * in a single JSON file. Loads and changes run one at a time in a queue keyed by that file. A
 * change builds its new state from copies, checks that the file still holds the text last read or
 * written, writes the whole document, and only then updates memory. Loading must succeed before
 * any change can be saved. Closing turns new operations away but lets those already queued finish.
 */
#include <diro/vuruza/vuruza_store.h>

#include "file_chain_key.h"
#include "vuruza_json.h"
#include "vuruza_text.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/keyed_serial_queue.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace diro::vuruza {
namespace {

using platform::OrderedJson;
using platform::Task;

const char* const kStorageChanged = "Vuruza storage changed. Reopen it before saving.";
const char* const kUnsupported = "Vuruza storage belongs to another owner or is unsupported.";
const char* const kInvalidState = "Invalid Vuruza record state.";

// The co_return makes this a coroutine, so callers of serial() meet the refusal when they await
// the task, just like any other failure.
Task<void> refuse(std::string message) {
  throw StateError(message);
  co_return;
}

// An absent member and an explicit null both mean no date, whereas a value of another type makes
// the record invalid.
std::optional<VuruzaDateTime> dateMember(const OrderedJson& object, const char* key) {
  const OrderedJson* value = detail::member(object, key);
  if (detail::absentOrNull(value)) return std::nullopt;
  if (!value->is_string()) throw FormatError(kInvalidState);
  return VuruzaDateTime::parseIso(value->get_ref<const std::string&>());
}

OrderedJson dateJson(const std::optional<VuruzaDateTime>& date) {
  return date ? OrderedJson(date->toIso()) : OrderedJson(nullptr);
}

// The returned reference points into the given object, which must outlive its use.
const OrderedJson& requiredArray(const OrderedJson& object, const char* key) {
  const OrderedJson* value = detail::member(object, key);
  if (value == nullptr || !value->is_array()) throw FormatError(kUnsupported);
  return *value;
}

// Later lookups by id stop at the first match, so a second item with the same id could never be
// reached.
template <class Items, class IdOf>
void requireUniqueIds(const Items& items, IdOf idOf) {
  std::set<std::string> seen;
  for (const auto& item : items) {
    if (!seen.insert(idOf(item)).second) throw FormatError("Duplicate Vuruza identifiers.");
  }
}

}  // namespace

// ---- Record ----

VuruzaRecord::VuruzaRecord(VuruzaExperience experience, std::string status, std::string notes,
                           std::optional<VuruzaDateTime> date,
                           std::optional<VuruzaDateTime> finishedAt)
    : experience_(std::move(experience)),
      status_(std::move(status)),
      notes_(std::move(notes)),
      date_(std::move(date)),
      finishedAt_(std::move(finishedAt)) {
  // A considered record may have a date but no finish time, a committed one needs a date and no
  // finish time, and a finished one needs both. Reading from JSON and copyWith() also pass through
  // here, so no record exists in another combination.
  const bool considered = status_ == kVuruzaConsidered;
  const bool committed = status_ == kVuruzaCommitted;
  const bool finished = status_ == kVuruzaFinished;
  const bool valid = (considered || committed || finished) && (considered || date_) &&
                     (finished ? finishedAt_.has_value() : !finishedAt_.has_value());
  if (!valid) throw FormatError(kInvalidState);
}

// Notes are always replaced, while an omitted status or finish time keeps its value. The nested
// optional separates two cases: an empty outer one keeps the finish time, an engaged outer one
// holding nothing clears it.
VuruzaRecord VuruzaRecord::copyWith(std::string notes, std::optional<std::string> status,
                                    std::optional<std::optional<VuruzaDateTime>> finishedAt) const {
  return VuruzaRecord(experience_, status ? std::move(*status) : status_, std::move(notes), date_,
                      finishedAt ? *finishedAt : finishedAt_);
}

OrderedJson VuruzaRecord::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["experience"] = experience_.toJson();
  object["status"] = status_;
  object["date"] = dateJson(date_);
  object["notes"] = notes_;
  object["finishedAt"] = dateJson(finishedAt_);
  return object;
}

VuruzaRecord VuruzaRecord::fromJson(const OrderedJson& object) {
  if (!object.is_object()) throw FormatError(kInvalidState);
  const OrderedJson* experience = detail::member(object, "experience");
  if (experience == nullptr || !experience->is_object()) {
    throw FormatError("Invalid Vuruza experience.");
  }
  VuruzaExperience read = VuruzaExperience::fromJson(*experience);
  std::string status = detail::text(object, "status");
  std::string notes = detail::text(object, "notes", true);
  // The constructor judges the status and dates together, so a stored record that is finished but
  // lacks finishedAt fails here.
  return VuruzaRecord(std::move(read), std::move(status), std::move(notes),
                      dateMember(object, "date"), dateMember(object, "finishedAt"));
}

// ---- Store ----

struct VuruzaStore::Change {
  // Asked once the change has its turn in the queue; false drops the change without touching file
  // or memory. An empty function means no condition.
  std::function<bool()> accept;
  // Members left unset keep what the store currently holds.
  std::optional<VuruzaPreferences> preferences;
  std::optional<std::vector<VuruzaRecord>> records;
  // An explicit none clears the refresh time; refreshedNow takes the time of the write.
  std::optional<std::optional<platform::UtcTime>> refreshedAt;
  bool refreshedNow = false;
  std::optional<std::vector<VuruzaExperience>> suggestions;
};

std::shared_ptr<VuruzaStore> VuruzaStore::onDevice(const std::string& owner,
                                                   VuruzaStoreDependencies dependencies) {
  const char* home = std::getenv("HOME");
  // A missing or relative HOME is refused, since the paths below would otherwise depend on the
  // working directory.
  if (home == nullptr || home[0] != '/') throw StateError("Vuruza storage is unavailable.");
  const std::string root(home);
  std::filesystem::path file =
      root + "/.local/share/diro/vuruza/" + platform::sha256Hex(owner) + ".json";
  VuruzaCalendar calendar(root + "/.local/share/diro/calendar.json", dependencies.tools);
  return create(std::move(calendar), std::move(file), owner, dependencies);
}

std::shared_ptr<VuruzaStore> VuruzaStore::create(VuruzaCalendar calendar,
                                                 std::filesystem::path file, std::string owner,
                                                 VuruzaStoreDependencies dependencies) {
  return std::make_shared<VuruzaStore>(Private(), std::move(calendar), std::move(file),
                                       std::move(owner), dependencies);
}

VuruzaStore::VuruzaStore(Private, VuruzaCalendar calendar, std::filesystem::path file,
                         std::string owner, VuruzaStoreDependencies dependencies)
    : owner_(std::move(owner)),
      file_(std::move(file)),
      calendar_(std::move(calendar)),
      dependencies_(dependencies) {
  if (detail::isBlank(owner_)) throw ArgumentError("A signed-in owner is required.");
}

platform::Clock& VuruzaStore::clock() const {
  return dependencies_.clock != nullptr ? *dependencies_.clock : platform::systemClock();
}

// The queue is shared across the process and keyed by file, so two stores on the same file also
// take turns. closed_ is tested at the call and not when the action runs, so work queued before
// close() still completes. Captures live in the action object, not in the coroutine frame, so that
// object must outlive the running task.
template <class Action>
Task<void> VuruzaStore::serial(Action action) {
  if (closed_) return refuse("Vuruza storage is closed.");
  return platform::KeyedSerialQueues::shared().run(detail::fileChainKey(file_), std::move(action));
}

void VuruzaStore::verify() const {
  if (!loaded_) throw StateError("Open Vuruza storage before making changes.");
  // Compares the full text with what this store last read or wrote. A file that was missing at
  // load and is still missing also matches, as both sides are then empty optionals.
  if (vuruzaReadFile(file_) != storedText_) throw StateError(kStorageChanged);
}

// Must be called from an action already running in serial(), because it reads and replaces the
// fields across an await.
Task<void> VuruzaStore::persist(Change change) {
  verify();
  if (change.accept && !change.accept()) co_return;
  // The new state is assembled in locals, so a failed write leaves the fields as they were.
  VuruzaPreferences preferences = change.preferences ? *change.preferences : preferences_;
  std::vector<VuruzaRecord> records = change.records ? *change.records : records_;
  std::vector<VuruzaExperience> suggestions = change.suggestions ? *change.suggestions : suggestions_;
  std::optional<platform::UtcTime> refreshedAt = refreshedAt_;
  if (change.refreshedAt) refreshedAt = *change.refreshedAt;
  if (change.refreshedNow) {
    // Cuts the time down to whole microseconds: 12.3456789 seconds becomes 12.345678.
    refreshedAt = std::chrono::floor<std::chrono::microseconds>(clock().now());
  }

  OrderedJson object = OrderedJson::object();
  // load() accepts only this number, so the two must change together.
  object["version"] = 1;
  object["owner"] = owner_;
  object["preferences"] = preferences.toJson();
  object["records"] = OrderedJson::array();
  for (const VuruzaRecord& record : records) object["records"].push_back(record.toJson());
  object["suggestions"] = OrderedJson::array();
  for (const VuruzaExperience& experience : suggestions) {
    object["suggestions"].push_back(experience.toJson());
  }
  object["refreshedAt"] =
      refreshedAt ? OrderedJson(platform::formatIsoUtc(*refreshedAt)) : OrderedJson(nullptr);
  std::string text = detail::compact(object);

  // Gives the writer the same comparison that verify() made, so that a change to the file since
  // then can still stop the write. The lambda owns copies of the path and the expected text.
  Task<void> writing = vuruzaAtomicWrite(file_, text, dependencies_.tools,
                                         [file = file_, expected = storedText_] {
                                           if (vuruzaReadFile(file) != expected) {
                                             throw StateError(kStorageChanged);
                                           }
                                         });
  co_await std::move(writing);
  // Reached only after the write succeeded. storedText_ has to move along with the other fields,
  // or the next verify() would take this store's own write for a foreign change.
  preferences_ = std::move(preferences);
  if (change.records) records_ = std::move(records);
  if (change.suggestions) suggestions_ = std::move(suggestions);
  refreshedAt_ = refreshedAt;
  storedText_ = std::move(text);
}

Task<void> VuruzaStore::load() {
  return serial([self = shared_from_this()]() -> Task<void> {
    std::optional<std::string> text = vuruzaReadFile(self->file_);
    // Everything is parsed into locals first, so a malformed file throws without disturbing the
    // current state. With no file, the defaults stand and the store still counts as loaded.
    VuruzaPreferences preferences;
    std::vector<VuruzaRecord> records;
    std::vector<VuruzaExperience> suggestions;
    std::optional<platform::UtcTime> refreshedAt;
    if (text) {
      OrderedJson object = platform::parseOrderedJson(*text, "The Vuruza storage");
      const OrderedJson* version = detail::member(object, "version");
      const OrderedJson* owner = detail::member(object, "owner");
      // Types are tested before values, because get_ref on a non-string would raise the JSON
      // library's own error instead of this one.
      if (version == nullptr || !version->is_number() || *version != 1 || owner == nullptr ||
          !owner->is_string() || owner->get_ref<const std::string&>() != self->owner_) {
        throw FormatError(kUnsupported);
      }
      const OrderedJson* storedPreferences = detail::member(object, "preferences");
      if (storedPreferences == nullptr) throw FormatError(kUnsupported);
      preferences = VuruzaPreferences::fromJson(*storedPreferences);
      for (const OrderedJson& record : requiredArray(object, "records")) {
        records.push_back(VuruzaRecord::fromJson(record));
      }
      for (const OrderedJson& experience : requiredArray(object, "suggestions")) {
        suggestions.push_back(VuruzaExperience::fromJson(experience));
      }
      const OrderedJson* refreshed = detail::member(object, "refreshedAt");
      if (!detail::absentOrNull(refreshed)) {
        if (!refreshed->is_string()) throw FormatError(kUnsupported);
        refreshedAt = platform::parseIsoDateTime(refreshed->get_ref<const std::string&>());
      }
      requireUniqueIds(records, [](const VuruzaRecord& r) { return r.experience().id(); });
      requireUniqueIds(suggestions, [](const VuruzaExperience& e) { return e.id(); });
    }
    self->preferences_ = std::move(preferences);
    self->records_ = std::move(records);
    self->suggestions_ = std::move(suggestions);
    self->refreshedAt_ = refreshedAt;
    // The exact text is kept, not a new serialization, since verify() compares character by
    // character.
    self->storedText_ = std::move(text);
    self->loaded_ = true;
    co_return;
  });
}

Task<void> VuruzaStore::consider(VuruzaExperience experience) {
  return serial([self = shared_from_this(), experience = std::move(experience)]() -> Task<void> {
    // Needed here although persist() verifies too: the early return for a known id would otherwise
    // report success on an unloaded store or a changed file.
    self->verify();
    const bool saved = std::any_of(
        self->records_.begin(), self->records_.end(),
        [&](const VuruzaRecord& record) { return record.experience().id() == experience.id(); });
    // Considering a saved experience again changes nothing, so its status, notes and dates
    // survive.
    if (saved) co_return;
    std::vector<VuruzaRecord> records = self->records_;
    records.emplace_back(experience);
    Task<void> persisting = self->persist(Change{.records = std::move(records)});
    co_await std::move(persisting);
  });
}

Task<void> VuruzaStore::commit(VuruzaExperience experience, VuruzaDateTime date) {
  return serial([self = shared_from_this(), experience = std::move(experience),
                 date]() -> Task<void> {
    self->verify();
    std::vector<VuruzaRecord> records = self->records_;
    auto found = std::find_if(records.begin(), records.end(), [&](const VuruzaRecord& record) {
      return record.experience().id() == experience.id();
    });
    // A repeated commit with the same date succeeds without any work, which makes a retry
    // harmless. If the record is committed for 3 May, asking for 3 May returns and asking for 4
    // May throws; a finished record throws for either date.
    if (found != records.end() && found->status() != kVuruzaConsidered) {
      if (found->status() == kVuruzaCommitted && found->date() == date) co_return;
      throw StateError("This experience was already committed.");
    }
    // Notes written while the experience was only considered carry over, and a found record is
    // replaced at its position in the list.
    VuruzaRecord committed(experience, kVuruzaCommitted,
                           found != records.end() ? found->notes() : std::string(), date);
    if (found != records.end()) {
      *found = std::move(committed);
    } else {
      records.push_back(std::move(committed));
    }
    // The calendar receives the store's save as a callback, so it decides when the record is
    // written relative to its own entry. The callback calls persist() directly: going through
    // serial() would queue it behind the very action that waits for it.
    Task<void> adding = self->calendar_.add(experience, date, [self, records]() -> Task<void> {
      return self->persist(Change{.records = records});
    });
    co_await std::move(adding);
  });
}

Task<void> VuruzaStore::finish(std::string id, std::string notes) {
  return serial([self = shared_from_this(), id = std::move(id),
                 notes = std::move(notes)]() -> Task<void> {
    std::vector<VuruzaRecord> records = self->records_;
    auto found = std::find_if(records.begin(), records.end(), [&](const VuruzaRecord& record) {
      return record.experience().id() == id;
    });
    // Only a committed record can be finished, so finishing twice throws and the first finish time
    // stays.
    if (found == records.end() || found->status() != kVuruzaCommitted) {
      throw StateError("Commit an experience before finishing it.");
    }
    const auto now = std::chrono::floor<std::chrono::microseconds>(self->clock().now());
    *found = found->copyWith(notes, std::string(kVuruzaFinished), VuruzaDateTime::utc(now));
    // persist() verifies the file before writing, so the lookup above needs no check of its own.
    Task<void> persisting = self->persist(Change{.records = std::move(records)});
    co_await std::move(persisting);
  });
}

Task<void> VuruzaStore::saveNotes(std::string id, std::string notes) {
  return serial([self = shared_from_this(), id = std::move(id),
                 notes = std::move(notes)]() -> Task<void> {
    std::vector<VuruzaRecord> records = self->records_;
    auto found = std::find_if(records.begin(), records.end(), [&](const VuruzaRecord& record) {
      return record.experience().id() == id;
    });
    // Any saved record may get new notes, whatever its status; its dates and status stay as they
    // are.
    if (found == records.end()) throw ArgumentError("The experience was not saved.");
    *found = found->copyWith(notes);
    Task<void> persisting = self->persist(Change{.records = std::move(records)});
    co_await std::move(persisting);
  });
}

Task<void> VuruzaStore::savePreferences(VuruzaPreferences preferences) {
  return serial([self = shared_from_this(), preferences = std::move(preferences)]() -> Task<void> {
    // Suggestions found for the old preferences are dropped together with the refresh time. The
    // inner empty optional is wrapped in an engaged outer one, so it clears the time instead of
    // keeping it, and a session then sees a refresh as due.
    Task<void> persisting = self->persist(Change{.preferences = preferences,
                                                 .refreshedAt = std::optional<platform::UtcTime>(),
                                                 .suggestions = std::vector<VuruzaExperience>()});
    co_await std::move(persisting);
  });
}

Task<void> VuruzaStore::saveSuggestions(std::vector<VuruzaExperience> experiences,
                                        std::function<bool()> accept) {
  // One per id: the place of its first occurrence, the value of its last.
  std::vector<VuruzaExperience> unique;
  // Ids a, b, a end up as the second a followed by b. Without this step, the saved file would fail
  // the duplicate check in load().
  for (VuruzaExperience& experience : experiences) {
    auto found = std::find_if(unique.begin(), unique.end(), [&](const VuruzaExperience& kept) {
      return kept.id() == experience.id();
    });
    if (found != unique.end()) {
      *found = std::move(experience);
    } else {
      unique.push_back(std::move(experience));
    }
  }
  return serial([self = shared_from_this(), unique = std::move(unique),
                 accept = std::move(accept)]() -> Task<void> {
    // The condition is evaluated inside persist(), when the queue reaches this action, and not
    // when the save is requested. The refresh time is taken at that point too.
    Task<void> persisting =
        self->persist(Change{.accept = accept, .refreshedNow = true, .suggestions = unique});
    co_await std::move(persisting);
  });
}

Task<void> VuruzaStore::close() {
  // Set before waiting, so no further operation of this store can join the queue.
  closed_ = true;
  // Settles once every operation queued before it on this file has settled.
  return platform::KeyedSerialQueues::shared().idle(detail::fileChainKey(file_));
}

}  // namespace diro::vuruza
