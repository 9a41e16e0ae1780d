/*
 * Turns a local time into one of ten day periods, a period into a picture path, and a time into
 * the moment the next period begins. The kPeriods table drives all of this, so its order matters.
 * The two conversions link it to real clocks: an instant becomes local time for the lookup, and
 * the boundary found becomes an instant again.
 */
#include <diro/dashboard/living_wallpaper.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <array>
#include <memory>

namespace diro::dashboard {
namespace {

// A period has no end of its own: it lasts until the next row begins, so noon covers minutes 600
// to 779.
struct PeriodSpan {
  DiroLivingTimePeriod period;
  std::string_view assetKey;
  int fromMinute;  // the minute of day the period begins
};

// In order of the day; night also holds the minutes before dawn.
constexpr std::array<PeriodSpan, 10> kPeriods{{
    {DiroLivingTimePeriod::dawn, "dawn", 300},
    {DiroLivingTimePeriod::morning, "morning", 360},
    {DiroLivingTimePeriod::midMorning, "mid_morning", 480},
    {DiroLivingTimePeriod::noon, "noon", 600},
    {DiroLivingTimePeriod::midNoon, "mid_noon", 780},
    {DiroLivingTimePeriod::afternoon, "afternoon", 900},
    {DiroLivingTimePeriod::midEvening, "mid_evening", 1020},
    {DiroLivingTimePeriod::evening, "evening", 1110},
    {DiroLivingTimePeriod::dusk, "dusk", 1170},
    {DiroLivingTimePeriod::night, "night", 1320},
}};

int minuteOfDay(const DiroLocalDateTime& time) { return time.hour * 60 + time.minute; }

using TimeZoneRef = std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)>;

TimeZoneRef zoneOrLocal(GTimeZone* zone) {
  // A zone passed in gains a reference here, so the release by TimeZoneRef leaves the caller's own
  // intact; null selects the system's local zone.
  return TimeZoneRef(zone ? g_time_zone_ref(zone) : g_time_zone_new_local(), &g_time_zone_unref);
}

}  // namespace

std::string_view assetKeyOf(DiroLivingTimePeriod period) {
  // Indexes by the enumerator's value, so the rows must stand in the enum's order.
  return kPeriods[static_cast<std::size_t>(period)].assetKey;
}

DiroLocalDateTime diroLocalDateTimeAt(std::chrono::system_clock::time_point instant, GTimeZone* zone) {
  TimeZoneRef tz = zoneOrLocal(zone);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(instant.time_since_epoch()).count();
  GDateTime* utc = g_date_time_new_from_unix_utc(micros / G_USEC_PER_SEC);
  GDateTime* local = g_date_time_to_timezone(utc, tz.get());
  DiroLocalDateTime result{g_date_time_get_year(local),   g_date_time_get_month(local),
                           g_date_time_get_day_of_month(local), g_date_time_get_hour(local),
                           g_date_time_get_minute(local), g_date_time_get_second(local)};
  g_date_time_unref(local);
  g_date_time_unref(utc);
  return result;
}

std::chrono::system_clock::time_point diroInstantOf(const DiroLocalDateTime& local, GTimeZone* zone) {
  TimeZoneRef tz = zoneOrLocal(zone);
  GDateTime* at = g_date_time_new(tz.get(), local.year, local.month, local.day, local.hour,
                                  local.minute, local.second);
  // GLib gives null for fields out of range, such as month 13.
  if (at == nullptr) throw ArgumentError("The local date-time does not exist.");
  gint64 seconds = g_date_time_to_unix(at);
  g_date_time_unref(at);
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

bool DiroLivingWallpaper::supports(std::string_view id) {
  return id == "kaelo" || id == "word" || id == "god";
}

DiroLivingTimePeriod DiroLivingWallpaper::periodAt(const DiroLocalDateTime& time) {
  int m = minuteOfDay(time);
  DiroLivingTimePeriod period = DiroLivingTimePeriod::night;  // before dawn
  for (const PeriodSpan& span : kPeriods) {
    // The last row already begun wins, which needs ascending rows: 13:05 is minute 785, passes 600
    // and 780 but not 900, and gives midNoon.
    if (m >= span.fromMinute) period = span.period;
  }
  return period;
}

DiroLocalDateTime DiroLivingWallpaper::nextBoundary(const DiroLocalDateTime& time) {
  int m = minuteOfDay(time);
  for (const PeriodSpan& span : kPeriods) {
    // Strictly later, so a time exactly on a boundary yields the following one: 08:00 gives 10:00,
    // not itself.
    if (span.fromMinute > m) {
      return {time.year, time.month, time.day, span.fromMinute / 60, span.fromMinute % 60, 0};
    }
  }
  // From 22:00 on no row is left today. Going through sys_days carries over month and year ends:
  // 31 December becomes 1 January.
  std::chrono::year_month_day next{std::chrono::sys_days(std::chrono::year_month_day{
                                       std::chrono::year(time.year),
                                       std::chrono::month(static_cast<unsigned>(time.month)),
                                       std::chrono::day(static_cast<unsigned>(time.day))}) +
                                   std::chrono::days(1)};
  // 05:00 is the first row's 300 minutes written out; the two must change together.
  return {static_cast<int>(next.year()), static_cast<int>(static_cast<unsigned>(next.month())),
          static_cast<int>(static_cast<unsigned>(next.day())), 5, 0, 0};
}

std::string DiroLivingWallpaper::assetForPeriod(std::string_view id, DiroLivingTimePeriod period) {
  // For "word" at midNoon the result is assets/ostrel/wallpapers/living_word_mid_noon_01.png; an
  // unsupported id throws.
  if (!supports(id)) throw ArgumentError("destinationId", std::string(id), "");
  return "assets/ostrel/wallpapers/living_" + std::string(id) + "_" +
         std::string(assetKeyOf(period)) + "_01.png";
}

std::string DiroLivingWallpaper::assetFor(std::string_view id, const DiroLocalDateTime& time) {
  return assetForPeriod(id, periodAt(time));
}

}  // namespace diro::dashboard
