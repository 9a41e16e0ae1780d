#include <diro/wellbeing/fitness_timestamp.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>

namespace diro::wellbeing {
namespace {

using GDateTimePtr = std::unique_ptr<GDateTime, decltype(&g_date_time_unref)>;
using GTimeZonePtr = std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)>;

// Whether the time part of an ISO text names its zone ("Z" or an offset after the time).
bool namesZone(std::string_view text) {
  const std::size_t separator = text.find_first_of("Tt ");
  if (separator == std::string_view::npos) return false;
  const std::string_view time = text.substr(separator + 1);
  return time.find_first_of("Zz+-") != std::string_view::npos;
}

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

[[noreturn]] void invalid(std::string_view text) {
  throw FormatError("Invalid date format: " + std::string(text));
}

}  // namespace

std::string DiroTimestamp::toIso8601() const {
  const std::int64_t micros = instant.time_since_epoch().count();
  if (utc) return platform::formatIsoUtc(instant);
  std::int64_t seconds = micros / 1000000;
  std::int64_t fraction = micros % 1000000;
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm wall{};
  if (!::localtime_r(&whole, &wall)) throw FormatError("The time cannot be written.");
  char text[80];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", wall.tm_year + 1900,
                             wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec,
                             static_cast<int>(fraction / 1000));
  if (fraction % 1000 != 0) {
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%03d",
                            static_cast<int>(fraction % 1000));
  }
  return std::string(text, static_cast<std::size_t>(length));
}

DiroTimestamp DiroTimestamp::parse(std::string_view text) {
  std::string copy(text);
  // A date alone is local midnight of that day.
  if ((copy.size() == 10 && copy[4] == '-' && copy[7] == '-') || (copy.size() == 8 && allDigits(copy))) {
    copy += "T00:00:00";
  }
  if (copy.find('\0') != std::string::npos) invalid(text);
  GTimeZonePtr local(g_time_zone_new_local(), &g_time_zone_unref);
  GDateTimePtr parsed(g_date_time_new_from_iso8601(copy.c_str(), local.get()), &g_date_time_unref);
  if (!parsed) invalid(text);
  const std::int64_t micros =
      g_date_time_to_unix(parsed.get()) * 1000000 + g_date_time_get_microsecond(parsed.get());
  const platform::UtcTime instant{std::chrono::microseconds(micros)};
  return namesZone(copy) ? utcAt(instant) : localAt(instant);
}

}  // namespace diro::wellbeing
