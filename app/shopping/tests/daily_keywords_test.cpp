// The daily keywords: the catalogue, the day arithmetic around the anchor and the cycle, the
// identity bounds, and one pinned day, so that the order stays the same on every machine.

#include <diro/platform/errors.h>
#include <diro/platform/local_time_zone.h>
#include <diro/shopping/shop_daily_keywords.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace diro::shopping {
namespace {

using platform::LocalDate;

// Returns the message of the ArgumentError that forDate throws, or an empty string when the call
// succeeds. The keywords themselves are dropped. Any other exception type is not caught here, so
// it fails the test instead of passing for a refusal.
std::string failureOf(const LocalDate& date, const std::string& identity) {
  try {
    DiroOstrelShopDailyKeywords::forDate(date, identity);
    return "";
  } catch (const ArgumentError& error) {
    return error.what();
  }
}

// One day's share of a cycle: 20 phrases starting at first. Nothing checks the bounds, so first +
// 20 must not pass the end of the order; with 1000 phrases the last usable start is 980.
std::vector<std::string> slice(const std::vector<std::string>& order, int first) {
  return std::vector<std::string>(order.begin() + first, order.begin() + first + 20);
}

TEST(ShopKeywordCatalog, HoldsTheThousandPhrasesInOrder) {
  const std::vector<std::string>& all = DiroOstrelShopKeywordCatalog::all();
  ASSERT_EQ(all.size(), 1000u);
  // A set drops duplicates, so an unchanged size of 1000 proves that no phrase occurs twice.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 1000u);
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 7),
            (std::vector<std::string>{"luxury", "style", "summer", "fall", "swim", "luxurious swim",
                                      "luxurious home"}));
  EXPECT_EQ(all[25], "refined style");  // adjective 1, noun 0
  // With 25 nouns to an adjective, index 25 * 18 + 3 = 453 is adjective 18, noun 3. The last
  // index, 999, is 25 * 39 + 24.
  EXPECT_EQ(all[25 * 18 + 3], "warm winter");
  EXPECT_EQ(all.back(), "expressive everyday");
}

// 1 January 2026 is day 0. A day number divided by 50 gives the cycle, and the remainder times 20
// gives the first phrase. 19 February is day 31 + 18 = 49, so it takes the last slice, from 980;
// 20 February is day 50 and opens cycle 1.
TEST(ShopDailyKeywords, DaysCountFromNewYear2026InCyclesOfFifty) {
  const std::string identity = "uid-ada";
  EXPECT_EQ(failureOf({2025, 12, 31}, identity), "Ostrel Shop keyword dates begin in 2026.");
  const std::vector<std::string> cycle0 = DiroOstrelShopDailyKeywords::cycleOrder(identity, 0);
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2026, 1, 1}, identity).keywords(), slice(cycle0, 0));
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2026, 1, 2}, identity).keywords(), slice(cycle0, 20));
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2026, 2, 19}, identity).keywords(), slice(cycle0, 980));

  const std::vector<std::string> cycle1 = DiroOstrelShopDailyKeywords::cycleOrder(identity, 1);
  // Without this check, an order that ignored the cycle number would still pass the slice
  // comparisons around it.
  EXPECT_NE(cycle1, cycle0);
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2026, 2, 20}, identity).keywords(), slice(cycle1, 0));
  // Across a leap day: 2028-02-29 is day 789, cycle 15, position 39.
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2028, 2, 29}, identity).keywords(),
            slice(DiroOstrelShopDailyKeywords::cycleOrder(identity, 15), 780));
}

TEST(ShopDailyKeywords, OneCycleShowsEveryPhraseOnce) {
  // A multiset keeps repeats, so a phrase shown on two days makes the final comparison fail, as
  // does a missing one. The 50 days of 20 phrases give exactly the 1000 entries of the catalogue.
  std::multiset<std::string> seen;
  for (int day = 0; day < 50; ++day) {
    // Days 0 to 30 are 1 to 31 January; day 31 becomes 1 February and day 49 becomes 19 February.
    const LocalDate date = day < 31 ? LocalDate{2026, 1, day + 1} : LocalDate{2026, 2, day - 30};
    const DiroOstrelShopDailyKeywords today = DiroOstrelShopDailyKeywords::forDate(date, "signed-out-local");
    seen.insert(today.keywords().begin(), today.keywords().end());
  }
  const std::vector<std::string>& all = DiroOstrelShopKeywordCatalog::all();
  EXPECT_EQ(seen, std::multiset<std::string>(all.begin(), all.end()));
}

TEST(ShopDailyKeywords, APinnedDayIsTheSameEverywhere) {
  // Pinned from an independent implementation of the same steps (SHA-256 seed, the 64-bit
  // Mersenne Twister, draws by rejection): a change of engine, seed or draw changes it, and
  // with it every user's order.
  const std::vector<std::string> expected = {
      "sustainable family", "sustainable mobility", "efficient fall",     "wholesome technology",
      "polished fitness",   "comfortable fitness",  "luxurious home",     "balanced care",
      "artisan fitness",    "intentional home",     "comfortable travel", "vibrant garden",
      "timeless style",     "thoughtful spring",    "timeless travel",    "wholesome celebration",
      "graceful kitchen",   "versatile organization", "refined mobility", "practical everyday"};
  // 14 March is day 31 + 28 + 13 = 72, which is cycle 1, position 22, so these are phrases 440 to
  // 459 of that cycle. The call is made twice to show that an earlier call does not change the
  // result.
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2026, 3, 14}, "uid-ada").keywords(), expected);
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate({2026, 3, 14}, "uid-ada").keywords(), expected);
  EXPECT_NE(DiroOstrelShopDailyKeywords::forDate({2026, 3, 14}, "uid-bea").keywords(), expected);
}

TEST(ShopDailyKeywords, AnyMomentOfALocalDayGivesThatDay) {
  const platform::DiroLocalTimeZone zone("-05:00");
  const platform::UtcTime midnight = *zone.midnightOfDate(2026, 1, 1);
  // Local midnight at -05:00 is 05:00 UTC, so 23:59 local time is 04:59 UTC on the next day.
  const platform::UtcTime lateEvening = midnight + std::chrono::hours(23) + std::chrono::minutes(59);
  EXPECT_EQ(DiroOstrelShopDailyKeywords::forDate(zone.dateOf(lateEvening), "uid-ada").keywords(),
            DiroOstrelShopDailyKeywords::forDate(zone.dateOf(midnight), "uid-ada").keywords());
  // In UTC that moment is already 2 January.
  EXPECT_EQ(platform::DiroLocalTimeZone("+00:00").dateOf(lateEvening).day, 2);
}

TEST(ShopDailyKeywords, TheIdentityIsOneTo256Units) {
  const LocalDate day{2026, 5, 1};
  EXPECT_EQ(failureOf(day, ""), "Invalid Ostrel Shop keyword identity.");
  EXPECT_EQ(failureOf(day, std::string(257, 'a')), "Invalid Ostrel Shop keyword identity.");
  EXPECT_EQ(failureOf(day, std::string(256, 'a')), "");
  // 128 characters outside the basic plane are 256 units; one more is 258.
  std::string astral;
  // One character takes four UTF-8 bytes but two UTF-16 units. The 128 copies are 512 bytes, so a
  // limit counted in bytes would refuse this string, and one counted in characters would accept
  // the longer one below.
  for (int i = 0; i < 128; ++i) astral += "\xF0\x9F\x9B\x92";
  EXPECT_EQ(failureOf(day, astral), "");
  EXPECT_EQ(failureOf(day, astral + "\xF0\x9F\x9B\x92"), "Invalid Ostrel Shop keyword identity.");
}

}  // namespace
}  // namespace diro::shopping
