#pragma once

// One researched asset of the shared finance feed: the asset object as the feed sent it (with
// the entry's lookup key stored under "key") and its parsed price history.

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::finance {

using platform::OrderedJson;

struct ZuVaderezuzChartPoint {
  double time = 0;
  double price = 0;
  bool operator==(const ZuVaderezuzChartPoint&) const = default;
};

class ZuVaderezuzAsset {
 public:
  // At most this many leading chart elements are looked at.
  static constexpr std::size_t kChartLimit = 366;

  // FormatError "Invalid asset identity." unless `id` and `name` are texts.
  static ZuVaderezuzAsset fromMap(const OrderedJson& map);

  const OrderedJson& data() const { return data_; }
  const std::vector<ZuVaderezuzChartPoint>& chart() const { return chart_; }

  // The `study` object, else an empty object.
  OrderedJson study() const;
  std::string name() const;
  std::string symbol() const;
  std::string kind() const;
  // The stated currency; "USD" for the crypto sources that price in dollars without saying so.
  std::string currency() const;
  // "<historicalHits> / <historicalObserved>", each 0 when absent.
  std::string hitSummary() const;
  // The `growth` member for `period` ("day", "week", ...) when it is a finite number.
  std::optional<double> percent(const std::string& period) const;

  // The same asset with an entry's lookup key stored under "key" (in place of the asset's own).
  ZuVaderezuzAsset withKey(std::string key) &&;

 private:
  ZuVaderezuzAsset(OrderedJson data, std::vector<ZuVaderezuzChartPoint> chart)
      : data_(std::move(data)), chart_(std::move(chart)) {}

  OrderedJson data_;
  std::vector<ZuVaderezuzChartPoint> chart_;
};

// An asset as a list of the feed holds it, with its feed status ("active", "stale").
struct ZuVaderezuzListedEntry {
  ZuVaderezuzAsset asset;
  std::string status;
};

}  // namespace diro::finance
