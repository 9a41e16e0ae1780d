#pragma once

// The local time zone that day counts are kept in: local midnights, local dates and the local
// date-time text of stored records. Tests fix a zone; the application uses the system's.

#include <diro/platform/iso_time.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GTimeZone GTimeZone;

namespace diro::platform {

// A calendar date on the local clock; weekday 1 is Monday, 7 Sunday.
struct LocalDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int weekday = 0;
};

class DiroLocalTimeZone {
 public:
  // The system's local zone.
  DiroLocalTimeZone();
  // A zone by identifier ("Europe/Berlin") or fixed offset ("+05:30"); ArgumentError when
  // unknown.
  explicit DiroLocalTimeZone(const std::string& identifier);

  // Local midnight of the day `instant` falls on, and of the day after it.
  UtcTime midnightOf(UtcTime instant) const;
  UtcTime nextMidnightAfter(UtcTime instant) const;
  // The local date `instant` falls on.
  LocalDate dateOf(UtcTime instant) const;
  // The local midnight that begins a date; nothing when there is no such date (2024-02-30).
  std::optional<UtcTime> midnightOfDate(int year, int month, int day) const;
  // "2025-03-01T09:15:02.125", with three more digits when the microseconds are not zero.
  std::string format(UtcTime instant) const;
  // ISO-8601 date-times; a text without a zone designator is local time. Nothing when the
  // text does not parse.
  std::optional<UtcTime> parse(std::string_view text) const;

 private:
  std::shared_ptr<GTimeZone> zone_;
};

}  // namespace diro::platform
