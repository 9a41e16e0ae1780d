/*
 * Checks how an asset is read from feed JSON and how its numbers, money, texts and dates are
 * shown. Chart cases pass through chartOf, which sets them into an otherwise valid asset, so the
 * result depends on the chart alone. The date checks change the time zone of the whole process and
 * set it to UTC at the end, because tests that run later share it.
 */
#include <diro/finance/zu_vaderezuz_asset.h>
#include <diro/finance/zu_vaderezuz_format.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "feed_fixtures.h"

namespace diro::finance {
namespace {

using Format = ZuVaderezuzFormat;
using Points = std::vector<ZuVaderezuzChartPoint>;

Points chartOf(OrderedJson chart) {
  OrderedJson asset = testing::validAsset();
  asset["chart"] = std::move(chart);
  return ZuVaderezuzAsset::fromMap(asset).chart();
}

TEST(ZuVaderezuzAssetChart, TakesValidPointsOfTheFirst366SortedByTime) {
  OrderedJson many = OrderedJson::array();
  // Times run downwards from 400, so the first 366 elements cover 400 to 35. Cutting comes before
  // sorting; the other way round would keep 1 to 366.
  for (int i = 400; i > 0; --i) many.push_back({{"time", i}, {"price", 1.0 + i}});
  Points kept = chartOf(many);
  ASSERT_EQ(kept.size(), 366u);
  EXPECT_EQ(kept.front(), (ZuVaderezuzChartPoint{35, 36})) << "the first 366 elements, sorted";
  EXPECT_EQ(kept.back(), (ZuVaderezuzChartPoint{400, 401}));

  EXPECT_EQ(chartOf(OrderedJson::parse("[[3, 10], [1, 12]]")), (Points{{1, 12}, {3, 10}}));
  // A point needs a numeric time and a price above zero, as an object or as a pair. Surplus pair
  // elements are ignored, while bad points are skipped without failing the asset.
  EXPECT_EQ(chartOf(OrderedJson::parse(R"([
      {"time": 5, "price": 0}, {"time": "6", "price": 2}, [7], [8, -1], [9, 2, "extra"],
      {"time": 4}, "10", null, {"time": 2.5, "price": 1e-9}])")),
            (Points{{2.5, 1e-9}, {9, 2}}));
  EXPECT_TRUE(chartOf("not a list").empty());

  OrderedJson skippedAtTheFront = OrderedJson::array({{{"time", 1}, {"price", 0}}});
  // The list has 401 elements. The first 366 are one point with price 0 and 365 good ones, and no
  // later element fills the gap.
  for (int i = 0; i < 400; ++i) skippedAtTheFront.push_back({i + 2, 1});
  EXPECT_EQ(chartOf(skippedAtTheFront).size(), 365u) << "skipped elements still count";
}

TEST(ZuVaderezuzAssetIdentity, NeedsTextIdAndName) {
  // Both id and name must be present as texts; numbers and null are refused, but the empty texts
  // below are accepted.
  for (OrderedJson asset : {OrderedJson{{"id", 42}, {"name", "x"}}, OrderedJson{{"id", "x"}},
                            OrderedJson{{"name", "x"}}, OrderedJson{{"id", "x"}, {"name", nullptr}}}) {
    EXPECT_THROW(ZuVaderezuzAsset::fromMap(asset), FormatError) << asset.dump();
  }
  ZuVaderezuzAsset empty = ZuVaderezuzAsset::fromMap({{"id", ""}, {"name", ""}});
  EXPECT_EQ(empty.name(), "");
  // A study that is not an object reads as an empty one, so it does not cost the whole asset.
  ZuVaderezuzAsset unnamed = ZuVaderezuzAsset::fromMap({{"id", ""}, {"name", ""}, {"study", 3}});
  EXPECT_EQ(unnamed.study(), OrderedJson::object());
}

TEST(ZuVaderezuzAssetGetters, ReadWhatTheFeedSent) {
  // The name is cut from 2,001 to 2,000 characters, the missing observed count shows as 0, and the
  // text "2" is not converted to a percentage.
  ZuVaderezuzAsset asset = ZuVaderezuzAsset::fromMap(
      {{"id", "x"}, {"name", std::string(2001, 'n')}, {"source", "geckoterminal"},
       {"study", {{"historicalHits", 4}}},
       {"growth", {{"day", 1.5}, {"week", "2"}}}});
  EXPECT_EQ(asset.name(), std::string(2000, 'n'));
  EXPECT_EQ(asset.currency(), "USD");
  EXPECT_EQ(asset.hitSummary(), "4 / 0");
  EXPECT_EQ(asset.percent("day"), 1.5);
  EXPECT_EQ(asset.percent("week"), std::nullopt);
  EXPECT_EQ(asset.percent("year"), std::nullopt);

  ZuVaderezuzAsset stock =
      ZuVaderezuzAsset::fromMap({{"id", "x"}, {"name", "X"}, {"source", "coinmarketcap"}});
  EXPECT_EQ(stock.currency(), "");
  EXPECT_EQ(stock.hitSummary(), "0 / 0");
}

TEST(ZuVaderezuzFormatting, NumbersAndMoney) {
  struct Money {
    OrderedJson value;
    std::string currency;
    std::string shown;
  };
  // The size of the amount without its sign picks the form: -1,500,000 becomes -1.50M, with the
  // minus after the symbol. 999,999.994 is still below a million, so it keeps plain digits.
  // Amounts under 1 get six decimals, and a currency without a symbol puts its code in front.
  const Money money[] = {
      {-1'500'000, "GBP", "£-1.50M"},
      {2'500'000'000.0, "USD", "$2.50B"},
      {0.0421, "EUR", "€0.042100"},
      {15, "", "15.00 (currency unavailable)"},
      {12, "CHF", "CHF 12.00"},
      {3500, "JPY", "¥3500.00"},
      {999'999.994, "USD", "$999999.99"},
      {1'000'000, "USD", "$1.00M"},
      {-0.5, "USD", "$-0.500000"},
      {"12", "USD", "Not available"},
      {nullptr, "USD", "Not available"},
  };
  for (const Money& m : money) {
    EXPECT_EQ(Format::money(m.value, m.currency), m.shown) << m.value.dump() << " " << m.currency;
  }
  EXPECT_EQ(Format::money(5), "$5.00");

  EXPECT_EQ(Format::pct(12.5), "+12.50%");
  EXPECT_EQ(Format::pct(0), "+0.00%");
  EXPECT_EQ(Format::pct(-0.0), "+0.00%") << "negative zero has no sign of its own";
  EXPECT_EQ(Format::pct(-0.001), "-0.00%") << "a negative value keeps its own sign";
  EXPECT_EQ(Format::pct(-3), "-3.00%");
  EXPECT_EQ(Format::pct("3"), "Not available");
  EXPECT_EQ(Format::number(OrderedJson(std::numeric_limits<double>::infinity())), std::nullopt);
  EXPECT_EQ(Format::number(true), std::nullopt);
}

TEST(ZuVaderezuzFormatting, TextsAndDates) {
  EXPECT_EQ(Format::text(std::string(2500, 'a')), std::string(2000, 'a'));
  // The emoji takes two units, so 1,999 + 2 would pass the limit of 2,000 and it is dropped whole.
  // In the next check 1,998 + 2 fits exactly and just the b is lost.
  EXPECT_EQ(Format::text(std::string(1999, 'a') + "😀"), std::string(1999, 'a'))
      << "a character is never cut in half";
  EXPECT_EQ(Format::text(std::string(1998, 'a') + "😀b"), std::string(1998, 'a') + "😀");
  EXPECT_EQ(Format::text(12, "fallback"), "fallback");

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(Format::date("2026-03-05T07:04:09.987Z"), "2026-03-05 07:04:09");
  // The offset is applied before display: 07:04 at +02:00 is 05:04 in UTC.
  EXPECT_EQ(Format::date("2026-03-05T07:04:09+02:00"), "2026-03-05 05:04:09");
  EXPECT_EQ(Format::date("yesterday"), "Not available");
  EXPECT_EQ(Format::date(nullptr), "Not available");

  // A time without a zone designator is read on the local clock.
  ::setenv("TZ", "XST-03", 1);
  ::tzset();
  // POSIX zone strings count westward, so XST-03 is three hours ahead of UTC. Times without a zone
  // stay as written, while the one ending in Z moves from 07:04 to 10:04.
  EXPECT_EQ(Format::date("2026-03-05T07:04:09"), "2026-03-05 07:04:09");
  EXPECT_EQ(Format::date("2026-03-05"), "2026-03-05 00:00:00");
  EXPECT_EQ(Format::date("2026-03-05T07:04:09Z"), "2026-03-05 10:04:09");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

}  // namespace
}  // namespace diro::finance
