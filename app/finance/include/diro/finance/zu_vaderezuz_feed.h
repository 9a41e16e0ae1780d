#pragma once

// The shared finance feed: the two rankings and the stale list the backend publishes under
// "/zuVaderezuzFeed" on the functions origin, and single asset records from the same path.
// Every reply is validated whole: one bad element refuses it, so a feed is either fully valid
// or not delivered. Each request uses a client of its own; nothing is cached.
//
//   ZuVaderezuzFeed feed = co_await ZuVaderezuzFeed::load();
//   for (const auto& entry : feed.projected()) show(entry.asset.name(), entry.status);

#include <diro/finance/zu_vaderezuz_asset.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::finance {

struct ZuVaderezuzFeedDependencies {
  // Nothing: the build's backend functions origin ("https://host").
  std::string origin;
  // Nothing: a plain platform client per request.
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  // Nothing: the system clock. It bounds each whole exchange.
  platform::Clock* clock = nullptr;
  platform::Milliseconds timeout{20000};
};

class ZuVaderezuzFeed {
 public:
  static constexpr std::size_t kBodyLimit = 3'000'000;
  static constexpr std::size_t kListLimit = 200;

  // One request for the shared list. FormatError "Shared list unavailable." for a status
  // other than 200 or an oversized body; the refusals of fromMap; HttpError for a time-out or
  // a broken connection.
  static platform::Task<ZuVaderezuzFeed> load(ZuVaderezuzFeedDependencies dependencies = {});
  // The current record of one asset by its lookup key; FormatError "Asset history
  // unavailable." or "Invalid asset history.".
  static platform::Task<ZuVaderezuzListedEntry> loadAsset(
      std::string key, ZuVaderezuzFeedDependencies dependencies = {});
  static ZuVaderezuzFeed fromMap(const OrderedJson& map);

  const OrderedJson& data() const { return data_; }
  const std::vector<ZuVaderezuzListedEntry>& projected() const { return projected_; }
  const std::vector<ZuVaderezuzListedEntry>& historical() const { return historical_; }
  const std::vector<ZuVaderezuzListedEntry>& stale() const { return stale_; }
  // The two rankings joined by asset id: a historical entry replaces the projected one of the
  // same id in its place.
  std::vector<ZuVaderezuzListedEntry> picks() const;

 private:
  explicit ZuVaderezuzFeed(OrderedJson data) : data_(std::move(data)) {}

  OrderedJson data_;
  std::vector<ZuVaderezuzListedEntry> projected_;
  std::vector<ZuVaderezuzListedEntry> historical_;
  std::vector<ZuVaderezuzListedEntry> stale_;
};

}  // namespace diro::finance
