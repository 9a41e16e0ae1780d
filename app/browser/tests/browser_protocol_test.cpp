#include <diro/browser/browser_address.h>
#include <diro/browser/browser_protocol.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser {
namespace {

using platform::Json;

TEST(BrowserAddressTest, PublicWebAddressRule) {
  struct Case {
    const char* address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://www.example.com/path?q=1#top", true},
      {"https://example.com", true},
      {"https://EXAMPLE.com/", true},
      {"https://www.example.com:443/", true},
      {"https://xn--bcher-kva.example/", true},
      {"http://www.example.com/", false},
      {"https://user@www.example.com/", false},
      {"https://www.example.com:8443/", false},
      {"https://192.168.1.20/", false},
      {"https://[2001:db8::1]/", false},
      {"https://localhost/", false},
      {"https://printer.local/", false},
      {"https://router.home/", false},
      {"https://service.internal/", false},
      {"https://example.test/", false},
      {"https://intranet/", false},
      {"https://www.example.com./", false},
      {"https://bad-.example.com/", false},
      {"https://-bad.example.com/", false},
      {"https://a..example.com/", false},
      {"https://ex%41mple.com/", false},
      {"https://ex_ample.com/", false},
      {"not an address", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allowsPublicBrowserUrl(c.address), c.allowed) << c.address;
  }
  EXPECT_TRUE(allowsPublicBrowserUrl("https://" + std::string(63, 'a') + ".com/"));
  EXPECT_FALSE(allowsPublicBrowserUrl("https://" + std::string(64, 'a') + ".com/"));
}

TEST(BrowserProtocolTest, EndpointAndStreamAddresses) {
  EXPECT_EQ(ostrelBrowserEndpoint("https://api.example.com", "capabilities"),
            "https://api.example.com/api/v1/ostrel/browser/capabilities");
  EXPECT_EQ(ostrelBrowserEndpoint("https://api.example.com/base/", "sessions"),
            "https://api.example.com/base/api/v1/ostrel/browser/sessions");
  EXPECT_EQ(ostrelBrowserStreamAddress("https://api.example.com:8443/", "abc_1-2"),
            "wss://api.example.com:8443/api/v1/ostrel/browser/sessions/abc_1-2/stream");
  EXPECT_NO_THROW(checkBrowserServiceBase("https://api.example.com/base"));
  for (const char* insecure : {"http://api.example.com", "https://u@api.example.com",
                               "https://api.example.com/?x=1", "https://api.example.com/#f",
                               "api.example.com"}) {
    EXPECT_THROW(checkBrowserServiceBase(insecure), FormatError) << insecure;
  }
}

TEST(BrowserProtocolTest, CapabilitiesNeedTheProtocolAndExactTruth) {
  const Json ready{{"protocol", "ostrel.browser.v1"}, {"available", true},
                   {"oauthRedirectAvailable", true}};
  EXPECT_TRUE(acceptsOstrelCapabilities(ready, true));
  Json noOAuth = ready;
  noOAuth["oauthRedirectAvailable"] = "true";
  EXPECT_TRUE(acceptsOstrelCapabilities(noOAuth, false));
  EXPECT_FALSE(acceptsOstrelCapabilities(noOAuth, true));
  Json textTrue = ready;
  textTrue["available"] = 1;
  EXPECT_FALSE(acceptsOstrelCapabilities(textTrue, false));
  Json otherProtocol = ready;
  otherProtocol["protocol"] = "ostrel.browser.v2";
  EXPECT_FALSE(acceptsOstrelCapabilities(otherProtocol, false));
}

TEST(BrowserProtocolTest, SessionRepliesAreReadInTwoSteps) {
  const Json base{{"protocol", "ostrel.browser.v1"}, {"sessionId", "s_1"}};
  EXPECT_EQ(readOstrelSessionId(base), "s_1");
  for (const Json& bad : {Json{{"protocol", "ostrel.browser.v1"}, {"sessionId", "a b"}},
                          Json{{"protocol", "ostrel.browser.v1"}, {"sessionId", std::string(129, 'a')}},
                          Json{{"protocol", "ostrel.browser.v0"}, {"sessionId", "s_1"}},
                          Json{{"protocol", "ostrel.browser.v1"}, {"sessionId", 7}}}) {
    EXPECT_THROW(readOstrelSessionId(bad), FormatError) << bad.dump();
  }
  struct Case {
    const char* name;
    Json extra;
    bool general;
    bool oauth;
    std::string error;  // empty: accepted
    std::int64_t limit;
  };
  const Case cases[] = {
      {"default limit", {{"serverDownloads", true}}, true, false, "", 268435456},
      {"largest limit", {{"serverDownloads", true}, {"serverDownloadMaxBytes", 2147483648}}, true,
       false, "", 2147483648},
      {"limit 0", {{"serverDownloads", true}, {"serverDownloadMaxBytes", 0}}, true, false,
       "Invalid download limit", 0},
      {"limit past 2 GiB", {{"serverDownloads", true}, {"serverDownloadMaxBytes", 2147483649}},
       true, false, "Invalid download limit", 0},
      {"limit as a real", {{"serverDownloads", true}, {"serverDownloadMaxBytes", 1048576.0}},
       true, false, "Invalid download limit", 0},
      {"capability as text", {{"serverDownloads", "yes"}}, true, false,
       "Invalid download capability", 0},
      {"capability as text, merchant", {{"serverDownloads", "yes"}}, false, false,
       "Invalid download capability", 0},
      {"limit not read when off", {{"serverDownloads", false}, {"serverDownloadMaxBytes", 0}},
       true, false, "", 0},
      {"no downloads with a hand-off", {{"serverDownloads", true}, {"serverDownloadMaxBytes", 0}},
       true, true, "", 0},
  };
  for (const Case& c : cases) {
    Json reply = base;
    reply.update(c.extra);
    try {
      const OstrelSessionTerms terms = readOstrelSessionTerms(reply, c.general, c.oauth);
      EXPECT_EQ(c.error, "") << c.name;
      EXPECT_EQ(terms.serverDownloadLimit, c.limit) << c.name;
      EXPECT_EQ(terms.serverDownloads, c.limit > 0) << c.name;
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), c.error) << c.name;
    }
  }
  Json capable = base;
  capable.update(Json{{"keyboard", "surfer.keyboard.v1"}, {"scroll", "surfer.scroll.anchor.v1"}});
  EXPECT_TRUE(readOstrelSessionTerms(capable, true, false).extendedKeyboard);
  EXPECT_TRUE(readOstrelSessionTerms(capable, true, false).scrollAnchor);
  EXPECT_FALSE(readOstrelSessionTerms(capable, false, false).extendedKeyboard);
}

}  // namespace
}  // namespace diro::browser
