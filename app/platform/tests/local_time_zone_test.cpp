/*
 * Checks calendar days in a fixed zone whose clocks change twice a year. A local text becomes an
 * instant, the instant becomes a date again, and the distance between two midnights gives the real
 * length of the day. Impossible dates must give no midnight at all.
 */
#include <diro/platform/local_time_zone.h>

#include <gtest/gtest.h>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

// Berlin: 29 March 2026 has 23 hours, 25 October 2026 has 25.
const DiroLocalTimeZone kZone("Europe/Berlin");

TEST(DiroLocalTimeZone, DaysAreMeasuredAsTheyReallyAre) {
  struct Case {
    const char* local;
    LocalDate date;
    std::chrono::hours dayLength;
  };
  // Weekdays run from 1 for Monday to 7 for Sunday. The first case starts at noon and the third
  // one second before midnight, so midnightOf has to go back to the start of the day.
  const Case cases[] = {
      {"2026-03-29T12:00:00", {2026, 3, 29, 7}, 23h},
      {"2026-10-25T00:00:00", {2026, 10, 25, 7}, 25h},
      {"2026-03-02T23:59:59", {2026, 3, 2, 1}, 24h},
      {"2024-02-29T08:00:00", {2024, 2, 29, 4}, 24h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    const UtcTime instant = *kZone.parse(c.local);
    const LocalDate date = kZone.dateOf(instant);
    EXPECT_EQ(date.year, c.date.year);
    EXPECT_EQ(date.month, c.date.month);
    EXPECT_EQ(date.day, c.date.day);
    EXPECT_EQ(date.weekday, c.date.weekday);
    const UtcTime midnight = *kZone.midnightOfDate(date.year, date.month, date.day);
    EXPECT_EQ(midnight, kZone.midnightOf(instant));
    // The difference is taken between instants, so adding a fixed 24 hours would fail on both days
    // when the clocks change.
    EXPECT_EQ(kZone.nextMidnightAfter(instant) - midnight, c.dayLength);
  }
}

TEST(DiroLocalTimeZone, ADateThatDoesNotExistHasNoMidnight) {
  // Besides wrong days and months, the years 0 and 10000 are refused.
  for (const auto& [year, month, day] : {std::tuple{2023, 2, 29}, {2024, 2, 30}, {2024, 13, 1},
                                         {2024, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}}) {
    EXPECT_FALSE(kZone.midnightOfDate(year, month, day)) << year << "-" << month << "-" << day;
  }
}

}  // namespace
}  // namespace diro::platform
