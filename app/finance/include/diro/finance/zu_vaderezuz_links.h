#pragma once

// The web addresses the finance screens open: an asset's market links, which open only as
// https addresses, and the web search for an asset the shared list does not hold.
//
//   if (auto address = zuVaderezuzHttpsAddress(asset["sourceUrl"])) co_await openLink(*address);
//   openLink(zuVaderezuzAssetSearchAddress(settings, "ACME", false));

#include <diro/platform/json.h>

#include <optional>
#include <string>

namespace diro::finance {

using platform::OrderedJson;

// `text` when it parses as a web address whose scheme is https in any case.
bool zuVaderezuzIsHttpsAddress(const std::string& text);
// The member's text (its first 2000 characters) when that is an https address; nothing for
// anything else.
std::optional<std::string> zuVaderezuzHttpsAddress(const OrderedJson& value);


// Where the asset search goes. The search engine's host and the two site prefixes (a
// domain and its path) are the product's choice, as is the data provider named under a
// CoinMarketCap asset.
struct ZuVaderezuzSearchSettings {
  std::string searchHost = "www.google.com";
  std::string financeQuotePrefix = "www.google.com/finance/quote/";
  std::string cryptoCurrencyPrefix = "coinmarketcap.com/currencies/";
  std::string attributionDomain = "coinmarketcap.com";
};

// https://<searchHost>/search?q=site:<prefix> <text>, the crypto site's prefix when `crypto`.
std::string zuVaderezuzAssetSearchAddress(const ZuVaderezuzSearchSettings& settings,
                                          const std::string& text, bool crypto);

}  // namespace diro::finance
