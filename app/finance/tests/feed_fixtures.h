#pragma once

// Feed elements and assets that pass every rule, for tests to break one member at a time.

#include <diro/platform/json.h>

#include <string>

namespace diro::finance::testing {

using platform::OrderedJson;

// An eligible asset with a positive projected gain and 3 hits in 5 observed targets.
OrderedJson validAsset(const std::string& id = "btc", const std::string& source = "coingecko");
// {"key", "status": "active", "asset"} around `asset`.
OrderedJson listedElement(OrderedJson asset, const std::string& status = "active",
                          const std::string& key = "key-1");
// A reply whose rankings hold the given lists.
OrderedJson feedReply(OrderedJson projected, OrderedJson historical = OrderedJson::array(),
                      OrderedJson stale = OrderedJson::array());
// `count` valid elements with ids "a0", "a1", ...
OrderedJson validList(int count);

}  // namespace diro::finance::testing
