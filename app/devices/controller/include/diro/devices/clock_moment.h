#pragma once

// DiroClockMoment: one local date and time as the sleep clock shows it: the hour orb that is
// lit, the minute hand's angle and whether the face glows (the first ten seconds after
// midnight and after noon).

#include <chrono>

namespace diro::devices {

using DiroLocalTime = std::chrono::local_time<std::chrono::milliseconds>;

// The local date and time of `time` in the process's time zone (TZ).
DiroLocalTime diroLocalTimeOf(std::chrono::system_clock::time_point time);

struct DiroClockMoment {
  DiroLocalTime time;
  // The hour of the day modulo 12; 0 is the twelve o'clock orb.
  int hourSlot = 0;
  // (minute + second / 60 + millisecond / 60,000) / 60 turns, in radians: 0 points up and the
  // angle grows clockwise.
  double minuteAngle = 0;
  // The hour slot is 0, the minute 0 and the second at most 9.
  bool twelveGlow = false;

  static DiroClockMoment from(DiroLocalTime time);

  int hour() const;
  int minute() const;
  int second() const;
};

}  // namespace diro::devices
