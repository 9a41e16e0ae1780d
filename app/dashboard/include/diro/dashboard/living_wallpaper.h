#pragma once

// DiroLivingWallpaper: the time-of-day wallpapers of the three living personas. A local time
// maps to one of ten periods of the day, each with its own picture per persona; the picture
// changes exactly when the next period begins.
//
//   DiroLocalDateTime now = diroLocalDateTimeAt(clock.now(), zone);
//   std::string path = DiroLivingWallpaper::assetFor("word", now);
//   // "assets/ostrel/wallpapers/living_word_mid_morning_01.png" at 09:15

#include <chrono>
#include <string>
#include <string_view>

typedef struct _GTimeZone GTimeZone;

namespace diro::dashboard {

enum class DiroLivingTimePeriod {
  dawn, morning, midMorning, noon, midNoon, afternoon, midEvening, evening, dusk, night
};

// The word a period goes by in asset names ("mid_morning").
std::string_view assetKeyOf(DiroLivingTimePeriod period);

// A date and time on the local clock, as the wall shows it.
struct DiroLocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const DiroLocalDateTime&) const = default;
};

// The local date-time of `instant` in `zone` (none: the system's zone).
DiroLocalDateTime diroLocalDateTimeAt(std::chrono::system_clock::time_point instant,
                                      GTimeZone* zone = nullptr);
// The instant a local date-time stands for in `zone` (none: the system's zone).
std::chrono::system_clock::time_point diroInstantOf(const DiroLocalDateTime& local,
                                                    GTimeZone* zone = nullptr);

class DiroLivingWallpaper {
 public:
  // True for "kaelo", "word" and "god" (exactly so).
  static bool supports(std::string_view id);
  static DiroLivingTimePeriod periodAt(const DiroLocalDateTime& time);
  // When the next period begins: the first boundary after the current minute, that day, else
  // 05:00 the next day.
  static DiroLocalDateTime nextBoundary(const DiroLocalDateTime& time);
  // ArgumentError named "destinationId" (the id as its value) for an unsupported id.
  static std::string assetForPeriod(std::string_view id, DiroLivingTimePeriod period);
  static std::string assetFor(std::string_view id, const DiroLocalDateTime& time);
};

}  // namespace diro::dashboard
