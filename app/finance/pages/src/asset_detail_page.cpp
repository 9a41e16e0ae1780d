/*
 * Shows one asset as a scrolling page of text, figures, a price chart and links, and fetches that
 * asset by its key when only the key is known. The detail page is built once, in its constructor,
 * from an asset it owns, and takes either a short form without prices or the full form. The loader
 * goes from a spinner to the detail page or to a failure view with a retry, which starts the same
 * load again. Each load opens a new generation, so a late result of an earlier one must not reach
 * the screen.
 */
#include <diro/finance/pages/asset_detail_page.h>

#include <diro/finance/pages/finance_frame.h>
#include <diro/finance/zu_vaderezuz_format.h>
#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/finance/zu_vaderezuz_links.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <atkmm/object.h>
#include <glib.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "page_parts.h"
#include "price_painter.h"

namespace diro::finance {

namespace {

using Format = ZuVaderezuzFormat;
using ui::verticalGap;
using ui::wrappingLabel;

constexpr int kPadding = 20;
constexpr int kMetricWidth = 148;
constexpr int kChartHeight = 180;
// Beyond this many milliseconds from the epoch no calendar date can be named.
constexpr double kLastRepresentableTime = 8.64e15;

const OrderedJson& member(const OrderedJson& object, std::string_view key) { return zuVaderezuzMember(object, key); }

// Gives a string without its JSON quotes and other values as JSON text: the number 2024 and the
// string "2024" both read 2024. A null would read as the word null, so callers that want other
// words test for it first.
std::string asSent(const OrderedJson& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string nameLine(const ZuVaderezuzAsset& asset) { return asset.symbol() + " \u2022 " + asset.kind(); }

// A scrolling column padded 20 pixels, in the finance page frame.
std::unique_ptr<Gtk::Widget> framedColumn(std::unique_ptr<Gtk::Box> column) {
  // Ownership of the column passes to the scroller through Gtk::manage, so a caller has to finish
  // filling the column first. With horizontal scrolling off, the column keeps to the width of the
  // page and its labels wrap.
  column->set_border_width(kPadding);
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_vexpand(true);
  scroller->add(*Gtk::manage(column.release()));
  return zuVaderezuzPageFrame(std::move(scroller));
}

std::unique_ptr<Gtk::Box> newColumn() { return std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4); }

Gtk::Widget& metric(const std::string& name, const std::string& value) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // 148 pixels is a minimum, not a fixed width. It keeps the cells of the metrics row alike, while
  // the height follows the wrapped text.
  box->set_size_request(kMetricWidth, -1);
  box->set_margin_top(10);
  box->set_margin_bottom(10);
  Gtk::Label& nameLabel = wrappingLabel(name, "diro-body-small");
  Gtk::Label& valueLabel = wrappingLabel(value, "diro-title-medium");
  nameLabel.set_max_width_chars(1);  // wraps inside the box instead of widening it
  valueLabel.set_max_width_chars(1);
  box->pack_start(nameLabel, Gtk::PACK_SHRINK);
  box->pack_start(valueLabel, Gtk::PACK_SHRINK);
  return *box;
}


void put(Gtk::Box& column, Gtk::Widget& widget) { column.pack_start(widget, Gtk::PACK_SHRINK); }
void addText(Gtk::Box& column, const std::string& text, const char* style = nullptr) {
  put(column, wrappingLabel(text, style));
}

}  // namespace

// Turns milliseconds since the epoch into a calendar day in the computer's time zone. The range
// test comes before the cast, because converting NaN or a huge double to time_t is undefined.
// floor() keeps times before 1970 on the right side: -1 ms becomes second -1, the last one of 31
// December 1969 in UTC, where plain truncation would give second 0 and the next day.
std::string ZuVaderezuzDetailPage::dayOf(double time) {
  if (!std::isfinite(time) || std::fabs(time) > kLastRepresentableTime) return "Not available";
  std::time_t seconds = static_cast<std::time_t>(std::floor(time / 1000));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return "Not available";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buffer;
}

ZuVaderezuzDetailPage::ZuVaderezuzDetailPage(ZuVaderezuzAsset asset, std::string status,
                                             ZuVaderezuzOpenSource openLink)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      asset_(std::move(asset)),
      status_(std::move(status)),
      openLink_(std::move(openLink)) {
  ui::setKey(*this, "zu-vaderezuz-detail");
  auto column = newColumn();
  // Only the exact text "selections-only" picks the short form; an asset with another presentation
  // value gets the full page.
  if (member(asset_.data(), "presentation") == "selections-only") {
    buildRestricted(*column);
  } else {
    buildFull(*column);
  }
  pack_start(*Gtk::manage(framedColumn(std::move(column)).release()), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// The short form leaves out price, chart and growth figures and points to the market source for
// them. It still gives the study's figures, the dates of the assessment and of its input, and up
// to two links.
void ZuVaderezuzDetailPage::buildRestricted(Gtk::Box& column) {
  const OrderedJson& data = asset_.data();
  // A named local, because member() returns references and those taken from the study must stay
  // valid until the text is built.
  const OrderedJson study = asset_.study();
  addText(column, asset_.name(), "diro-headline-medium");
  addText(column, nameLine(asset_));
  put(column, verticalGap(16));
  addText(column, "Our Fibonacci analysis", "diro-title-large");
  addText(column, "Experimental research selection. Targets have no promised arrival date or return.");
  if (status_ == "stale") addText(column, "Dated assessment \u00B7 awaiting fresh review");
  put(column, verticalGap(12));
  addText(column, "Reference gain: " + Format::pct(member(study, "projectedGainPct")));
  addText(column, "Historical hits: " + asset_.hitSummary());
  addText(column, "Unresolved targets: " + parts::sentAsIs(member(study, "unresolved")));
  addText(column, "Observed attainment: " + Format::pct(member(study, "hitRatePct")) +
                      ". This historical fraction is not a future probability.");
  const OrderedJson& years = member(study, "projectionYears");
  // Years may be numbers or strings, and both are joined alike: [2022, "2023"] reads "2022, 2023".
  // A value that is not an array leaves the line out.
  if (years.is_array()) {
    std::string joined;
    for (const OrderedJson& year : years) joined += (joined.empty() ? "" : ", ") + asSent(year);
    addText(column, "Prior annual periods: " + joined);
  }
  put(column, verticalGap(12));
  addText(column, Format::text(member(study, "basis")));
  addText(column, "Assessment: " + Format::date(member(data, "scoredAt")));
  addText(column, "Input observation: " + Format::date(member(data, "asOf")));
  put(column, verticalGap(20));
  addText(column, "Open a market source for prices, charts and daily, weekly, monthly or yearly views available there.");
  addText(column, Format::text(member(data, "attribution")));
  addLinkButton(column, "Open original market source", "sourceUrl");
  addLinkButton(column, "Open Google Finance", "googleUrl");
}

// Builds the full form from top to bottom; the order of the calls is the order on the page.
// Missing evidence mostly keeps its heading and shows a replacement text, so a reader can tell
// that a figure is absent. The status adds a notice when it is "stale" and changes no figure.
void ZuVaderezuzDetailPage::buildFull(Gtk::Box& column) {
  const OrderedJson& data = asset_.data();
  const OrderedJson study = asset_.study();
  const std::string currency = asset_.currency();
  // Prices go through this helper in the asset's own currency. The USD figures further down call
  // Format::money with "USD" instead and must not use it.
  auto money = [&](const OrderedJson& value) { return Format::money(value, currency); };
  auto moneyOf = [&](double value) { return money(OrderedJson(value)); };
  // A period without a percentage is passed on as JSON null, not as 0, so missing growth is not
  // shown as no growth.
  auto percentOf = [&](const char* period) {
    std::optional<double> value = asset_.percent(period);
    return Format::pct(value ? OrderedJson(*value) : OrderedJson());
  };

  addText(column, asset_.name(), "diro-headline-medium");
  addText(column, nameLine(asset_));
  put(column, verticalGap(16));
  Gtk::Label& price = wrappingLabel(money(member(data, "price")), "diro-headline-large");
  ui::setKey(price, "zu-vaderezuz-detail-price");
  put(column, price);
  addText(column, "Fibonacci research \u00B7 Experimental");
  if (status_ == "stale") {
    put(column, verticalGap(12));
    addText(column, "Awaiting fresh review. This is a previous assessment.");
    put(column, verticalGap(12));
  }

  const std::vector<ZuVaderezuzChartPoint>& chart = asset_.chart();
  const std::string count = std::to_string(chart.size());
  put(column, verticalGap(16));
  addText(column, "Price history \u2022 " + count + " observations", "diro-title-medium");
  put(column, verticalGap(16));
  // A line needs two points. This test also protects the other branch, which dereferences the
  // results of minmax_element and calls front() and back(); none of these may be done on an empty
  // chart.
  if (chart.size() < 2) {
    auto* empty = Gtk::make_managed<Gtk::Box>();
    empty->set_size_request(-1, 100);
    Gtk::Label& notice = wrappingLabel("Chart history is not available for this period.");
    notice.set_xalign(0.5);
    notice.set_justify(Gtk::JUSTIFY_CENTER);
    empty->pack_start(notice, Gtk::PACK_EXPAND_WIDGET);
    put(column, *empty);
  } else {
    // Compares by price alone, so High and Low cover the whole history shown, while the accessible
    // name gives the first and latest prices. For prices 5, 9, 4, 7 the labels say 9 and 4, and
    // the name says 5 and 7.
    auto [low, high] = std::minmax_element(chart.begin(), chart.end(),
                                           [](const auto& a, const auto& b) { return a.price < b.price; });
    auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    ui::setKey(*block, "zu-vaderezuz-price-history");
    // The drawn line has no text for a screen reader, so the block carries the number of
    // observations and the end prices as its name.
    if (auto accessible = block->get_accessible()) {
      accessible->set_name("Price history: " + count + " observations. First " + moneyOf(chart.front().price) +
                           ", latest " + moneyOf(chart.back().price) + ".");
    }
    block->pack_start(wrappingLabel("High: " + moneyOf(high->price), "diro-body-small"), Gtk::PACK_SHRINK);
    auto* painter = Gtk::make_managed<PricePainter>(chart);
    painter->set_size_request(-1, kChartHeight);
    painter->set_hexpand(true);
    block->pack_start(*painter, Gtk::PACK_SHRINK);
    block->pack_start(wrappingLabel("Low: " + moneyOf(low->price), "diro-body-small"), Gtk::PACK_SHRINK);
    put(column, *block);
  }
  // Tested apart from the chart: a single observation draws no line, but its day still appears, as
  // both first and last. Only an empty history has no day row.
  if (!chart.empty()) {
    Gtk::FlowBox& days = parts::wrappingRow(12, 8);
    ui::setKey(days, "zu-vaderezuz-price-days");
    days.set_max_children_per_line(2);
    Gtk::Label& first = wrappingLabel(dayOf(chart.front().time));
    Gtk::Label& last = wrappingLabel(dayOf(chart.back().time));
    last.set_xalign(1);
    days.add(first);
    days.add(last);
    put(column, days);
  }

  put(column, verticalGap(16));
  addText(column, "About this asset", "diro-title-large");
  addText(column, Format::text(member(data, "summary"), "A verified asset summary is not yet available."));
  put(column, verticalGap(16));

  Gtk::FlowBox& metrics = parts::wrappingRow(12, 0);
  ui::setKey(metrics, "zu-vaderezuz-metrics");
  // Only a JSON true counts here. A missing member, a null or the string "true" leaves the
  // all-time high as "Not verified" and the volume under its plain name.
  const bool athVerified = member(data, "athVerified") == true;
  const bool estimated = member(data, "volumeUsdEstimated") == true;
  // The array order is the display order. An estimated volume changes only the label of its
  // figure, not the amount; an unverified all-time high hides the amount itself.
  const std::pair<std::string, std::string> figures[] = {
      {"24-hour high", money(member(data, "high24h"))},
      {"24-hour low", money(member(data, "low24h"))},
      {"All-time low", money(member(data, "atl"))},
      {"Daily growth", percentOf("day")},
      {"Weekly growth", percentOf("week")},
      {"Monthly growth", percentOf("month")},
      {"Yearly growth", percentOf("year")},
      {"Since inception", percentOf("inception")},
      {"All-time high", athVerified ? money(member(data, "ath")) : "Not verified"},
      {"Below all-time high", Format::pct(member(data, "drawdownPct"))},
      {"Gain to revisit high", Format::pct(member(data, "recoveryToAthPct"))},
      {estimated ? "Estimated USD turnover" : "24-hour USD volume", Format::money(member(data, "volumeUsd"), "USD")},
      {"Pool liquidity", Format::money(member(data, "liquidityUsd"), "USD")},
  };
  for (const auto& [name, value] : figures) parts::addToRow(metrics, metric(name, value));
  put(column, metrics);

  addText(column, "Fibonacci evidence", "diro-title-large");
  addText(column, "Projected increase: " + Format::pct(member(study, "projectedGainPct")));
  addText(column, "Historical hits: " + asset_.hitSummary() + " \u00B7 Unresolved: " +
                      parts::sentAsIs(member(study, "unresolved")));
  addText(column, "Observed attainment: " + Format::pct(member(study, "hitRatePct")) +
                      ". This is a historical fraction, not a future probability.");
  const OrderedJson& returns = member(data, "annualReturns");
  if (returns.is_array()) {
    // Entries that are not objects are dropped before the last two are chosen, so they cannot take
    // the place of a real year. The pointers refer into the asset's own data, which stays
    // unchanged here.
    std::vector<const OrderedJson*> objects;
    for (const OrderedJson& element : returns) {
      if (element.is_object()) objects.push_back(&element);
    }
    // Starts two from the end: five objects give indexes 3 and 4, one object gives index 0. The
    // size test is needed because 1 - 2 would wrap around in an unsigned type. The years are not
    // sorted; the last two are those placed last in the array.
    for (std::size_t i = objects.size() > 2 ? objects.size() - 2 : 0; i < objects.size(); ++i) {
      const OrderedJson& year = member(*objects[i], "year");
      addText(column, (year.is_null() ? std::string("Not available") : asSent(year)) + ": " +
                          Format::pct(member(*objects[i], "returnPct")));
    }
  }
  const OrderedJson& limitation = member(data, "historyLimitation");
  if (limitation.is_string()) addText(column, limitation.get<std::string>());

  put(column, verticalGap(16));
  addText(column, "Fibonacci-inspired target", "diro-title-large");
  put(column, verticalGap(8));
  const OrderedJson& fibonacci = member(data, "fibonacci");
  // The target prices use the asset's currency. Without a fibonacci object the section stays and
  // says why there may be no target.
  if (fibonacci.is_object()) {
    addText(column, "Reference gain: " + Format::pct(member(fibonacci, "targetPct")) + "\nReference price: " +
                        money(member(fibonacci, "targetPrice")) + "\nIllustrative 60% profit-taking price: " +
                        money(member(fibonacci, "profitTargetPrice")) +
                        "\nNo arrival date is predicted. This experimental rule is not validated.");
  } else {
    addText(column, "Two complete annual returns are not available, or they do not produce a positive target.");
  }
  // Unlike the figures above, this line has no replacement text: when the value is null, it is
  // left out.
  const OrderedJson& remaining = member(study, "remainingUpsidePct");
  if (!remaining.is_null()) addText(column, "Remaining gain to the frozen reference: " + Format::pct(remaining));

  const OrderedJson& simulations = member(data, "historicalFibonacci");
  // The heading depends on the array having elements, while the loop skips those that are not
  // objects.
  if (simulations.is_array() && !simulations.empty()) {
    put(column, verticalGap(12));
    addText(column, "Historical year-start simulations", "diro-title-medium");
    for (const OrderedJson& simulation : simulations) {
      if (!simulation.is_object()) continue;
      const OrderedJson& year = member(simulation, "issueYear");
      const OrderedJson& audit = member(simulation, "audit");
      const OrderedJson& days = member(audit, "daysToTarget");
      // A run counts as reached only with an audit object whose "reached" is true. With
      // daysToTarget 41 the text is "Reached in 41 days"; with null it is "Reached in an
      // unrecorded number of days". A missing audit reads as not reached.
      std::string outcome = audit.is_object() && member(audit, "reached") == true
                                ? "Reached in " + (days.is_null() ? std::string("an unrecorded number of") : asSent(days)) + " days"
                                : "Not reached in available history";
      addText(column, (year.is_null() ? std::string("Not available") : asSent(year)) + ": " +
                          Format::pct(member(simulation, "targetPct")) + " \u2022 " + outcome);
    }
  }

  put(column, verticalGap(16));
  addText(column, "Dividends and distributions", "diro-title-large");
  const OrderedJson& yield = member(data, "dividendYieldPct");
  addText(column, Format::number(yield) ? "Reported yield: " + Format::pct(yield) + ". Future payments may change."
                                        : "Not available from the current evidence. Rewards and staking yields are "
                                          "not assumed to be dividends.");
  put(column, verticalGap(16));
  addText(column, "Assessment: " + Format::date(member(data, "scoredAt")) + "\nMarket observation: " +
                      Format::date(member(data, "asOf")) + "\n" + Format::text(member(data, "formulaVersion")));
  addText(column, Format::text(member(data, "attribution")));
  addLinkButton(column, "Open original market source", "sourceUrl");
  put(column, verticalGap(16));
  addText(column, Format::text(member(data, "risk"),
                               "Scores are experimental research signals, not guarantees of future returns."));
}

// The member name picks the address and also ends the button's key, so "sourceUrl" gives
// "zu-vaderezuz-detail-sourceUrl"; renaming a data member changes the key too. A value that fails
// the https check gets no button at all.
void ZuVaderezuzDetailPage::addLinkButton(Gtk::Box& column, const std::string& text, const char* memberName) {
  const OrderedJson& value = member(asset_.data(), memberName);
  if (!zuVaderezuzHttpsAddress(value)) return;
  Gtk::Button& button = parts::iconTextButton(text, std::string("zu-vaderezuz-detail-") + memberName);
  // Copied into the click handler, which runs long after this method has returned.
  std::string whole = value.get<std::string>();
  button.signal_clicked().connect([this, whole] { open(whole); });
  put(column, button);
}

void ZuVaderezuzDetailPage::open(const std::string& text) {
  // The whole text is the address; one that does not parse fails as an opening would.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  // The parsed form serves only as a test and is freed at once; the opener gets the text
  // unchanged. For text that does not parse, an empty opener is handed on, so both cases go
  // through the same call and the same failure message.
  ZuVaderezuzOpenSource opener = uri ? openLink_ : ZuVaderezuzOpenSource();
  if (uri) g_uri_unref(uri);
  lifetime_.spawn(parts::openOrSay(opener, text, lifetime_.ticket(), *this, "Unable to open this source."),
                  "Opening a market source");
}

// Loading starts in the constructor, so the spinner is in place before the box is first shown. The
// key, the feed and the link opener are kept as members because a retry needs them again.
ZuVaderezuzAssetLoader::ZuVaderezuzAssetLoader(std::string assetKey, ZuVaderezuzOpenSource openLink,
                                               ZuVaderezuzFeedDependencies feed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      assetKey_(std::move(assetKey)),
      openLink_(std::move(openLink)),
      feed_(std::move(feed)) {
  ui::setKey(*this, "zu-vaderezuz-asset-loader");
  load();
}

// Used for the first load and for "Try again". The new generation must begin before run() takes
// its ticket; that way the earlier load is outdated and this one is current.
void ZuVaderezuzAssetLoader::load() {
  lifetime_.nextGeneration();
  showLoading();
  lifetime_.spawn(run(), "Loading an asset's history");
}

platform::Task<void> ZuVaderezuzAssetLoader::run() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<ZuVaderezuzListedEntry> entry;
  try {
    auto loading = ZuVaderezuzFeed::loadAsset(assetKey_, feed_);
    entry = co_await std::move(loading);
  } catch (const platform::OperationCancelled&) {
    // A cancelled load is not a failed one: it is passed on and must not bring up the retry view.
    throw;
  } catch (const std::exception&) {
  }
  // Has to stand between the wait and the first change to the view, or an outdated load could
  // replace what a newer one shows.
  ticket.check();
  // An exception and an answer without an entry both end here, since the entry is empty either
  // way. That is why the failure text speaks both of retrying and of an asset that has left the
  // list.
  if (!entry) {
    showFailed();
    co_return;
  }
  showFrame(std::make_unique<ZuVaderezuzDetailPage>(std::move(entry->asset), entry->status, openLink_));
}

void ZuVaderezuzAssetLoader::showLoading() {
  auto column = newColumn();
  put(*column, *Gtk::make_managed<ZuVaderezuzWordmark>());
  put(*column, verticalGap(24));
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  ui::setKey(*spinner, "zu-vaderezuz-asset-loading");
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_size_request(36, 36);
  spinner->start();
  // A spinner has no text of its own, so this name tells a screen reader what is being waited for.
  if (auto accessible = spinner->get_accessible()) accessible->set_name("Loading asset chart and evidence");
  put(*column, *spinner);
  showFrame(framedColumn(std::move(column)));
}

void ZuVaderezuzAssetLoader::showFailed() {
  auto column = newColumn();
  put(*column, *Gtk::make_managed<ZuVaderezuzWordmark>());
  put(*column, verticalGap(24));
  addText(*column, "Unable to load asset history.", "diro-title-medium");
  put(*column, verticalGap(12));
  addText(*column, "This asset may have left the shared list. Retry or refresh the research list.");
  Gtk::Button& retry = parts::button("Try again", "zu-vaderezuz-asset-retry", "diro-filled");
  // The click replaces the view that holds this very button, which showFrame() allows for.
  retry.signal_clicked().connect([this] { load(); });
  put(*column, retry);
  showFrame(framedColumn(std::move(column)));
}

// Swaps the whole content of the loader. shown_ owns the view and the box only displays it, so the
// page must not be passed through Gtk::manage here. On the first call there is no old view to
// remove.
void ZuVaderezuzAssetLoader::showFrame(std::unique_ptr<Gtk::Widget> page) {
  // The old view may be the one whose button is being handled: it goes a little later.
  if (shown_) ui::destroyLater(std::move(shown_));
  shown_ = std::move(page);
  pack_start(*shown_, Gtk::PACK_EXPAND_WIDGET);
  shown_->show_all();
}

}  // namespace diro::finance
