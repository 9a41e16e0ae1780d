// The recommendation client against the assistant-backend stand-in: what is refused on the
// device, the request as sent, the checks of the reply, and how the deadline, a sign-out and
// close() stop a call.

#include "task_outcome.h"

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/timer.h>
#include <diro/shopping/shop_errors.h>
#include <diro/shopping/shop_recommendation_client.h>
#include <diro/shopping/testing/shop_recommendations_route.h>
#include <diro/testing/fake_ostrel_backend.h>

#include <diro/testing/look_alikes.h>

#include <gtest/gtest.h>

namespace diro::shopping {
namespace {

using diro::testing::FakeOstrelBackend;
using diro::testing::OstrelScriptedReply;
using platform::Task;
using testing::startTask;

const std::string kInvalidRequest = "Invalid Ostrel Shop recommendation request.";
constexpr const char* kPath = kOstrelShopRecommendationsPath;

// The range starts at 3 and spans the given number of words. That number must equal the word count
// of the text, or building the evidence throws.
accounts::OstrelConquerorPassage passage(const std::string& text, int words) {
  return accounts::OstrelConquerorPassage({.bookId = "b1", .title = "Title", .source = "Source",
                                           .matchedTerm = "oats", .wordStart = 3,
                                           .wordEnd = 3 + words, .text = text});
}

// A coroutine of its own, so that the value is a parameter kept in the coroutine frame and
// outlives the expression that made it.
Task<OrderedJson> readyContext(OrderedJson value) { co_return value; }

class ShopRecommendationClientTest : public ::testing::Test {
 protected:
  // The client member is already built when this body runs, because member initialisers come
  // first. That works since its callbacks capture the fixture and read evidence, token and the
  // rest when they are called; it also lets a test change those fields later without a new client.
  ShopRecommendationClientTest() {
    testing::addShopRecommendationsRoute(backend);
    evidence.emplace("rev-7", std::vector{passage("Rolled oats keep well", 4)});
  }

  std::shared_ptr<DiroOstrelShopRecommendationClient> makeClient(std::string origin = {}) {
    return DiroOstrelShopRecommendationClient::create(
        [this](std::vector<std::string> keywords) -> Task<OstrelShopCodexEvidence> {
          // Recorded before the gate, so a test can wait for this entry and know that the
          // preparation has begun, even while the gate holds it.
          selectedKeywords.push_back(keywords);
          if (passagesGate) co_await *passagesGate;
          if (passageFailure) throw StateError(*passageFailure);
          co_return *evidence;
        },
        [this]() -> Task<std::string> { co_return token; },
        [this] {
          ++accountReads;
          return accountId;
        },
        [this](std::string query) {
          contextQueries.push_back(query);
          return readyContext(OrderedJson{{"hits", OrderedJson::array()}});
        },
        {.origin = origin.empty() ? backend.origin() : origin,
         .makeHttpClient = backend.apiClientFactory(),
         .clock = &clock});
  }

  // The first default keyword has spaces around it, so requests built with the defaults also go
  // through the trimming of keywords.
  OstrelShopRecommendationRequest request(std::string brief = "Breakfast for the week",
                                          std::vector<std::string> keywords = {" oats ", "milk"}) {
    return {.mode = OstrelShopRecommendationMode::request, .brief = std::move(brief),
            .keywords = std::move(keywords)};
  }

  // Starts the call and returns without waiting, so a test can act while it is under way: move the
  // clock, switch the account or close the client.
  std::shared_ptr<testing::TaskOutcome<OstrelShopRecommendationReply>> start(
      OstrelShopRecommendationRequest r) {
    return startTask(client->recommend(std::move(r)));
  }

  // The sentence the call failed with, or "".
  std::string failureOf(OstrelShopRecommendationRequest r) {
    auto outcome = start(std::move(r));
    EXPECT_TRUE(outcome->waitUntilDone());
    return outcome->failure;
  }

  FakeOstrelBackend backend;
  platform::ManualClock clock;
  std::string token = "token-1";
  std::string accountId = "user-1";
  // Every activity check reads the account once.
  int accountReads = 0;
  std::optional<OstrelShopCodexEvidence> evidence;
  std::optional<std::string> passageFailure;
  // Null means that the passages are delivered at once. It must be set before the call starts,
  // because the callback looks at it when it runs.
  std::shared_ptr<platform::Completer<void>> passagesGate;
  std::vector<std::vector<std::string>> selectedKeywords;
  std::vector<std::string> contextQueries;
  // Declared last because makeClient() uses the backend and the clock, and members are initialised
  // in the order of declaration. The client is also the first member to be released.
  std::shared_ptr<DiroOstrelShopRecommendationClient> client = makeClient();
};

TEST_F(ShopRecommendationClientTest, SendsOneCheckedRequestAndReadsTheReply) {
  // Moves the clock off its starting value, so the request id compared below must come from the
  // clock's present time.
  clock.advance(platform::Milliseconds(1234));
  auto outcome = start(request("  Breakfast for the week \n"));
  ASSERT_TRUE(outcome->waitUntilDone());
  ASSERT_EQ(outcome->failure, "");
  const OstrelShopRecommendationReply& reply = *outcome->value;
  EXPECT_EQ(reply.interpretation(), "Simple staples for the week.");
  ASSERT_EQ(reply.searchConcepts().size(), 1u);
  EXPECT_EQ(reply.searchConcepts()[0].query(), "rolled oats 42 oz");
  EXPECT_EQ(reply.catalogCards(), std::vector<OrderedJson>{testing::shopCatalogCard("1")});
  EXPECT_FALSE(reply.guidance());

  // The context lookup gets the brief as typed, with its outer white space, while the body carries
  // the trimmed one. The keywords are already trimmed when the passages are selected.
  EXPECT_EQ(contextQueries, std::vector<std::string>{"  Breakfast for the week \n"});
  EXPECT_EQ(selectedKeywords, (std::vector<std::vector<std::string>>{{"oats", "milk"}}));
  const auto sent = backend.requests(kPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].headers.get("X-Firebase-Auth"), "token-1");
  EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(sent[0].headers.get("Accept"), "application/json");
  // The id is the clock time in microseconds. It can be computed after the call because the manual
  // clock has not moved since.
  const std::string micros = std::to_string(
      std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count());
  // The whole text is compared, which pins the order of the keys and shows that an empty candidate
  // list is still sent. The owner is the account id behind a "firebase:" prefix, and the word
  // range 3 to 7 comes from the four-word passage.
  EXPECT_EQ(sent[0].body,
            R"({"protocol":"ostrel.shop.recommendations.v1","requestId":")" + micros +
                R"(","mode":"request","brief":"Breakfast for the week","keywords":["oats","milk"],)"
                R"("corpusRevision":"rev-7","ul":{"owner":"firebase:user-1","context":{"hits":[]}},)"
                R"("passages":[{"bookId":"b1","title":"Title","source":"Source","matchedTerm":"oats",)"
                R"("wordStart":3,"wordEnd":7,"text":"Rolled oats keep well"}],"catalogCandidates":[]})");
}

TEST_F(ShopRecommendationClientTest, GuidanceGoesOutAsTheSecondProtocolAndMustComeBack) {
  OstrelShopRecommendationRequest guided = request();
  guided.guidance = OstrelShopGuidanceContext{"compare", OstrelShopGuidanceTrigger::stageHandoff};
  auto outcome = start(guided);
  ASSERT_TRUE(outcome->waitUntilDone());
  ASSERT_EQ(outcome->failure, "");
  EXPECT_EQ(outcome->value->guidance(), guided.guidance);
  const OrderedJson body = backend.requestBodies(kPath).at(0);
  EXPECT_EQ(body["protocol"], "ostrel.shop.recommendations.v2");
  // Key order matters here: protocol comes first and guidance directly after it. Looking the keys
  // up by name would not show that.
  EXPECT_EQ(body.begin().key(), "protocol");
  EXPECT_EQ(std::next(body.begin()).key(), "guidance");
  EXPECT_EQ(body["guidance"].dump(), R"({"stage":"compare","trigger":"stage_handoff"})");

  // The altered trigger is a valid value by itself, so the refusal shows that the reply is
  // compared with the guidance that was sent.
  backend.scriptNext(kPath, {.edit = [](OrderedJson& reply, const OrderedJson&) {
                       reply["guidance"]["trigger"] = "user_turn";
                     }});
  EXPECT_EQ(failureOf(guided), "Invalid Shop guidance response.");
  // Its two keys may come in either order.
  backend.scriptNext(kPath, {.edit = [](OrderedJson& reply, const OrderedJson&) {
                       reply["guidance"] = OrderedJson{{"trigger", "stage_handoff"}, {"stage", "compare"}};
                     }});
  EXPECT_EQ(failureOf(guided), "");
}

TEST_F(ShopRecommendationClientTest, RefusesOnTheDeviceBeforeAnythingIsFetched) {
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back("k" + std::to_string(i));
  std::vector<std::string> twentyOne = twenty;
  twentyOne.push_back("k20");
  OstrelShopRecommendationRequest withCandidate = request();
  withCandidate.catalogCandidates.push_back(OrderedJson::object());
  OstrelShopRecommendationRequest dailyGuided = request();
  dailyGuided.mode = OstrelShopRecommendationMode::daily;
  dailyGuided.guidance = OstrelShopGuidanceContext{"s", OstrelShopGuidanceTrigger::userTurn};

  // The rows cover the brief's length and content, the number of keywords, candidates and guidance
  // in the wrong setting, and then the keywords themselves. Duplicates are found without regard to
  // case, also for accented letters. Guidance is refused in daily mode although the same field is
  // accepted in request mode.
  const std::vector<std::pair<OstrelShopRecommendationRequest, std::string>> refused = {
      {request(std::string(4001, 'a')), kInvalidRequest},
      {request("   "), kInvalidRequest},
      {request("Cereal, and my PIN is 4421"), kInvalidRequest},
      {request("Pay with 4111 1111 1111 1111"), kInvalidRequest},
      {request("Breakfast", {}), kInvalidRequest},
      {request("Breakfast", twentyOne), kInvalidRequest},
      {withCandidate, kInvalidRequest},
      {dailyGuided, kInvalidRequest},
      {request("Breakfast", {"Home", "home"}), "Invalid Ostrel Shop keywords."},
      {request("Breakfast", {"\u00c9t\u00e9", "\u00e9t\u00e9"}), "Invalid Ostrel Shop keywords."},
      {request("Breakfast", {"oats", " "}), "Invalid Ostrel Shop keywords."},
      {request("Breakfast", {std::string(81, 'k')}), "Invalid Ostrel Shop keywords."},
  };
  for (const auto& [r, expected] : refused) {
    SCOPED_TRACE(r.brief.substr(0, 40));
    EXPECT_EQ(failureOf(r), expected);
  }
  // Neither callback ran and no request arrived, so these refusals came before any passages or
  // context were fetched.
  EXPECT_TRUE(selectedKeywords.empty());
  EXPECT_TRUE(contextQueries.empty());
  EXPECT_EQ(backend.requestCount(kPath), 0u);

  accountId = "";
  EXPECT_EQ(failureOf(request()), "Ostrel Shop identity is unavailable.");
  // The account is restored before the token is blanked, so each of the two failures has a single
  // cause.
  accountId = "user-1";
  token = "  ";
  EXPECT_EQ(failureOf(request()), "Ostrel Shop identity is unavailable.");
  EXPECT_EQ(backend.requestCount(kPath), 0u);

  token = "token-1";
  // The limits are inclusive: 4000 characters and 20 keywords pass, as does a keyword of 80
  // characters. These two calls are the only ones counted below.
  EXPECT_EQ(failureOf(request(std::string(4000, 'a'), twenty)), "");
  EXPECT_EQ(failureOf(request("Breakfast", {std::string(80, 'k')})), "");
  EXPECT_EQ(backend.requestCount(kPath), 2u);
}

TEST_F(ShopRecommendationClientTest, ABodyOverTheLimitIsNeverSent) {
  std::string text;
  // A text of 1000 words of 15 letters and 999 spaces has 15,999 bytes, and twenty of them make
  // 319,980. Each passage and their number stay within the evidence limits, so it is the total
  // size of the body that is refused.
  for (int i = 0; i < 1000; ++i) text += (i ? " " : "") + std::string(15, 'w');
  evidence.emplace("rev-7", std::vector<accounts::OstrelConquerorPassage>(20, passage(text, 1000)));
  EXPECT_EQ(failureOf(request()), "Ostrel Shop request is too large.");
  EXPECT_EQ(backend.requestCount(kPath), 0u);

  // Errors of the preparation reach the caller unchanged.
  passageFailure = "No matching Shop Codex passages were found.";
  // The oversized evidence is still in place, but the callback throws before it returns it, so the
  // message is the callback's own.
  EXPECT_EQ(failureOf(request()), "No matching Shop Codex passages were found.");
  EXPECT_EQ(backend.requestCount(kPath), 0u);
}

TEST_F(ShopRecommendationClientTest, ChecksTheReplyFieldByField) {
  using Edit = std::function<void(OrderedJson&)>;
  auto searchConcept = [](const char* key, OrderedJson value) -> Edit {
    return [key, value](OrderedJson& reply) { reply["searchConcepts"][0][key] = value; };
  };
  // Cards get a different id each, while search concepts are copies of the first one. The list is
  // completed before it is assigned, because it reads from the reply it will replace.
  auto many = [](const char* key, int count) -> Edit {
    return [key, count](OrderedJson& reply) {
      OrderedJson list = OrderedJson::array();
      for (int i = 0; i < count; ++i) {
        list.push_back(std::string(key) == "catalogCards" ? testing::shopCatalogCard(std::to_string(i))
                                                          : reply["searchConcepts"][0]);
      }
      reply[key] = list;
    };
  };
  // Each edit breaks one thing in a reply that is otherwise good, so the expected sentence points
  // to a single check. Missing and extra keys give the same refusal, and a value of the wrong type
  // counts as bad text. A link prefix is matched in any case but not inside a longer word:
  // "xhttps:oats" passes. Twelve results and a reason of 500 characters are the largest accepted.
  const std::vector<std::pair<Edit, std::string>> cases = {
      {[](OrderedJson& r) { r["requestId"] = "other"; }, "Invalid Shop recommendation response."},
      {[](OrderedJson& r) { r["protocol"] = "ostrel.shop.recommendations.v2"; },
       "Invalid Shop recommendation response."},
      {[](OrderedJson& r) { r["guidance"] = OrderedJson{{"stage", "s"}, {"trigger", "user_turn"}}; },
       "Invalid Ostrel Shop fields."},
      {[](OrderedJson& r) { r.erase("disclosure"); }, "Invalid Ostrel Shop fields."},
      {searchConcept("query", "see https://example.com"), "Invalid Shop search concept."},
      {searchConcept("query", "HTTP:oats"), "Invalid Shop search concept."},
      {searchConcept("query", "oats //walmart"), "Invalid Shop search concept."},
      {searchConcept("query", "javascript:alert"), "Invalid Shop search concept."},
      {searchConcept("query", "xhttps:oats"), ""},
      {searchConcept("reason", "good\tvalue"), "Invalid Ostrel Shop text."},
      {searchConcept("reason", std::string(501, 'r')), "Invalid Ostrel Shop text."},
      {searchConcept("reason", std::string(500, 'r')), ""},
      {searchConcept("title", "  "), "Invalid Ostrel Shop text."},
      {searchConcept("title", 3), "Invalid Ostrel Shop text."},
      {searchConcept("url", "x"), "Invalid Ostrel Shop fields."},
      {[](OrderedJson& r) { r["searchConcepts"][0] = "oats"; }, "Invalid Shop search concept."},
      {many("catalogCards", 12), ""},
      {many("catalogCards", 13), "Invalid Shop recommendation results."},
      {many("searchConcepts", 13), "Invalid Shop recommendation results."},
      {[](OrderedJson& r) { r["catalogCards"] = OrderedJson::object(); }, "Invalid Shop recommendation results."},
      {[](OrderedJson& r) { r["catalogCards"][0] = 1; }, "Invalid Shop catalog card."},
      {[](OrderedJson& r) { r["catalogCards"][0].erase("brand"); }, "Invalid Ostrel Shop fields."},
      {[](OrderedJson& r) { r["interpretation"] = std::string(12001, 'i'); }, "Invalid Ostrel Shop text."},
      {[](OrderedJson& r) { r["disclosure"] = "line\nbreak"; }, "Invalid Ostrel Shop text."},
  };
  for (const auto& [edit, expected] : cases) {
    SCOPED_TRACE(expected);
    // The edit is copied into the script because it runs later, when the backend makes the reply.
    backend.scriptNext(kPath, {.edit = [edit](OrderedJson& reply, const OrderedJson&) { edit(reply); }});
    EXPECT_EQ(failureOf(request()), expected);
  }

  // Success means status 200 alone, so 201 is refused as well. An array is valid JSON but not the
  // object that is needed, and the byte 0xFF is not valid UTF-8. A reply of exactly the size limit
  // passes; one byte more does not.
  const std::vector<std::pair<OstrelScriptedReply, std::string>> bodies = {
      {{.status = 201}, "Ostrel Shop recommendations are unavailable."},
      {{.status = 302}, "Ostrel Shop recommendations are unavailable."},
      {{.body = "[]"}, "Invalid Ostrel Shop response."},
      {{.body = "{\"protocol\":\"\xff\"}"}, "Invalid Ostrel Shop response."},
      {{.body = "not json"}, "Invalid Ostrel Shop response."},
      {{.paddedTo = kOstrelShopReplyLimit}, ""},
      {{.paddedTo = kOstrelShopReplyLimit + 1}, "Ostrel Shop response is too large."},
  };
  for (const auto& [reply, expected] : bodies) {
    SCOPED_TRACE(expected);
    backend.scriptNext(kPath, reply);
    EXPECT_EQ(failureOf(request()), expected);
  }
}

TEST_F(ShopRecommendationClientTest, ASignOutWhileTheReplyDownloadsStopsAtTheNextChunk) {
  // The rest would be too large: only a check at the next chunk says the identity changed.
  backend.scriptNext(kPath, {.paddedTo = 2 * kOstrelShopReplyLimit, .chunkBytes = 65536,
                             .holdChunks = "rest"});
  auto outcome = start(request());
  // Read once for the owner, then checked at the start, after the preparation, before and
  // after the reply's head, and after the first chunk.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return accountReads == 6; },
                                          std::chrono::seconds(20)));
  // The rest is still held, so the switch of account happens between two chunks. Switching after
  // the release could let the size check answer first.
  ASSERT_EQ(backend.heldCount("rest"), 1u);
  accountId = "someone-else";
  backend.release("rest");
  ASSERT_TRUE(outcome->waitUntilDone());
  EXPECT_EQ(outcome->failure, kOstrelShopIdentityChanged);
}

TEST_F(ShopRecommendationClientTest, CloseAbortsTheConnectionAndEndsTheClient) {
  backend.scriptNext(kPath, {.hold = "reply"});
  auto outcome = start(request());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend.heldCount("reply") == 1; },
                                          std::chrono::seconds(20)));
  client->close();
  // A second close() must be harmless.
  client->close();
  ASSERT_TRUE(outcome->waitUntilDone());
  EXPECT_EQ(outcome->failure, kOstrelShopIdentityChanged);
  // Looks from the backend's side: the connection itself was dropped while the reply was held, so
  // the call did not merely stop waiting.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return backend.requestsClosedBeforeAnswer() == 1; },
                                          std::chrono::seconds(20)));
  backend.release("reply");
  // A closed client refuses new calls with the sentence for an invalid request, and the count
  // below stays at 1 because nothing was sent.
  EXPECT_EQ(failureOf(request()), kInvalidRequest);
  EXPECT_EQ(backend.requestCount(kPath), 1u);
}

TEST_F(ShopRecommendationClientTest, OneDeadlineCoversThePreparationAndTheExchange) {
  passagesGate = std::make_shared<platform::Completer<void>>();
  auto preparing = start(request());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !selectedKeywords.empty(); },
                                          std::chrono::seconds(20)));
  clock.advance(kOstrelShopRequestDeadline - platform::Milliseconds(1));
  // Lets whatever is due run first; without it, the check that the call is still open would pass
  // even if the timeout had come one millisecond early.
  platform::drainMainLoop();
  EXPECT_FALSE(preparing->done);
  clock.advance(platform::Milliseconds(1));
  ASSERT_TRUE(preparing->waitUntilDone());
  EXPECT_EQ(preparing->failure, kOstrelShopTimedOut);
  // The gate is completed before it is dropped, so the waiting callback can finish. Clearing it
  // lets the next call prepare without a stop.
  passagesGate->tryComplete();
  passagesGate.reset();

  backend.scriptNext(kPath, {.hold = "late"});
  auto waiting = start(request());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend.heldCount("late") == 1; },
                                          std::chrono::seconds(20)));
  // The second call has a full deadline of its own, counted from its start and not from the first
  // call. The request count of 1 shows that the first one timed out before it sent anything.
  clock.advance(kOstrelShopRequestDeadline);
  ASSERT_TRUE(waiting->waitUntilDone());
  EXPECT_EQ(waiting->failure, kOstrelShopTimedOut);
  EXPECT_EQ(backend.requestCount(kPath), 1u);
  backend.release("late");
}

TEST_F(ShopRecommendationClientTest, OnlyHttpsOrLoopbackOriginsAreAccepted) {
  // The scheme is matched in any case and a port is allowed. Plain HTTP passes for the loopback
  // addresses written as numbers, in IPv4 or IPv6.
  for (const std::string& origin :
       {"https://ostrel.example.test", "HTTPS://ostrel.example.test:8443", "http://127.0.0.1:8080",
        "http://[::1]:9000"}) {
    EXPECT_NO_THROW(makeClient(origin)) << origin;
  }
  std::vector<std::string> refused = {"http://ostrel.example.test", "http://localhost:8080",
                                      "https://user:pw@ostrel.example.test", "ftp://ostrel.example.test",
                                      "https://", "ostrel.example.test", "http://127.0.0.2"};
  for (const std::string& host : diro::testing::lookAlikeHosts("127.0.0.1")) refused.push_back("http://" + host + ":8080");
  for (const std::string& origin : refused) {
    try {
      makeClient(origin);
      // Records the origin that was wrongly accepted and goes on, so one run reports all of them.
      ADD_FAILURE() << origin;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), "Ostrel Shop requires an HTTPS endpoint.");
    }
  }
}

}  // namespace
}  // namespace diro::shopping
