/*
 * Turns usage intervals and the current time into positions on a twelve-hour dial.
 * DiroRewardsDayBounds::of fixes midnight, noon and the next midnight in the local zone, and
 * diroRewardsClockSlices clips intervals to that day and cuts them at noon. Hands, slices and the
 * package sweep are expressed as fractions of a turn, which diroRewardsClockAngle converts to
 * radians.
 */
#include <diro/rings/rewards_clock_geometry.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace diro::rings {
namespace {

using platform::UtcTime;

constexpr double kHalfDayMicroseconds = 12.0 * 3600 * 1e6;

double halfDayFraction(UtcTime from, UtcTime to) {
  return static_cast<double>((to - from).count()) / kHalfDayMicroseconds;
}

void addPart(std::vector<DiroRewardsClockSlice>& slices, DiroRewardsClockHalf half, UtcTime from, UtcTime to,
             UtcTime halfStart, UtcTime halfEnd) {
  const UtcTime a = std::max(from, halfStart);
  const UtcTime b = std::min(to, halfEnd);
  // An interval wholly on one side of noon has no part in the other half, so it yields a single
  // slice.
  if (b <= a) return;
  slices.push_back({half, a, b, halfDayFraction(halfStart, a), halfDayFraction(a, b)});
}

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The wall-clock time of `now` in the zone, read from its local date-time text
// ("2025-03-01T09:15:02.125"), so a day with a clock change shows the time people read.
TimeOfDay timeOfDay(UtcTime now, const platform::DiroLocalTimeZone& zone) {
  TimeOfDay time;
  const std::string text = zone.format(now);
  const std::size_t at = text.find('T');
  if (at == std::string::npos) return time;
  // The text "09:15:02.125" fills in 9, 15, 2 and 125; fields that are not matched keep their
  // zero.
  std::sscanf(text.c_str() + at + 1, "%d:%d:%d.%3d", &time.hour, &time.minute, &time.second, &time.millisecond);
  return time;
}

}  // namespace

DiroRewardsDayBounds DiroRewardsDayBounds::of(UtcTime now, const platform::DiroLocalTimeZone& zone) {
  DiroRewardsDayBounds day;
  day.midnight = zone.midnightOf(now);
  day.nextMidnight = zone.nextMidnightAfter(now);
  const platform::LocalDate date = zone.dateOf(now);
  char noon[32];
  // Noon is parsed as local time because it is not always twelve hours after midnight: if clocks
  // go forward an hour in the morning, only eleven have passed. The fixed twelve hours serve only
  // when parsing fails.
  std::snprintf(noon, sizeof noon, "%04d-%02d-%02dT12:00:00", date.year, date.month, date.day);
  day.noon = zone.parse(noon).value_or(day.midnight + std::chrono::hours(12));
  return day;
}

std::vector<DiroRewardsClockSlice> diroRewardsClockSlices(const std::vector<DiroUsageInterval>& intervals,
                                                          const DiroRewardsDayBounds& day) {
  std::vector<DiroRewardsClockSlice> slices;
  for (const DiroUsageInterval& interval : intervals) {
    const UtcTime from = std::max(interval.start, day.midnight);
    const UtcTime to = std::min(interval.end, day.nextMidnight);
    if (to <= from) continue;
    // On an ordinary day, 11:00 to 13:00 becomes a morning slice starting at 11/12 and an
    // afternoon slice starting at 0, each sweeping 1/12.
    addPart(slices, DiroRewardsClockHalf::morning, from, to, day.midnight, day.noon);
    addPart(slices, DiroRewardsClockHalf::afternoon, from, to, day.noon, day.nextMidnight);
  }
  return slices;
}

DiroRewardsClockHands diroRewardsClockHands(UtcTime now, const platform::DiroLocalTimeZone& zone) {
  const TimeOfDay time = timeOfDay(now, zone);
  DiroRewardsClockHands hands;
  // At 15:30 this is (3 + 0.5) / 12, about 0.29, so the hour hand moves smoothly between hours.
  hands.hour = ((time.hour % 12) + time.minute / 60.0) / 12.0;
  hands.minute = (time.minute + time.second / 60.0) / 60.0;
  hands.second = (time.second + time.millisecond / 1000.0) / 60.0;
  return hands;
}

double diroRewardsClockAngle(double fraction) { return fraction * 2 * std::numbers::pi - std::numbers::pi / 2; }

double diroRewardsPackageSweep(std::int64_t activeMilliseconds, std::int64_t goalMilliseconds) {
  // Guards the division and also the clamp, whose upper bound must not be below 0. Activity beyond
  // the goal stays at a full turn: 45 minutes of 30 gives 1.
  if (goalMilliseconds <= 0) return 0;
  return static_cast<double>(std::clamp<std::int64_t>(activeMilliseconds, 0, goalMilliseconds)) /
         static_cast<double>(goalMilliseconds);
}

}  // namespace diro::rings
