#pragma once

// The meditation time kept on this device, day by day: each measured stretch of practice is
// split at local midnights so that every day receives the time that fell on it, and four
// totals are answered (today, this week from Monday, this month, all time). One JSON object in
// the preference store under "diro_meditation_time_v1"; nothing leaves the device.

#include <diro/platform/change_notifier.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/preferences.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::church {

class DiroMeditationLog : public platform::ChangeNotifier {
 public:
  static constexpr const char* kPreferenceKey = "diro_meditation_time_v1";
  static constexpr const char* kUnreadableText = "Meditation history could not be opened.";
  static constexpr const char* kUnsavedText = "Meditation time could not be saved.";

  // Reads the stored text (nothing when absent); may throw.
  using ReadOperation = std::function<platform::Task<std::optional<std::string>>()>;
  // Stores the text; throws when it was not stored.
  using WriteOperation = std::function<platform::Task<void>(std::string)>;
  using Totals = std::vector<std::pair<std::string, std::chrono::milliseconds>>;

  DiroMeditationLog(ReadOperation read, WriteOperation write,
                    platform::DiroLocalTimeZone zone = platform::DiroLocalTimeZone());

  // The application's log over the shared preference store and the system's zone.
  static DiroMeditationLog& shared();
  // The read and write operations over `store`: the stored text, and a write that fails with
  // StateError "Unable to save meditation time." when the store did not keep it.
  static ReadOperation readPreferences(platform::PreferenceStore& store);
  static WriteOperation writePreferences(platform::PreferenceStore& store);

  // The one load of this log: started by the first call, shared by every later one. Never
  // fails; a failure shows as the error text.
  platform::Task<void> load();
  // Adds `duration` from `start` on, split at local midnights, and saves. Records run one
  // after another in call order, each after the load. Never fails.
  platform::Task<void> record(platform::UtcTime start, std::chrono::microseconds duration);
  // "Today", "This week", "This month" and "All time" at `now`, in that order.
  Totals totals(platform::UtcTime now) const;
  const std::optional<std::string>& errorText() const { return errorText_; }

  // The day key of the local date `instant` falls on ("2024-03-05").
  std::string dayKey(platform::UtcTime instant) const;

 private:
  platform::Task<bool> runLoad();
  platform::Task<void> applyRecord(platform::UtcTime start, std::chrono::microseconds duration);
  void add(const std::string& day, std::int64_t milliseconds);
  std::optional<platform::UtcTime> midnightOfKey(const std::string& key) const;

  ReadOperation read_;
  WriteOperation write_;
  platform::DiroLocalTimeZone zone_;
  std::vector<std::pair<std::string, std::int64_t>> days_;  // in the order they were added
  platform::SharedPending<bool> loading_;
  bool loaded_ = false;
  platform::SerialQueue writeChain_;
  std::optional<std::string> errorText_;
};

}  // namespace diro::church
