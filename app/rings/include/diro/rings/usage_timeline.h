#pragma once

// The active intervals of one account. Every counted input keeps the account "active" until
// 15 seconds after it; time inside such windows is active time. The timeline keeps 48 hours
// and is saved per account as a JSON array of {"start", "end"} local date-times, each entry
// within one local calendar day.

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/platform/local_time_zone.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace diro::rings {

struct DiroUsageInterval {
  platform::UtcTime start;
  platform::UtcTime end;

  // {"start": text, "end": text} in the zone's local date-time form.
  platform::OrderedJson toJson(const platform::DiroLocalTimeZone& zone) const;
  bool operator==(const DiroUsageInterval&) const = default;
};

class DiroUsageTimeline {
 public:
  static constexpr std::chrono::seconds kWindow{15};
  static constexpr std::chrono::hours kKept{48};
  static constexpr std::chrono::hours kLongestRestored{24};
  static constexpr std::size_t kMaxRestoredEntries = 10000;

  explicit DiroUsageTimeline(platform::Clock& clock = platform::systemClock(),
                             platform::DiroLocalTimeZone zone = platform::DiroLocalTimeZone());

  // One counted input: opens a stretch when none is open and extends the window.
  void click();
  // Closes an expired window and forgets intervals that ended more than 48 hours ago.
  void tick();
  // Ends the active stretch now.
  void stop();

  bool isActive() const;
  // Merged and sorted, the open stretch included (up to now).
  std::vector<DiroUsageInterval> intervals() const;
  // Active milliseconds since local midnight today.
  std::int64_t todayMilliseconds() const;

  // Writes the intervals, cut at local midnights, to `file` (through "<file>.tmp", mode 600
  // in a 700 directory).
  platform::Task<void> save(std::filesystem::path file) const;
  // Puts the file's valid intervals in front; a missing, unreadable or malformed file adds
  // nothing and reports nothing.
  platform::Task<void> restore(std::filesystem::path file);

  const platform::DiroLocalTimeZone& zone() const { return zone_; }

 private:
  platform::UtcTime now() const;
  void close(platform::UtcTime at);

  platform::Clock* clock_;
  platform::DiroLocalTimeZone zone_;
  std::vector<DiroUsageInterval> closed_;
  std::optional<platform::UtcTime> openStart_;
  std::optional<platform::UtcTime> activeUntil_;
};

}  // namespace diro::rings
