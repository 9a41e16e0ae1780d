#pragma once

// Where the rewards clock draws today's use: each active interval, cut to today, split into
// its morning part (a wedge inside the dial, midnight to noon) and its afternoon part (a band
// outside it, noon to midnight), as fractions of a turn clockwise from 12 o'clock; and where
// the hands point. Pure: the clock's painter only draws what these give.

#include <diro/platform/iso_time.h>
#include <diro/platform/local_time_zone.h>
#include <diro/rings/usage_timeline.h>

#include <cstdint>
#include <vector>

namespace diro::rings {

// The local day `now` falls on: its midnight, its noon and the next midnight.
struct DiroRewardsDayBounds {
  platform::UtcTime midnight;
  platform::UtcTime noon;
  platform::UtcTime nextMidnight;

  static DiroRewardsDayBounds of(platform::UtcTime now, const platform::DiroLocalTimeZone& zone);
};

enum class DiroRewardsClockHalf { morning, afternoon };

struct DiroRewardsClockSlice {
  DiroRewardsClockHalf half;
  platform::UtcTime from;
  platform::UtcTime to;
  double start = 0;  // fraction of a turn from 12 o'clock where the slice begins
  double sweep = 0;  // fraction of a turn it covers
  bool operator==(const DiroRewardsClockSlice&) const = default;
};

// The parts of `intervals` within the day, in interval order (morning before afternoon).
std::vector<DiroRewardsClockSlice> diroRewardsClockSlices(const std::vector<DiroUsageInterval>& intervals,
                                                          const DiroRewardsDayBounds& day);

// The hands as fractions of a turn: the hour hand's, the minute hand's and the seconds
// marker's (the second within the minute, milliseconds included).
struct DiroRewardsClockHands {
  double hour = 0;
  double minute = 0;
  double second = 0;
};
DiroRewardsClockHands diroRewardsClockHands(platform::UtcTime now, const platform::DiroLocalTimeZone& zone);

// A fraction of a turn clockwise from 12 o'clock as a cairo angle in radians.
double diroRewardsClockAngle(double fraction);

// The share of a turn the package progress covers: the active time clamped to the goal, over
// the goal; nothing without a goal.
double diroRewardsPackageSweep(std::int64_t activeMilliseconds, std::int64_t goalMilliseconds);

}  // namespace diro::rings
