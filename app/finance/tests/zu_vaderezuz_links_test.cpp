/*
 * Checks how the links turn a loosely typed value into an address that may be opened, and how an
 * asset search address is put together from the settings, the search text and the choice between
 * the ordinary and the crypto currency site.
 */
#include <diro/finance/zu_vaderezuz_links.h>

#include <gtest/gtest.h>

namespace diro::finance {
namespace {

TEST(ZuVaderezuzLinks, OnlyHttpsAddressesOpen) {
  struct Case {
    OrderedJson value;
    std::optional<std::string> address;
  };
  // The scheme matches in either case and the address comes back as written; a number or null
  // gives no address, as an empty text does.
  const Case cases[] = {
      {"https://market.example.test/btc?x=1", "https://market.example.test/btc?x=1"},
      {"HTTPS://market.example.test/btc", "HTTPS://market.example.test/btc"},
      {"http://market.example.test/btc", std::nullopt},
      {"market.example.test/btc", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"", std::nullopt},
      {42, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(zuVaderezuzHttpsAddress(c.value), c.address) << c.value.dump();

  // Only the first 2000 characters of a text count.
  std::string longAddress = "https://market.example.test/" + std::string(2100, 'a');
  // The text is 28 + 2100 = 2128 characters long, so its last 128 are dropped.
  EXPECT_EQ(zuVaderezuzHttpsAddress(longAddress), longAddress.substr(0, 2000));
}

TEST(ZuVaderezuzLinks, TheAssetSearchAsksForOneSiteWithTheText) {
  ZuVaderezuzSearchSettings settings;
  // The ampersand must arrive as %26, since a bare one would end the q parameter.
  EXPECT_EQ(zuVaderezuzAssetSearchAddress(settings, "AC&ME", false),
            "https://www.google.com/search?q=site%3Awww.google.com%2Ffinance%2Fquote%2F%20AC%26ME");
  settings = {.searchHost = "search.example.test", .cryptoCurrencyPrefix = "coins.example.test/currencies/"};
  EXPECT_EQ(zuVaderezuzAssetSearchAddress(settings, "bitcoin cash", true),
            "https://search.example.test/search?q=site%3Acoins.example.test%2Fcurrencies%2F%20bitcoin%20cash");
}

}  // namespace
}  // namespace diro::finance
