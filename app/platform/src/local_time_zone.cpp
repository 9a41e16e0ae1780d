/*
 * Answers calendar questions about UTC instants in one time zone: midnights, dates, and text
 * without a zone designator. Instants are converted to local GLib date-times, worked on as
 * calendar fields, and turned back into UTC microseconds. The zone is fixed at construction, and
 * each method uses it without changing it.
 */
#include <diro/platform/local_time_zone.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <cstdio>

namespace diro::platform {
namespace {


using DateTime = std::unique_ptr<GDateTime, decltype(&g_date_time_unref)>;

DateTime localAt(GTimeZone* zone, UtcTime instant) {
  const gint64 micros = instant.time_since_epoch().count();
  DateTime utc(g_date_time_new_from_unix_utc(micros / 1000000), &g_date_time_unref);
  // The remainder is added separately because GLib's Unix constructor takes whole seconds. It may
  // be negative: -1 gives second 0 less one microsecond, which is the right instant.
  DateTime shifted(g_date_time_add(utc.get(), micros % 1000000), &g_date_time_unref);
  return DateTime(g_date_time_to_timezone(shifted.get(), zone), &g_date_time_unref);
}

UtcTime instantOf(GDateTime* dateTime) {
  return UtcTime(std::chrono::microseconds(g_date_time_to_unix(dateTime) * 1000000 +
                                           g_date_time_get_microsecond(dateTime)));
}

}  // namespace

DiroLocalTimeZone::DiroLocalTimeZone() : zone_(g_time_zone_new_local(), &g_time_zone_unref) {}

DiroLocalTimeZone::DiroLocalTimeZone(const std::string& identifier)
    : zone_(g_time_zone_new_identifier(identifier.c_str()), [](GTimeZone* zone) {
        if (zone) g_time_zone_unref(zone);
      }) {
  // g_time_zone_new_identifier returns null for an unknown name instead of falling back to UTC,
  // which is what makes this check possible.
  if (!zone_) throw ArgumentError("Unknown time zone " + identifier + ".");
}

UtcTime DiroLocalTimeZone::midnightOf(UtcTime instant) const {
  DateTime local = localAt(zone_.get(), instant);
  // The local date decides, not the UTC one. In a zone two hours ahead, 23:30 UTC on the 10th is
  // 01:30 on the 11th, so the result is 22:00 UTC on the 10th.
  DateTime midnight(g_date_time_new(zone_.get(), g_date_time_get_year(local.get()),
                                    g_date_time_get_month(local.get()),
                                    g_date_time_get_day_of_month(local.get()), 0, 0, 0),
                    &g_date_time_unref);
  return instantOf(midnight.get());
}

UtcTime DiroLocalTimeZone::nextMidnightAfter(UtcTime instant) const {
  DateTime local = localAt(zone_.get(), instant);
  // Adds a calendar day, not 24 hours. On a 25-hour day, 24 hours after 00:30 would be 23:30 on
  // the same date, and the midnight found would be the wrong one.
  DateTime next(g_date_time_add_days(local.get(), 1), &g_date_time_unref);
  DateTime midnight(g_date_time_new(zone_.get(), g_date_time_get_year(next.get()),
                                    g_date_time_get_month(next.get()),
                                    g_date_time_get_day_of_month(next.get()), 0, 0, 0),
                    &g_date_time_unref);
  return instantOf(midnight.get());
}

LocalDate DiroLocalTimeZone::dateOf(UtcTime instant) const {
  DateTime local = localAt(zone_.get(), instant);
  // GLib numbers the weekday from 1 for Monday to 7 for Sunday.
  return LocalDate{g_date_time_get_year(local.get()), g_date_time_get_month(local.get()),
                   g_date_time_get_day_of_month(local.get()),
                   g_date_time_get_day_of_week(local.get())};
}

std::optional<UtcTime> DiroLocalTimeZone::midnightOfDate(int year, int month, int day) const {
  // GLib refuses a date that does not exist, or a year outside 1 to 9999.
  GDateTime* midnight = g_date_time_new(zone_.get(), year, month, day, 0, 0, 0);
  if (!midnight) return std::nullopt;
  DateTime owned(midnight, &g_date_time_unref);
  return instantOf(owned.get());
}

std::string DiroLocalTimeZone::format(UtcTime instant) const {
  DateTime local = localAt(zone_.get(), instant);
  const int micros = g_date_time_get_microsecond(local.get());
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                g_date_time_get_year(local.get()), g_date_time_get_month(local.get()),
                g_date_time_get_day_of_month(local.get()), g_date_time_get_hour(local.get()),
                g_date_time_get_minute(local.get()), g_date_time_get_second(local.get()),
                micros / 1000);
  std::string result = text;
  // Microseconds are appended only when present: 123000 ends in .123, 123456 in .123456, and 45 in
  // .000045 thanks to the zero padding.
  if (micros % 1000 != 0) {
    std::snprintf(text, sizeof text, "%03d", micros % 1000);
    result += text;
  }
  return result;
}

std::optional<UtcTime> DiroLocalTimeZone::parse(std::string_view text) const {
  std::string copy(text);
  if (copy.size() == 10) copy += "T00:00:00";  // a date alone is its midnight
  // The zone applies only to text without a designator, such as format() writes; an explicit
  // offset in the text takes precedence.
  GDateTime* parsed = g_date_time_new_from_iso8601(copy.c_str(), zone_.get());
  if (!parsed) return std::nullopt;
  DateTime owned(parsed, &g_date_time_unref);
  return instantOf(owned.get());
}

}  // namespace diro::platform
