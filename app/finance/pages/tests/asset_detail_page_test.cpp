/*
 * Tests the asset detail page, its price chart and the loader that fetches an asset before showing
 * it. Most cases start from a valid asset, change a few JSON fields, open the page through show()
 * and then check its widgets by key and its text as a reader would see it. The chart's geometry is
 * tested as a pure function first and then as drawn pixels. The loader case scripts the server's
 * replies, so that waiting, failure and success can each be observed in turn.
 */
#include <diro/finance/pages/asset_detail_page.h>

#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>
#include <gtkmm/flowbox.h>

#include "../../tests/feed_fixtures.h"
#include "../src/price_painter.h"
#include "finance_screen_fixture.h"

namespace diro::finance {
namespace {

using namespace testing;
using diro::testing::drawnPixel;
using diro::testing::maybeFind;
using diro::testing::ScriptedResponse;

// Gives the chart as an array of [time, price] pairs, with times in milliseconds, in the order
// given.
OrderedJson chartOf(std::initializer_list<std::pair<double, double>> points) {
  OrderedJson chart = OrderedJson::array();
  for (auto [time, price] : points) chart.push_back({time, price});
  return chart;
}

// 2026-03-05 12:00 and 2026-03-07 12:00 UTC, in milliseconds.
constexpr double kMarch5 = 1772712000000.0;
// A day is 86400000 ms, so two points at kMarch5 and kMarch7 lie on different calendar days and
// their labels differ.
constexpr double kMarch7 = kMarch5 + 2 * 86400000.0;

class DetailPageTest : public FinanceScreenTest {
 protected:
  // Opens the page for an asset and returns a reference to it. The reference is taken before the
  // pointer is moved away, and open() takes over the ownership.
  ZuVaderezuzDetailPage& show(OrderedJson asset, const std::string& status = "active") {
    auto page = std::make_unique<ZuVaderezuzDetailPage>(ZuVaderezuzAsset::fromMap(asset), status, recordingOpener());
    ZuVaderezuzDetailPage& shown = *page;
    open(std::move(page));
    return shown;
  }
};

TEST(PricePath, SpacesTimesByTheirDistanceAndKeepsFlatAndInstantSeriesDrawable) {
  struct Case {
    const char* name;
    std::vector<ZuVaderezuzChartPoint> points;
    std::vector<std::pair<double, double>> expected;  // on a 100 x 116 canvas
  };
  // In the rising case the times 0, 10 and 40 span 40, so on a width of 100 they land at x 0, 25
  // and 100. The prices 10, 15 and 20 share the 100 units left between margins of 8 at the top and
  // bottom of 116, which gives y 108, 58 and 8. Equal prices or equal times have a span of zero,
  // and the last two cases pin the result to finite coordinates there.
  const Case cases[] = {
      {"one point draws nothing", {{0, 5}}, {}},
      {"rising over uneven times", {{0, 10}, {10, 15}, {40, 20}}, {{0, 108}, {25, 58}, {100, 8}}},
      {"a flat series sits 8 above the bottom", {{0, 50}, {10, 50}}, {{0, 108}, {100, 108}}},
      {"two points at one time", {{7, 10}, {7, 20}}, {{0, 108}, {0, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<double, double>> path;
    // The points are copied into pairs because pairs compare and print with EXPECT_EQ. The
    // comparison is exact, without a tolerance.
    for (const PricePoint& point : pricePath(c.points, 100, 116)) path.emplace_back(point.x, point.y);
    EXPECT_EQ(path, c.expected) << c.name;
  }
}

TEST_F(DetailPageTest, TwoEqualPricesDrawAHorizontalLineEightAboveTheBottomOfTheChart) {
  OrderedJson asset = validAsset();
  asset["chart"] = chartOf({{kMarch5, 40}, {kMarch7, 40}});
  show(asset);
  Gtk::Widget& chart = waitFor("zu-vaderezuz-price-chart");
  // A frame has to be drawn before the allocation and the pixels below mean anything.
  diro::testing::pumpFrame(chart);
  const int width = chart.get_allocated_width();
  const int height = chart.get_allocated_height();
  ASSERT_EQ(height, 180);
  const ui::Argb primary = ui::Theme::of(chart).colorScheme.primary;
  // The three columns are near the left end, in the middle and near the right end, so a line that
  // stops short or slopes fails. With a height of 180 the line is expected at y 172, while y 166
  // and y 8 must be fully transparent.
  for (int x : {2, width / 2, width - 3}) {
    EXPECT_EQ(drawnPixel(chart, x, height - 8), primary) << "the line at x " << x;
    EXPECT_EQ(ui::alphaOf(drawnPixel(chart, x, height - 14)), 0) << "above the line at x " << x;
    EXPECT_EQ(ui::alphaOf(drawnPixel(chart, x, 8)), 0) << "no line at the top at x " << x;
  }
  const std::string text = textOf(window);
  EXPECT_NE(text.find("High: $40.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Low: $40.00\n"), std::string::npos);
  // The spoken summary belongs to the chart's parent and not to the drawing widget itself.
  EXPECT_EQ(chart.get_parent()->get_accessible()->get_name(),
            "Price history: 2 observations. First $40.00, latest $40.00.");
  EXPECT_EQ(textOf(find(window, "zu-vaderezuz-price-days")),
            ZuVaderezuzDetailPage::dayOf(kMarch5) + "\n" + ZuVaderezuzDetailPage::dayOf(kMarch7) + "\n");
}

TEST_F(DetailPageTest, TheRestrictedViewShowsNoPriceChartOrFiguresAndOffersBothHttpsSources) {
  OrderedJson asset = validAsset();
  // This value alone selects the restricted view. The asset still carries a chart, so the absent
  // widgets below show that the page withholds data it has.
  asset["presentation"] = "selections-only";
  asset["chart"] = chartOf({{kMarch5, 40}, {kMarch7, 41}});
  asset["googleUrl"] = "https://finance.example.test/quote/BTC";
  asset["study"]["projectionYears"] = {2024, 2025};
  // The hit rate is given as a plain percentage: 60 must appear as +60.00%.
  asset["study"]["hitRatePct"] = 60;
  show(asset, "stale");
  waitFor("zu-vaderezuz-detail");
  for (const char* key : {"zu-vaderezuz-detail-price", "zu-vaderezuz-price-chart", "zu-vaderezuz-price-history",
                          "zu-vaderezuz-metrics"}) {
    EXPECT_EQ(maybeFind(window, key, ui::Reach::all), nullptr) << key;
  }
  for (const char* line : {"Our Fibonacci analysis", "Dated assessment \u00B7 awaiting fresh review",
                           "Reference gain: +14.20%", "Historical hits: 3 / 5", "Unresolved targets: 0",
                           "Observed attainment: +60.00%. This historical fraction is not a future probability.",
                           "Prior annual periods: 2024, 2025"}) {
    EXPECT_TRUE(showsText(window, line)) << line << "\nin:\n" << textOf(window);
  }
  // The amount is searched for in the text of the whole window, so it would be noticed under a key
  // that the loop above does not name.
  EXPECT_EQ(textOf(window).find("$12.50"), std::string::npos) << "no price anywhere";
  // The expected list below is in the order of these two presses.
  diro::testing::press(window, "zu-vaderezuz-detail-googleUrl");
  diro::testing::press(window, "zu-vaderezuz-detail-sourceUrl");
  diro::testing::pump();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://finance.example.test/quote/BTC", "https://market.example.test/btc"}));
}

TEST_F(DetailPageTest, TheFullViewWordsMissingAndPartialFiguresAsTheyAre) {
  OrderedJson asset = validAsset();
  asset["sourceUrl"] = "http://market.example.test/btc";  // plain HTTP: no source button
  // One observation is too few for a line, so the page must say that history is unavailable, yet
  // it still counts the observation and uses its day for both ends.
  asset["chart"] = chartOf({{kMarch5, 40}});
  asset["ath"] = 90;  // not verified
  // A yield given as a string is not read as a number, so the page must use the wording for a
  // missing dividend.
  asset["dividendYieldPct"] = "2.5";
  asset["historicalFibonacci"] = OrderedJson::array();
  // The string among the entries must be skipped without upsetting the rest. Of the three real
  // years the last two are shown: 2024 with a true zero as +0.00%, and 2025 with an unusable value
  // as not available. A zero and a missing figure must not look alike.
  asset["annualReturns"] = {{{"year", 2023}, {"returnPct", 12}}, "not an object",
                            {{"year", 2024}, {"returnPct", 0}}, {{"year", 2025}, {"returnPct", "n/a"}}};
  // The day's 1.5 becomes +1.50%, while the week's value is not a number and the other periods are
  // absent.
  asset["growth"] = {{"day", 1.5}, {"week", "x"}};
  show(asset, "stale");
  waitFor("zu-vaderezuz-detail");
  const std::string text = textOf(window);
  for (const char* line : {"Awaiting fresh review. This is a previous assessment.", "Price history \u2022 1 observations",
                           "Chart history is not available for this period.", "2024: +0.00%", "2025: Not available",
                           "Not verified", "+1.50%", "A verified asset summary is not yet available.",
                           "Not available from the current evidence. Rewards and staking yields are not assumed to "
                           "be dividends.",
                           "Two complete annual returns are not available, or they do not produce a positive target.",
                           "Scores are experimental research signals, not guarantees of future returns."}) {
    EXPECT_TRUE(showsText(window, line)) << line << "\nin:\n" << text;
  }
  EXPECT_EQ(text.find("2023:"), std::string::npos) << "only the last two annual returns";
  EXPECT_EQ(text.find("Historical year-start simulations"), std::string::npos);
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-detail-sourceUrl"), nullptr);
  const std::string day = ZuVaderezuzDetailPage::dayOf(kMarch5);
  EXPECT_EQ(textOf(find(window, "zu-vaderezuz-price-days")), day + "\n" + day + "\n") << "one point, both ends";
  // The grid keeps all its 13 cells although several figures are missing, since an unknown figure
  // is worded and not dropped.
  EXPECT_EQ(find<Gtk::FlowBox>(window, "zu-vaderezuz-metrics").get_children().size(), 13u);
}

TEST_F(DetailPageTest, TheDetailPageAtPhoneSizeInEveryPresentation) {
  OrderedJson asset = validAsset();
  // The points lie 0, 1, 1.5 and 2 days after the first, so the screenshots show a line with
  // uneven spacing.
  asset["chart"] = chartOf({{kMarch5, 40}, {kMarch5 + 86400000.0, 43}, {kMarch5 + 1.5 * 86400000.0, 41.5}, {kMarch7, 46}});
  asset["price"] = 46;
  asset["summary"] = "A decentralised payment network with a fixed supply.";
  asset["growth"] = {{"day", 1.2}, {"week", -3.4}, {"month", 8}, {"year", 61.5}, {"inception", 9000}};
  asset["high24h"] = 47;
  asset["low24h"] = 44.5;
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    PresentedScreen screen(look, 360, 720);
    screen.open(std::make_unique<ZuVaderezuzDetailPage>(ZuVaderezuzAsset::fromMap(asset), "stale", recordingOpener()));
    // Each presentation has a window of its own, so the search names screen.window and not the
    // fixture's window.
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return maybeFind(screen.window, "zu-vaderezuz-price-chart"); }, "the chart"));
    diro::testing::pumpFrame(screen.window);
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("zu-vaderezuz-detail-360x720"));
    diro::testing::scroll(find(screen.window, "zu-vaderezuz-price-history"), 8);  // down to the figures
    diro::testing::pumpFrame(screen.window);
    EXPECT_TRUE(diro::testing::expectReadableText(screen.window, "the figures"));
  }
}

TEST_F(DetailPageTest, AFailedSourceSaysSoWhileThePageIsShown) {
  // The failure is set before the press, because the opener is asked during it.
  openFails = true;
  show(validAsset());
  diro::testing::press(window, "zu-vaderezuz-detail-sourceUrl");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Unable to open this source.\n");
}

TEST_F(DetailPageTest, TheLoaderShowsItsWaitItsFailureAndTheLoadedAsset) {
  ScriptedResponse held = ScriptedResponse::text("gone", 404);
  // Holding the reply keeps the loader in its waiting state until release(), so the spinner can be
  // checked without a race.
  held.holdUntil = "first";
  server.route("/zuVaderezuzFeed", held);
  open(std::make_unique<ZuVaderezuzAssetLoader>("key-btc", recordingOpener(), feedDependencies()));
  Gtk::Widget& spinner = waitFor("zu-vaderezuz-asset-loading");
  EXPECT_EQ(spinner.get_accessible()->get_name(), "Loading asset chart and evidence");
  // The request must have reached the server before its query can be read, or at(0) would find no
  // entry.
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return server.heldCount("first") == 1; }, "the held request"));
  EXPECT_EQ(server.requests().at(0).query, "asset=key-btc");
  server.release("first");
  waitFor("zu-vaderezuz-asset-retry");
  EXPECT_TRUE(showsText(window, "Unable to load asset history."));
  EXPECT_TRUE(showsText(window, "This asset may have left the shared list. Retry or refresh the research list."));

  OrderedJson asset = validAsset();
  asset["chart"] = chartOf({{kMarch5, 40}, {kMarch7, 44}});
  // The asset goes through text to turn the ordered JSON into the platform::Json that the reply
  // takes. The new route has no hold, so the retry is answered at once.
  server.route("/zuVaderezuzFeed", ScriptedResponse::json({{"status", "active"}, {"asset", platform::Json::parse(asset.dump())}}));
  diro::testing::press(window, "zu-vaderezuz-asset-retry");
  waitFor("zu-vaderezuz-price-chart");
  // One failed request and one retry make two. A higher count would mean that the loader also
  // retries by itself.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(showsText(window, "Asset btc"));
}

}  // namespace
}  // namespace diro::finance
