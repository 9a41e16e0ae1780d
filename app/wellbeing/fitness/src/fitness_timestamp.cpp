#include <diro/wellbeing/fitness_timestamp.h>

#include <diro/platform/errors.h>

#include <glib.h>

#include <cctype>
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
  if (utc) return platform::formatIsoUtc(instant);
  // The local wall clock is the UTC text of the instant moved by the zone's offset at that
  // instant, without the zone letter.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(instant).time_since_epoch().count();
  const std::time_t whole = static_cast<std::time_t>(seconds);
  std::tm wall{};
  if (!::localtime_r(&whole, &wall)) throw FormatError("The time cannot be written.");
  std::string text = platform::formatIsoUtc(instant + std::chrono::seconds(wall.tm_gmtoff));
  text.pop_back();
  return text;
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
