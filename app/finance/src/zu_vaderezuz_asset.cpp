/*
 * Wraps the JSON of one market asset and reads display values out of it on demand. fromMap checks
 * the identity and extracts the chart once, filtered and sorted by time. The other fields stay in
 * data_ and are interpreted by the accessors at each call, some of them with a fallback.
 */
#include <diro/finance/zu_vaderezuz_asset.h>

#include <diro/finance/zu_vaderezuz_format.h>
#include <diro/platform/errors.h>

#include "json_member.h"

#include <algorithm>
#include <cmath>

namespace diro::finance {

namespace {

using detail::memberOr;
using Format = ZuVaderezuzFormat;

bool positive(const std::optional<double>& value) { return value && *value > 0; }

// A point is {time, price} or [time, price, ...]; anything else, or a price that is not
// above zero, is no point.
std::optional<ZuVaderezuzChartPoint> pointOf(const OrderedJson& element) {
  std::optional<double> time;
  std::optional<double> price;
  if (element.is_object()) {
    auto t = element.find("time");
    auto p = element.find("price");
    if (t == element.end() || p == element.end()) return std::nullopt;
    time = Format::number(*t);
    price = Format::number(*p);
  } else if (element.is_array() && element.size() >= 2) {
    time = Format::number(element[0]);
    price = Format::number(element[1]);
  } else {
    return std::nullopt;
  }
  if (!time || !positive(price)) return std::nullopt;
  return ZuVaderezuzChartPoint{*time, *price};
}

// A string is returned as it is because dump() would add quotes: the number 3 and the text "3"
// both give 3.
std::string countText(const OrderedJson& value) {
  if (value.is_null()) return "0";
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

ZuVaderezuzAsset ZuVaderezuzAsset::fromMap(const OrderedJson& map) {
  if (!map.is_object() || !memberOr(map, "id").is_string() || !memberOr(map, "name").is_string()) {
    throw FormatError("Invalid asset identity.");
  }
  std::vector<ZuVaderezuzChartPoint> chart;
  const OrderedJson& points = memberOr(map, "chart");
  if (points.is_array()) {
    // The limit applies to raw elements, before invalid ones are dropped, so bad points use up
    // room and the chart can end up shorter than kChartLimit.
    std::size_t considered = std::min(points.size(), kChartLimit);
    chart.reserve(considered);
    for (std::size_t i = 0; i < considered; ++i) {
      if (auto point = pointOf(points[i])) chart.push_back(*point);
    }
    std::stable_sort(chart.begin(), chart.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
  }
  return ZuVaderezuzAsset(map, std::move(chart));
}

// Callable on an rvalue only: it changes the asset in place and moves it out, so the source must
// not be used afterwards.
ZuVaderezuzAsset ZuVaderezuzAsset::withKey(std::string key) && {
  data_["key"] = std::move(key);
  return std::move(*this);
}

// Returns a copy, with an empty object in place of anything that is not an object, so the result
// can be searched without a type check.
OrderedJson ZuVaderezuzAsset::study() const {
  const OrderedJson& study = memberOr(data_, "study");
  return study.is_object() ? study : OrderedJson::object();
}

std::string ZuVaderezuzAsset::name() const {
  return Format::text(memberOr(data_, "name"), "Unnamed asset");
}

std::string ZuVaderezuzAsset::symbol() const { return Format::text(memberOr(data_, "symbol")); }

std::string ZuVaderezuzAsset::kind() const { return Format::text(memberOr(data_, "kind")); }

std::string ZuVaderezuzAsset::currency() const {
  const OrderedJson& source = memberOr(data_, "source");
  // USD is the fallback for these two sources; for others the fallback is empty.
  bool pricedInDollars = source == "coingecko" || source == "geckoterminal";
  return Format::text(memberOr(data_, "currency"), pricedInDollars ? "USD" : "");
}

std::string ZuVaderezuzAsset::hitSummary() const {
  // Counts of 3 and 5 give "3 / 5"; a null count reads as 0, so a null total gives "3 / 0".
  const OrderedJson& study = memberOr(data_, "study");
  return countText(memberOr(study, "historicalHits")) + " / " +
         countText(memberOr(study, "historicalObserved"));
}

std::optional<double> ZuVaderezuzAsset::percent(const std::string& period) const {
  const OrderedJson& growth = memberOr(data_, "growth");
  if (!growth.is_object()) return std::nullopt;
  return Format::number(memberOr(growth, period));
}

}  // namespace diro::finance
