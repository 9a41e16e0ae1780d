#pragma once

// A moment with the zone it is read in: local (the device's zone, as the pickers give dates)
// or UTC. Calendar fields, ISO text and equality all follow that kind: a local time is written
// without an offset and read back as local time; two values are equal only when both the
// instant and the kind match.

#include <diro/platform/iso_time.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace diro::vuruza {

struct CalendarFields {
  int year = 0;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
};

class VuruzaDateTime {
 public:
  static VuruzaDateTime utc(platform::UtcTime instant) { return VuruzaDateTime(instant, true); }
  static VuruzaDateTime local(platform::UtcTime instant) { return VuruzaDateTime(instant, false); }
  // The local moment that shows these fields (as mktime resolves them).
  static VuruzaDateTime localAt(int year, int month, int day, int hour = 0, int minute = 0);
  // ISO-8601 text: with "Z" or an offset a UTC value, without one a local value.
  // FormatError for anything else.
  static VuruzaDateTime parseIso(std::string_view text);

  platform::UtcTime instant() const { return instant_; }
  bool isUtc() const { return utc_; }
  // The calendar fields in this value's own zone.
  CalendarFields fields() const;
  VuruzaDateTime plusMinutes(std::int64_t minutes) const;
  // Milliseconds (microseconds when not zero); "Z" for UTC, no offset for local.
  std::string toIso() const;

  bool operator==(const VuruzaDateTime&) const = default;

 private:
  VuruzaDateTime(platform::UtcTime instant, bool utc) : instant_(instant), utc_(utc) {}
  platform::UtcTime instant_;
  bool utc_;
};

}  // namespace diro::vuruza
