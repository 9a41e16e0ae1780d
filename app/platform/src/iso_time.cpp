/*
 * Converts between microsecond UTC instants and ISO 8601 text, with GLib doing the calendar
 * arithmetic. Formatting writes UTC with a Z; parsing accepts other zones and falls back to the
 * caller's choice when the text names none. Both throw FormatError when GLib yields no date.
 */
#include <diro/platform/iso_time.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <cstdio>
#include <memory>

namespace diro::platform {

std::string formatIsoUtc(UtcTime time) {
  const std::int64_t micros = time.time_since_epoch().count();
  std::int64_t seconds = micros / 1000000;
  std::int64_t fraction = micros % 1000000;
  // Division truncates towards zero, so an instant before 1970 leaves a negative fraction. For -1
  // microsecond, seconds 0 and fraction -1 become -1 and 999999, which prints as 23:59:59.999999.
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> moment(g_date_time_new_from_unix_utc(seconds),
                                                                   &g_date_time_unref);
  if (!moment) throw FormatError("The time cannot be written.");
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d",
                                   g_date_time_get_year(moment.get()), g_date_time_get_month(moment.get()),
                                   g_date_time_get_day_of_month(moment.get()), g_date_time_get_hour(moment.get()),
                                   g_date_time_get_minute(moment.get()), g_date_time_get_second(moment.get()));
  std::string result(text, static_cast<std::size_t>(length));
  char digits[16];
  // Whole milliseconds take three digits and anything finer takes six: 250000 gives .250Z, 250001
  // gives .250001Z.
  if (fraction % 1000 == 0) {
    std::snprintf(digits, sizeof digits, ".%03dZ", static_cast<int>(fraction / 1000));
  } else {
    std::snprintf(digits, sizeof digits, ".%06dZ", static_cast<int>(fraction));
  }
  return result + digits;
}

UtcTime parseIsoDateTime(std::string_view text, ZoneWhenAbsent absent) {
  std::string copy(text);
  // A date alone is midnight.
  if (copy.size() == 10 && copy[4] == '-' && copy[7] == '-') copy += "T00:00:00";
  // GLib places a text without a designator in this zone; one with a designator keeps its own.
  std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)> zone(
      absent == ZoneWhenAbsent::local ? g_time_zone_new_local() : g_time_zone_new_utc(), &g_time_zone_unref);
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> parsed(
      g_date_time_new_from_iso8601(copy.c_str(), zone.get()), &g_date_time_unref);
  if (!parsed) throw FormatError("Invalid date format: " + std::string(text));
  // GLib rounds the seconds down and keeps the microseconds non-negative, so this sum also holds
  // before 1970.
  const std::int64_t micros = g_date_time_to_unix(parsed.get()) * 1000000 + g_date_time_get_microsecond(parsed.get());
  return UtcTime(std::chrono::microseconds(micros));
}

}  // namespace diro::platform
