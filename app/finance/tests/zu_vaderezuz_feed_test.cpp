/*
 * Checks the shared list feed twice over: first the rules that accept or refuse a decoded reply,
 * then loading over HTTPS from a loopback server. The rule tests hand JSON straight to fromMap.
 * The request tests script a reply on the server, run the load to its end and look at the feed,
 * the recorded request or the error. A manual clock drives the timeout, so no test has to wait
 * twenty seconds.
 */
#include <diro/finance/zu_vaderezuz_feed.h>
#include <diro/platform/errors.h>
#include <diro/testing/loopback_https_server.h>

#include <gtest/gtest.h>

#include "feed_fixtures.h"
#include "started_task.h"

namespace diro::finance {
namespace {

using namespace std::chrono_literals;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::HttpError;
using platform::HttpFailure;
using platform::runUntilComplete;
using namespace testing;

// Gives the refusal sentence, or an empty text when the reply is accepted.
std::string refusalOf(const OrderedJson& reply) {
  try {
    ZuVaderezuzFeed::fromMap(reply);
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

// Works on a copy and overwrites just the named study members, so the others keep their valid
// values.
OrderedJson withStudy(OrderedJson asset, const OrderedJson& changes) {
  for (const auto& [key, value] : changes.items()) asset["study"][key] = value;
  return asset;
}

OrderedJson one(OrderedJson element) { return OrderedJson::array({std::move(element)}); }

TEST(ZuVaderezuzFeedRules, EachRuleRefusesTheWholeReply) {
  // Each variant starts from a valid asset; ineligible builds on noGain and therefore carries two
  // faults at once.
  OrderedJson noGain = validAsset();
  noGain["study"]["projectedGainPct"] = 0;
  OrderedJson ineligible = noGain;
  ineligible["eligible"] = false;
  OrderedJson noTargets = withStudy(validAsset(), {{"historicalHits", 0}, {"historicalObserved", 0}});
  OrderedJson numberId = validAsset();
  numberId["id"] = 42;

  struct Case {
    const char* name;
    OrderedJson reply;
    std::string refusal;
  };
  // The arguments of feedReply are the projected, historical and stale lists. Rules differ by
  // list: a gain of 0 is refused as projected, yet the ineligible variant passes as retired in the
  // stale list. Likewise 0 of 0 hits is refused as historical only. Counts must be whole but may
  // be written as reals, so 3.0 passes and 2.5 does not.
  const Case cases[] = {
      {"legacy empty picks", {{"picks", OrderedJson::array()}}, ""},
      {"legacy picks with an element", {{"picks", validList(1)}}, "Fibonacci rankings unavailable."},
      {"neither rankings nor picks", {{"catalogCount", 3}}, "Fibonacci rankings unavailable."},
      {"rankings not an object", {{"rankings", OrderedJson::array()}, {"picks", validList(1)}},
       "Fibonacci rankings unavailable."},
      {"200 elements", feedReply(validList(200)), ""},
      {"201 elements", feedReply(validList(201)), "Invalid research list."},
      {"201 stale elements", feedReply(OrderedJson::array(), OrderedJson::array(), validList(201)),
       "Invalid research list."},
      {"a list that is an object", feedReply(OrderedJson::object()), "Invalid research list."},
      {"an element that is a text", feedReply(OrderedJson::array({"btc"})), "Invalid research asset."},
      {"an asset that is a list", feedReply(one({{"status", "active"}, {"asset", OrderedJson::array()}})),
       "Invalid research asset."},
      {"an id that is a number", feedReply(one(listedElement(numberId))), "Invalid asset identity."},
      {"active projected with gain 0", feedReply(one(listedElement(noGain))),
       "Projected annual basis unavailable."},
      {"the same element stale", feedReply({}, {}, one(listedElement(ineligible, "retired"))), ""},
      {"a stale status in a ranking", feedReply(one(listedElement(validAsset(), "stale"))),
       "Asset is not a current research candidate."},
      {"eligible as a text", feedReply(one(listedElement([] {
         // The text "true" must not pass for the boolean.
         OrderedJson asset = validAsset();
         asset["eligible"] = "true";
         return asset;
       }()))),
       "Asset is not a current research candidate."},
      {"more hits than observed",
       feedReply(one(listedElement(withStudy(validAsset(), {{"historicalHits", 3}, {"historicalObserved", 2}})))),
       "Historical evidence unavailable."},
      {"fractional hits",
       feedReply(one(listedElement(withStudy(validAsset(), {{"historicalHits", 2.5}, {"historicalObserved", 4}})))),
       "Historical evidence unavailable."},
      {"whole reals",
       feedReply(one(listedElement(withStudy(validAsset(), {{"historicalHits", 3.0}, {"historicalObserved", 4.0}})))),
       ""},
      {"hits as a text",
       feedReply(one(listedElement(withStudy(validAsset(), {{"historicalHits", "3"}})))),
       "Historical evidence unavailable."},
      {"no study", feedReply({}, {}, one(listedElement([] {
         // Even the stale list, which waives eligibility, needs the historical counts.
         OrderedJson asset = validAsset();
         asset.erase("study");
         return asset;
       }()))),
       "Historical evidence unavailable."},
      {"0 of 0 projected", feedReply(one(listedElement(noTargets))), ""},
      {"0 of 0 stale", feedReply({}, {}, one(listedElement(noTargets))), ""},
      {"0 of 0 historical", feedReply({}, one(listedElement(noTargets))),
       "Historical targets unavailable."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf(c.reply), c.refusal) << c.name;
  }
}

TEST(ZuVaderezuzFeedRules, KeepsOrderStoresEntryKeysAndJoinsRankings) {
  // This asset carries a key of its own so that the test can tell it from the key of the list
  // entry, which has to win.
  OrderedJson keyed = validAsset("eth");
  keyed["key"] = "asset's own key";
  OrderedJson unkeyed = listedElement(validAsset("sol"));
  // An entry without a key still loads, and its asset gets an empty key.
  unkeyed.erase("key");
  OrderedJson reply = feedReply(
      OrderedJson::array({listedElement(validAsset("btc"), "active", "k-btc"),
                          listedElement(keyed, "active", "k-eth"), unkeyed}),
      OrderedJson::array({listedElement(validAsset("doge"), "active", "k-doge"),
                          listedElement(validAsset("eth"), "active", "k-eth-2")}));

  ZuVaderezuzFeed feed = ZuVaderezuzFeed::fromMap(reply);

  ASSERT_EQ(feed.projected().size(), 3u);
  EXPECT_EQ(feed.projected()[1].asset.data()["key"], "k-eth");
  EXPECT_EQ(feed.projected()[1].asset.data().begin().key(), "id") << "the key keeps its place";
  EXPECT_EQ(feed.projected()[2].asset.data()["key"], "");
  EXPECT_EQ(feed.data()["catalogCount"], 1200);
  std::vector<std::string> picks;
  for (const auto& entry : feed.picks()) picks.push_back(entry.asset.data()["key"]);
  // Rankings are joined by asset id. The projected order btc, eth, sol comes first and doge is
  // appended; eth is in both lists, so it keeps its projected place but takes the historical
  // entry, k-eth-2.
  EXPECT_EQ(picks, (std::vector<std::string>{"k-btc", "k-eth-2", "", "k-doge"}));
}

class ZuVaderezuzFeedRequests : public ::testing::Test {
 protected:
  // The dependencies point at the fixture's clock, so a load must not outlive the fixture.
  ZuVaderezuzFeedDependencies dependencies() {
    return {.origin = "https://functions.example.test",
            .makeHttpClient = server.httpClientFactory(),
            .clock = &clock};
  }
  // Replaces the route and loads once. It catches any standard exception, so transport and format
  // failures both come back as text; an empty text means success.
  std::string failureOf(ScriptedResponse response) {
    server.route("/zuVaderezuzFeed", std::move(response));
    try {
      runUntilComplete(ZuVaderezuzFeed::load(dependencies()));
      return "";
    } catch (const std::exception& error) {
      return error.what();
    }
  }

  LoopbackHttpsServer server{{"functions.example.test"}};
  platform::ManualClock clock;
};

TEST_F(ZuVaderezuzFeedRequests, LoadsTheSharedListWithAPlainGet) {
  // The fixture's ordered JSON is dumped and parsed again to get the JSON type the server takes.
  server.route("/zuVaderezuzFeed", ScriptedResponse::json(platform::Json::parse(feedReply(validList(2)).dump())));

  ZuVaderezuzFeed feed = runUntilComplete(ZuVaderezuzFeed::load(dependencies()));

  EXPECT_EQ(feed.projected().size(), 2u);
  // The count comes first because the checks below index the first request; it also rules out a
  // second one.
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& request = server.requests()[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.query, "");
  // The list is shared by everyone, so the request must carry no user credentials.
  EXPECT_FALSE(request.headers.contains("Authorization"));
  EXPECT_FALSE(request.headers.contains("X-Firebase-Auth"));
}

TEST_F(ZuVaderezuzFeedRequests, RefusesReplies) {
  std::string fits = feedReply(validList(1)).dump();
  // Trailing spaces are legal after a JSON value, so the body reaches the limit and still parses.
  // The unpadded body must be shorter than the limit, or the unsigned subtraction would wrap.
  std::string atLimit = fits + std::string(ZuVaderezuzFeed::kBodyLimit - fits.size(), ' ');
  struct Case {
    const char* name;
    ScriptedResponse response;
    std::string failure;
  };
  // Size and status are tested with bodies that would otherwise be good, so those two alone cause
  // the refusal. The last body has 201 elements, which shows that the sentence from fromMap
  // reaches the caller unchanged.
  const Case cases[] = {
      {"3,000,000 bytes", ScriptedResponse::text(atLimit, 200, "application/json"), ""},
      {"3,000,001 bytes", ScriptedResponse::text(atLimit + " ", 200, "application/json"),
       "Shared list unavailable."},
      {"status 503", ScriptedResponse::text(fits, 503, "application/json"), "Shared list unavailable."},
      {"status 204", ScriptedResponse::text("", 204, "application/json"), "Shared list unavailable."},
      {"a list", ScriptedResponse::text("[]", 200, "application/json"), "Invalid market list."},
      {"a bad element", ScriptedResponse::text(feedReply(validList(201)).dump(), 200, "application/json"),
       "Invalid research list."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(c.response), c.failure) << c.name;
  }
}

TEST_F(ZuVaderezuzFeedRequests, ReadsTheDeclaredCharset) {
  OrderedJson reply = feedReply(validList(1));
  std::string body = reply.dump();
  // The accented letter is the single byte E9 in Latin-1 and the pair C3 A9 in UTF-8, so decoding
  // with the wrong charset gives a different name.
  std::string latin1Name = "Caf\xE9";
  std::string utf8Name = "Caf\xC3\xA9";
  auto replace = [&](std::string text, const std::string& name) {
    // The 8 is the length of "Asset a0". If the fixture's name changed, find would return npos and
    // replace would throw.
    text.replace(text.find("Asset a0"), 8, name);
    return text;
  };
  struct Case {
    const char* name;
    std::string body;
    std::string contentType;
  };
  const Case cases[] = {
      {"JSON without a charset is UTF-8", replace(body, utf8Name), "application/json"},
      {"declared Latin-1", replace(body, latin1Name), "application/json; charset=ISO-8859-1"},
      {"text without a charset is Latin-1", replace(body, latin1Name), "text/plain"},
      {"declared UTF-8", replace(body, utf8Name), "text/plain; charset=\"utf-8\""},
  };
  for (const Case& c : cases) {
    server.route("/zuVaderezuzFeed", ScriptedResponse::text(c.body, 200, c.contentType));
    ZuVaderezuzFeed feed = runUntilComplete(ZuVaderezuzFeed::load(dependencies()));
    // Whatever the bytes on the wire, the name must arrive as UTF-8.
    EXPECT_EQ(feed.projected().at(0).asset.name(), utf8Name) << c.name;
  }
}

TEST_F(ZuVaderezuzFeedRequests, AStalledReplyTimesOutAfterTwentySecondsOnTheClock) {
  ScriptedResponse stalled = ScriptedResponse::json(platform::Json::parse(feedReply(validList(1)).dump()));
  // Nothing in this test releases this label, so the reply stays held.
  stalled.holdUntil = "never";
  server.route("/zuVaderezuzFeed", stalled);

  auto load = startTask(ZuVaderezuzFeed::load(dependencies()));
  // The clock may move only once the server holds the request; advanced earlier, it could pass
  // before the load had begun waiting.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.heldCount("never") == 1; }, 10s));
  clock.advance(19999ms);
  // Lets pending work run first; otherwise a load that had timed out too early could still look
  // unfinished.
  platform::drainMainLoop();
  EXPECT_FALSE(load.done());
  // The last millisecond completes 20,000, which pins the limit exactly.
  clock.advance(1ms);
  ASSERT_TRUE(load.finish());

  // Rethrowing needs a stored error, so its presence is asserted first.
  ASSERT_TRUE(load.state->error);
  try {
    std::rethrow_exception(load.state->error);
  } catch (const HttpError& error) {
    EXPECT_EQ(error.failure(), HttpFailure::timedOut);
  }
}

TEST_F(ZuVaderezuzFeedRequests, LoadsOneAssetByItsKey) {
  server.route("/zuVaderezuzFeed", [](const diro::testing::RecordedRequest& request) {
    // The key "a b/c&d" has to arrive escaped. A raw & would start a second parameter, the
    // comparison would fail and the request would end in the 404 below.
    if (request.query == "asset=a%20b%2Fc%26d") {
      return ScriptedResponse::json({{"status", "stale"}, {"asset", platform::Json::parse(validAsset().dump())}});
    }
    // The asset is valid here, so the status alone must cause the refusal, although retired is
    // accepted in the stale list of the feed.
    if (request.query == "asset=retired") {
      return ScriptedResponse::json({{"status", "retired"}, {"asset", platform::Json::parse(validAsset().dump())}});
    }
    if (request.query == "asset=no-asset") return ScriptedResponse::json({{"status", "active"}});
    return ScriptedResponse::text("missing", 404);
  });

  ZuVaderezuzListedEntry entry =
      runUntilComplete(ZuVaderezuzFeed::loadAsset("a b/c&d", dependencies()));
  EXPECT_EQ(entry.status, "stale");
  EXPECT_EQ(entry.asset.name(), "Asset btc");

  // An unusable reply and a failed status give different sentences, but both arrive as
  // FormatError.
  for (auto [key, failure] : {std::pair{"retired", "Invalid asset history."},
                              std::pair{"no-asset", "Invalid asset history."},
                              std::pair{"unknown", "Asset history unavailable."}}) {
    try {
      runUntilComplete(ZuVaderezuzFeed::loadAsset(key, dependencies()));
      // Without this, a load that wrongly succeeded would pass unnoticed. It records the failure
      // and lets the remaining keys run.
      ADD_FAILURE() << key;
    } catch (const FormatError& error) {
      EXPECT_EQ(std::string(error.what()), failure) << key;
    }
  }
}

}  // namespace
}  // namespace diro::finance
