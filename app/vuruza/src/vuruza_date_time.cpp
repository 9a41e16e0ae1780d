/*
 * Keeps a moment as an instant plus a flag that says whether its calendar fields are read in UTC
 * or in the system's local zone. GLib does the zone arithmetic both ways: localAt and parseIso
 * turn fields into an instant, and fields turns it back. plusMinutes moves the instant alone, so
 * across a clock change the local reading may shift by another amount.
 */
#include <diro/vuruza/vuruza_date_time.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <cstdio>
#include <memory>

namespace diro::vuruza {
namespace {

using DateTimeRef = std::unique_ptr<GDateTime, decltype(&g_date_time_unref)>;
using ZoneRef = std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)>;

ZoneRef zone(bool utc) {
  return ZoneRef(utc ? g_time_zone_new_utc() : g_time_zone_new_local(), &g_time_zone_unref);
}

platform::UtcTime instantOf(GDateTime* moment) {
  // Whole seconds and the microsecond part come separately: 3 s and 250000 give 3250000.
  const std::int64_t micros =
      g_date_time_to_unix(moment) * 1000000 + g_date_time_get_microsecond(moment);
  return platform::UtcTime(std::chrono::microseconds(micros));
}

// The text ends in "Z" or in a numeric offset after the time.
bool carriesZone(std::string_view text) {
  if (text.empty()) return false;
  if (text.back() == 'Z' || text.back() == 'z') return true;
  // The search for a sign starts at the time separator, so the hyphens of the date are not taken
  // for an offset. A date alone carries no zone.
  const std::size_t time = text.find_first_of("Tt ");
  if (time == std::string_view::npos) return false;
  return text.find_first_of("+-", time) != std::string_view::npos;
}

}  // namespace

VuruzaDateTime VuruzaDateTime::localAt(int year, int month, int day, int hour, int minute) {
  ZoneRef local = zone(false);
  DateTimeRef moment(g_date_time_new(local.get(), year, month, day, hour, minute, 0),
                     &g_date_time_unref);
  // GLib returns null for fields that form no date, such as month 13.
  if (!moment) throw FormatError("Invalid date.");
  return VuruzaDateTime(instantOf(moment.get()), false);
}

VuruzaDateTime VuruzaDateTime::parseIso(std::string_view text) {
  if (carriesZone(text)) return utc(platform::parseIsoDateTime(text));
  // Read as UTC first, then the same fields are placed in the local zone.
  const platform::UtcTime asUtc = platform::parseIsoDateTime(text);
  // UTC shifts nothing, so the fields come out as written: a text with 10:00 gives 10:00, which is
  // then placed in the local zone.
  const CalendarFields f = VuruzaDateTime::utc(asUtc).fields();
  ZoneRef local = zone(false);
  DateTimeRef moment(
      g_date_time_new(local.get(), f.year, f.month, f.day, f.hour, f.minute, f.second),
      &g_date_time_unref);
  if (!moment) throw FormatError("Invalid date format: " + std::string(text));
  // GLib was given whole seconds only, so the fraction is added to the instant here.
  return VuruzaDateTime(instantOf(moment.get()) + std::chrono::microseconds(f.microsecond), false);
}

CalendarFields VuruzaDateTime::fields() const {
  const std::int64_t micros = instant_.time_since_epoch().count();
  std::int64_t seconds = micros / 1000000;
  std::int64_t fraction = micros % 1000000;
  // Division truncates toward zero, so instants before the epoch leave a negative rest: -1500000
  // gives -1 and -500000, corrected to -2 and 500000.
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  ZoneRef tz = zone(utc_);
  DateTimeRef utcMoment(g_date_time_new_from_unix_utc(seconds), &g_date_time_unref);
  if (!utcMoment) throw FormatError("The time is out of range.");
  DateTimeRef moment(g_date_time_to_timezone(utcMoment.get(), tz.get()), &g_date_time_unref);
  if (!moment) throw FormatError("The time is out of range.");
  return CalendarFields{g_date_time_get_year(moment.get()),
                        g_date_time_get_month(moment.get()),
                        g_date_time_get_day_of_month(moment.get()),
                        g_date_time_get_hour(moment.get()),
                        g_date_time_get_minute(moment.get()),
                        g_date_time_get_second(moment.get()),
                        static_cast<int>(fraction)};
}

VuruzaDateTime VuruzaDateTime::plusMinutes(std::int64_t minutes) const {
  return VuruzaDateTime(instant_ + std::chrono::minutes(minutes), utc_);
}

std::string VuruzaDateTime::toIso() const {
  // Only the UTC form goes through the platform's formatter. The local form carries no zone, so
  // parseIso reads it back as local time.
  if (utc_) return platform::formatIsoUtc(instant_);
  const CalendarFields f = fields();
  char text[64];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month,
                             f.day, f.hour, f.minute, f.second);
  // Three digits when they lose nothing, otherwise six: 250000 gives ".250", 250001 gives
  // ".250001" and zero ".000".
  if (f.microsecond % 1000 == 0) {
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%03d",
                            f.microsecond / 1000);
  } else {
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%06d",
                            f.microsecond);
  }
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace diro::vuruza
