/*
 * Keeps the milliseconds spent meditating on each local day, stores them as one JSON object in the
 * preferences, and sums them by today, week, month and all time. Recording waits for the stored
 * history, splits the session at local midnights, adds the parts to the days in memory and then
 * writes all the days again. The error text is also a gate: once the history has proved
 * unreadable, recording stops before it changes or writes anything. Listeners are told after a
 * load and after each write attempt, failed or not.
 */
#include <diro/church/meditation_log.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace diro::church {
namespace {

using platform::UtcTime;
using std::chrono::milliseconds;

std::string formatDay(int year, int month, int day) {
  char text[32];
  // Month and day are padded to two digits, so the fifth of March 2024 is "2024-03-05". This is
  // the one form that loading accepts.
  std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
  return text;
}

std::string formatDay(const std::chrono::year_month_day& date) {
  return formatDay(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                   static_cast<int>(unsigned(date.day())));
}

// "2024-03-05" as numbers; nothing unless the text is digits, "-", digits, "-", digits.
std::optional<std::chrono::year_month_day> readDay(const std::string& key) {
  int parts[3] = {0, 0, 0};
  int part = 0;
  std::size_t digits = 0;
  for (char c : key) {
    if (c == '-') {
      // A dash must follow at least one digit, and a third dash is refused, which also keeps the
      // index within the three parts.
      if (digits == 0 || ++part > 2) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      // Six digits at most keep the running product well inside an int, even when the key is
      // damaged.
      if (++digits > 6) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || digits == 0) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(parts[0]),
                                   std::chrono::month(static_cast<unsigned>(parts[1])),
                                   std::chrono::day(static_cast<unsigned>(parts[2]))};
  // Refuses numbers that name no real day, such as "2023-02-30".
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace

DiroMeditationLog::DiroMeditationLog(ReadOperation read, WriteOperation write,
                                     platform::DiroLocalTimeZone zone)
    : read_(std::move(read)), write_(std::move(write)), zone_(std::move(zone)) {}

DiroMeditationLog& DiroMeditationLog::shared() {
  // Created on the first call and never deleted, so it is still there for code that runs while the
  // program exits.
  static DiroMeditationLog* log =
      new DiroMeditationLog(readPreferences(platform::PreferenceStore::shared()),
                            writePreferences(platform::PreferenceStore::shared()));
  return *log;
}

DiroMeditationLog::ReadOperation DiroMeditationLog::readPreferences(
    platform::PreferenceStore& store) {
  // Holds the store by reference, so the store must outlive the log that uses this operation.
  return [&store]() -> platform::Task<std::optional<std::string>> {
    co_return store.getString(kPreferenceKey);
  };
}

DiroMeditationLog::WriteOperation DiroMeditationLog::writePreferences(
    platform::PreferenceStore& store) {
  return [&store](std::string text) -> platform::Task<void> {
    platform::PreferenceWrite writing = store.setString(kPreferenceKey, text);
    const bool written = co_await writing;
    // Turns a refused write into an exception, which applyRecord reports as unsaved time.
    if (!written) {
      throw StateError("Unable to save meditation time.");
    }
    co_return;
  };
}

platform::Task<void> DiroMeditationLog::load() {
  // Once loaded, this returns at once; callers that arrive earlier go through loading_.
  if (loaded_) co_return;
  co_await loading_.get([this] { return runLoad(); });
}

// Errors end here as the unreadable text rather than reaching the caller. The result is always
// true, and load ignores it.
platform::Task<bool> DiroMeditationLog::runLoad() {
  try {
    std::optional<std::string> stored = co_await read_();
    if (stored) {
      platform::OrderedJson decoded = platform::parseOrderedJson(*stored, "The meditation log");
      if (!decoded.is_object()) throw FormatError("Invalid meditation log");
      // Entries are gathered first and added only when all of them have passed, so one bad entry
      // does not leave half a history in the totals.
      std::vector<std::pair<std::string, std::int64_t>> collected;
      for (const auto& [key, value] : decoded.items()) {
        const std::optional<std::chrono::year_month_day> day = readDay(key);
        // Only the form the log writes itself: 2024-3-5 names a date but is not a key.
        const bool validDay = day && formatDay(*day) == key;
        // Unsigned values above the signed limit are refused before the signed read, which could
        // not represent them. Fractions, text and negative numbers are refused as well.
        if (!validDay || !value.is_number_integer() ||
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) ||
            value.get<std::int64_t>() < 0) {
          throw FormatError("Invalid meditation log");
        }
        collected.emplace_back(key, value.get<std::int64_t>());
      }
      for (const auto& [key, value] : collected) add(key, value);
    }
  } catch (...) {
    errorText_ = kUnreadableText;
  }
  // Set after a failure too, so a later load does not read again.
  loaded_ = true;
  notifyListeners();
  co_return true;
}

platform::Task<void> DiroMeditationLog::record(UtcTime start, std::chrono::microseconds duration) {
  return writeChain_.run([this, start, duration] { return applyRecord(start, duration); });
}

platform::Task<void> DiroMeditationLog::applyRecord(UtcTime start,
                                                   std::chrono::microseconds duration) {
  // The stored days must be in place first, because the write below replaces the whole stored
  // text.
  co_await load();
  // An unreadable history is never overwritten: what the user had may still be recovered.
  if (errorText_ == kUnreadableText) co_return;
  // Part of a millisecond is cut off: 1500 microseconds count as 1. With a zero or negative
  // duration the loop adds nothing, though the write still takes place.
  std::int64_t remaining = std::chrono::duration_cast<milliseconds>(duration).count();
  UtcTime t = start;
  while (remaining > 0) {
    const UtcTime next = zone_.nextMidnightAfter(t);
    // A session of 25 minutes from 23:50 gives 600000 to the first day and 900000 to the next. A
    // start less than a millisecond before midnight gives a part of 0, but t still moves on, so
    // the loop ends.
    const std::int64_t part =
        std::min(std::chrono::duration_cast<milliseconds>(next - t).count(), remaining);
    add(dayKey(t), part);
    t = next;
    remaining -= part;
  }
  try {
    platform::OrderedJson encoded = platform::OrderedJson::object();
    for (const auto& [day, total] : days_) encoded[day] = total;
    co_await write_(encoded.dump());
    errorText_.reset();
  } catch (...) {
    // The added time stays in memory, so the next record that is written successfully saves it as
    // well.
    errorText_ = kUnsavedText;
  }
  notifyListeners();
}

// Days keep the order in which they were first added, and the stored JSON follows that order.
void DiroMeditationLog::add(const std::string& day, std::int64_t milliseconds) {
  auto found = std::find_if(days_.begin(), days_.end(),
                            [&day](const auto& entry) { return entry.first == day; });
  if (found == days_.end()) {
    days_.emplace_back(day, milliseconds);
  } else {
    // Saturates rather than wrapping into a negative total the next load would refuse.
    const std::int64_t room = std::numeric_limits<std::int64_t>::max() - found->second;
    found->second += std::min(milliseconds, room);
  }
}

std::string DiroMeditationLog::dayKey(UtcTime instant) const {
  const platform::LocalDate date = zone_.dateOf(instant);
  return formatDay(date.year, date.month, date.day);
}

std::optional<UtcTime> DiroMeditationLog::midnightOfKey(const std::string& key) const {
  const std::optional<std::chrono::year_month_day> day = readDay(key);
  if (!day) return std::nullopt;
  return zone_.midnightOfDate(static_cast<int>(day->year()), static_cast<int>(unsigned(day->month())),
                              static_cast<int>(unsigned(day->day())));
}

DiroMeditationLog::Totals DiroMeditationLog::totals(UtcTime now) const {
  using namespace std::chrono;
  // Each stored day is placed by its own midnight in the log's zone, and a total counts in every
  // range whose start is not later than that midnight.
  const UtcTime today = zone_.midnightOf(now);
  const platform::LocalDate date = zone_.dateOf(now);
  const year_month_day todayDate{year(date.year), month(static_cast<unsigned>(date.month)),
                                 day(static_cast<unsigned>(date.day))};
  // Weekday 1 is Monday here. On Friday 2024-03-01 the weekday is 5, so four days back gives
  // 2024-02-26. Going through sys_days lets the step cross the end of a month.
  const year_month_day monday{sys_days(todayDate) - days(date.weekday - 1)};
  const UtcTime weekStart =
      zone_.midnightOfDate(int(monday.year()), int(unsigned(monday.month())),
                           int(unsigned(monday.day())))
          .value_or(today);
  const UtcTime monthStart = zone_.midnightOfDate(date.year, date.month, 1).value_or(today);
  // The bounds, the sums and the labels below share one order. A week can begin before its month,
  // so each range is tested on its own; the minimum time admits every day for the last one.
  const UtcTime bounds[4] = {today, weekStart, monthStart, UtcTime::min()};
  std::int64_t sums[4] = {0, 0, 0, 0};
  for (const auto& [key, total] : days_) {
    const std::optional<UtcTime> midnight = midnightOfKey(key);
    if (!midnight || *midnight > today) continue;  // a day ahead of a clock set back
    for (int i = 0; i < 4; ++i) {
      if (*midnight >= bounds[i]) sums[i] += total;
    }
  }
  return {{"Today", milliseconds(sums[0])},
          {"This week", milliseconds(sums[1])},
          {"This month", milliseconds(sums[2])},
          {"All time", milliseconds(sums[3])}};
}

}  // namespace diro::church
