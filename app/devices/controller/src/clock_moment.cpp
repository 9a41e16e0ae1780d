#include <diro/devices/clock_moment.h>

#include <ctime>
#include <numbers>

namespace diro::devices {
namespace {

std::chrono::hh_mm_ss<std::chrono::milliseconds> timeOfDay(DiroLocalTime time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  return std::chrono::hh_mm_ss<std::chrono::milliseconds>(time - day);
}

}  // namespace

DiroLocalTime diroLocalTimeOf(std::chrono::system_clock::time_point time) {
  const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The zone's offset at that moment (summer time included).
  return DiroLocalTime(milliseconds.time_since_epoch() + std::chrono::seconds(local.tm_gmtoff));
}

DiroClockMoment DiroClockMoment::from(DiroLocalTime time) {
  const auto clock = timeOfDay(time);
  DiroClockMoment moment;
  moment.time = time;
  const int hour = static_cast<int>(clock.hours().count());
  const int minute = static_cast<int>(clock.minutes().count());
  const int second = static_cast<int>(clock.seconds().count());
  const int millisecond = static_cast<int>(clock.subseconds().count());
  moment.hourSlot = hour % 12;
  moment.minuteAngle = (minute + second / 60.0 + millisecond / 60000.0) / 60.0 * 2 * std::numbers::pi;
  moment.twelveGlow = moment.hourSlot == 0 && minute == 0 && second <= 9;
  return moment;
}

int DiroClockMoment::hour() const { return static_cast<int>(timeOfDay(time).hours().count()); }
int DiroClockMoment::minute() const { return static_cast<int>(timeOfDay(time).minutes().count()); }
int DiroClockMoment::second() const { return static_cast<int>(timeOfDay(time).seconds().count()); }

}  // namespace diro::devices
