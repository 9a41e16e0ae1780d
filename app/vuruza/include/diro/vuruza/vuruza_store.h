#pragma once

// VuruzaStore keeps one user's Vuruza state on the device: preferences, saved experiences
// (VuruzaRecord: considered, committed, finished), the latest suggestions and the time of the
// last refresh, in $HOME/.local/share/diro/vuruza/<SHA-256 of the owner>.json. Every
// operation runs in a queue per file (shared by every store of that file in the process),
// refuses when the file changed since this store last read or wrote it, and replaces the file
// atomically. Committing also writes the steps into the device calendar, as one operation that
// succeeds or fails for both files.
//
//   auto store = VuruzaStore::onDevice(uid);
//   co_await store->load();
//   co_await store->commit(experience, VuruzaDateTime::localAt(2026, 10, 17, 9, 0));

#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/vuruza_calendar.h>
#include <diro/vuruza/vuruza_date_time.h>
#include <diro/vuruza/vuruza_records.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kVuruzaConsidered = "considered";
inline constexpr const char* kVuruzaCommitted = "committed";
inline constexpr const char* kVuruzaFinished = "finished";

class VuruzaRecord {
 public:
  // FormatError "Invalid Vuruza record state." unless the status is one of the three, a
  // committed or finished record has a date, and only a finished one has finishedAt.
  explicit VuruzaRecord(VuruzaExperience experience, std::string status = kVuruzaConsidered,
                        std::string notes = {}, std::optional<VuruzaDateTime> date = std::nullopt,
                        std::optional<VuruzaDateTime> finishedAt = std::nullopt);

  const VuruzaExperience& experience() const { return experience_; }
  const std::string& status() const { return status_; }
  const std::string& notes() const { return notes_; }
  const std::optional<VuruzaDateTime>& date() const { return date_; }
  const std::optional<VuruzaDateTime>& finishedAt() const { return finishedAt_; }

  // Keeps the experience and the date; an explicitly given none clears finishedAt.
  VuruzaRecord copyWith(std::string notes, std::optional<std::string> status = std::nullopt,
                        std::optional<std::optional<VuruzaDateTime>> finishedAt =
                            std::nullopt) const;

  platform::OrderedJson toJson() const;
  static VuruzaRecord fromJson(const platform::OrderedJson& object);

  bool operator==(const VuruzaRecord&) const = default;

 private:
  VuruzaExperience experience_;
  std::string status_;
  std::string notes_;
  std::optional<VuruzaDateTime> date_;
  std::optional<VuruzaDateTime> finishedAt_;
};

struct VuruzaStoreDependencies {
  // Finds chmod; the application's resolver when none. Must outlive the store.
  const platform::ToolResolver* tools = nullptr;
  // The time of refreshes and finishes; the system clock when none. Must outlive the store.
  platform::Clock* clock = nullptr;
};

class VuruzaStore : public std::enable_shared_from_this<VuruzaStore> {
 public:
  // The store of `owner` under HOME (which must be set and absolute: StateError "Vuruza
  // storage is unavailable." otherwise). Nothing is read or created yet.
  static std::shared_ptr<VuruzaStore> onDevice(const std::string& owner,
                                               VuruzaStoreDependencies dependencies = {});
  // An unloaded store; ArgumentError "A signed-in owner is required." for a blank owner.
  static std::shared_ptr<VuruzaStore> create(VuruzaCalendar calendar, std::filesystem::path file,
                                             std::string owner,
                                             VuruzaStoreDependencies dependencies = {});

  const std::string& owner() const { return owner_; }
  const std::filesystem::path& file() const { return file_; }
  const VuruzaCalendar& calendar() const { return calendar_; }
  const VuruzaPreferences& preferences() const { return preferences_; }
  const std::vector<VuruzaRecord>& records() const { return records_; }
  const std::vector<VuruzaExperience>& suggestions() const { return suggestions_; }
  const std::optional<platform::UtcTime>& refreshedAt() const { return refreshedAt_; }
  bool loaded() const { return loaded_; }

  // (Re)reads the file into the fields; a failed load changes nothing.
  platform::Task<void> load();
  // Saves the experience as considered unless a record holds its id already.
  platform::Task<void> consider(VuruzaExperience experience);
  // Commits the experience for `date` and writes its steps into the calendar.
  platform::Task<void> commit(VuruzaExperience experience, VuruzaDateTime date);
  // Marks the committed experience `id` finished (now, UTC) with the notes.
  platform::Task<void> finish(std::string id, std::string notes);
  // Replaces the notes of the saved experience `id`.
  platform::Task<void> saveNotes(std::string id, std::string notes);
  // New preferences drop the suggestions and the refresh time.
  platform::Task<void> savePreferences(VuruzaPreferences preferences);
  // Stores the suggestions (one per id: the first one's place, the last one's value) with
  // the current time, if `accept` still answers true when the write is about to happen.
  platform::Task<void> saveSuggestions(std::vector<VuruzaExperience> experiences,
                                       std::function<bool()> accept = {});
  // Refuses further operations ("Vuruza storage is closed.") and waits for the queued ones.
  platform::Task<void> close();

  // Public for make_shared only; use onDevice() or create().
  struct Private {
    explicit Private() = default;
  };
  VuruzaStore(Private, VuruzaCalendar calendar, std::filesystem::path file, std::string owner,
              VuruzaStoreDependencies dependencies);

 private:
  struct Change;
  template <class Action>
  platform::Task<void> serial(Action action);
  void verify() const;
  platform::Task<void> persist(Change change);
  platform::Clock& clock() const;

  std::string owner_;
  std::filesystem::path file_;
  VuruzaCalendar calendar_;
  VuruzaStoreDependencies dependencies_;
  VuruzaPreferences preferences_;
  std::vector<VuruzaRecord> records_;
  std::vector<VuruzaExperience> suggestions_;
  std::optional<platform::UtcTime> refreshedAt_;
  // The exact text last read or written; none when there was no file.
  std::optional<std::string> storedText_;
  bool loaded_ = false;
  bool closed_ = false;
};

}  // namespace diro::vuruza
