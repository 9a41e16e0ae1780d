/*
 * Builds the JSON values that finance tests start from. validAsset makes the base object,
 * listedElement wraps one, validList repeats that with numbered ids and keys, and feedReply places
 * finished lists in a reply. Each call returns new values, so a test can change its own without
 * affecting another.
 */
#include "feed_fixtures.h"

namespace diro::finance::testing {

OrderedJson validAsset(const std::string& id, const std::string& source) {
  // The name follows from the id, so "btc" gives "Asset btc", which the portfolio tests compare
  // with.
  return OrderedJson{{"id", id},
                     {"name", "Asset " + id},
                     {"symbol", "SYM"},
                     {"kind", "crypto"},
                     {"source", source},
                     {"sourceUrl", "https://market.example.test/" + id},
                     {"price", 12.5},
                     {"eligible", true},
                     {"asOf", "2026-03-05T07:04:09Z"},
                     {"scoredAt", "2026-03-05T08:00:00Z"},
                     {"study",
                      {{"method", "fibonacci"},
                       {"projectedGainPct", 14.2},
                       {"historicalHits", 3},
                       {"historicalObserved", 5}}}};
}

OrderedJson listedElement(OrderedJson asset, const std::string& status, const std::string& key) {
  return OrderedJson{{"key", key}, {"status", status}, {"asset", std::move(asset)}};
}

OrderedJson feedReply(OrderedJson projected, OrderedJson historical, OrderedJson stale) {
  // A nested list made up of pairs that begin with a text becomes an object, so rankings is not an
  // array.
  return OrderedJson{{"rankings", {{"projected", std::move(projected)},
                                   {"historical", std::move(historical)}}},
                     {"stale", std::move(stale)},
                     {"catalogCount", 1200}};
}

OrderedJson validList(int count) {
  OrderedJson list = OrderedJson::array();
  // A count of zero or less gives an empty array.
  for (int i = 0; i < count; ++i) {
    list.push_back(listedElement(validAsset("a" + std::to_string(i)), "active",
                                 "key-" + std::to_string(i)));
  }
  return list;
}

}  // namespace diro::finance::testing
