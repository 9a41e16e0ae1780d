#pragma once

// The local time zone the usage timeline counts days in: local midnights and the local
// date-time text of the usage files. Tests fix a zone; the application uses the system's.

#include <diro/platform/iso_time.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GTimeZone GTimeZone;

namespace diro::rings {

class DiroLocalTimeZone {
 public:
  // The system's local zone.
  DiroLocalTimeZone();
  // A zone by identifier ("Europe/Berlin") or fixed offset ("+05:30"); ArgumentError when
  // unknown.
  explicit DiroLocalTimeZone(const std::string& identifier);

  // Local midnight of the day `instant` falls on, and of the day after it.
  platform::UtcTime midnightOf(platform::UtcTime instant) const;
  platform::UtcTime nextMidnightAfter(platform::UtcTime instant) const;
  // "2025-03-01T09:15:02.125", with three more digits when the microseconds are not zero.
  std::string format(platform::UtcTime instant) const;
  // ISO-8601 date-times; a text without a zone designator is local time. Nothing when the
  // text does not parse.
  std::optional<platform::UtcTime> parse(std::string_view text) const;

 private:
  std::shared_ptr<GTimeZone> zone_;
};

}  // namespace diro::rings
