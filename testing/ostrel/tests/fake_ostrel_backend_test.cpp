// The assistant backend's stand-in: the checks it makes before answering, its own answers, and
// the scripts that later tests of the study, shop, browser and coordinator clients rely on.

#include <diro/testing/fake_ostrel_backend.h>

#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <gtest/gtest.h>

namespace diro::testing {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Runs a backend that knows one account and a client wired to it. backend_ must be declared before
// client_, which is built from it and destroyed ahead of it.
class FakeOstrelBackendTest : public ::testing::Test {
 protected:
  // Maps "token-alice" to the account "alice"; for other tokens the empty result leads to 401.
  FakeOstrelBackendTest()
      : backend_([](const std::string& token) -> std::optional<std::string> {
          if (token == "token-alice") return "alice";
          return std::nullopt;
        }),
        client_(backend_.httpClientFactory()()) {}

  // Sends one POST and blocks until its response arrives. Passing std::nullopt as the token leaves
  // the header out altogether, which differs from sending an unknown token.
  HttpResponse post(const std::string& path, const std::string& body,
                    std::optional<std::string> token = "token-alice") {
    HttpRequest request;
    request.method = "POST";
    request.url = backend_.origin() + path;
    request.body = body;
    request.contentType = "application/json";
    if (token) request.headers.set("X-Firebase-Auth", *token);
    return platform::runUntilComplete(client_->send(std::move(request)));
  }

  // A well-formed request with a single passage, so the default answer carries one source.
  // "protocol" stays the first member because a test below checks that order.
  static std::string conquerorRequest(const std::string& id) {
    return OrderedJson{{"protocol", "ostrel.conqueror.v1"},
                       {"requestId", id},
                       {"question", "Who?"},
                       {"corpusRevision", "rev-1"},
                       {"passages", OrderedJson::array({{{"bookId", "b1"}, {"title", "Genesis"}}})}}
        .dump();
  }

  FakeOstrelBackend backend_;
  std::shared_ptr<platform::HttpClient> client_;
};

TEST_F(FakeOstrelBackendTest, RefusesUnknownTokensAndRequestsOfAnotherShape) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> token;
    int status;
  };
  // Each case breaks one condition and keeps the others valid, so its status can be traced to that
  // check. The last one sends the id as a number, which the text check refuses.
  const Case cases[] = {
      {"no token", conquerorRequest("1"), std::nullopt, 401},
      {"unknown token", conquerorRequest("1"), "token-bob", 401},
      {"not JSON", "{", "token-alice", 400},
      {"other protocol", OrderedJson{{"protocol", "ostrel.internet.v2"}, {"requestId", "1"}}.dump(),
       "token-alice", 400},
      {"numeric request id", OrderedJson{{"protocol", "ostrel.conqueror.v1"}, {"requestId", 1}}.dump(),
       "token-alice", 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(post(kOstrelConquerorPath, c.body, c.token).status, c.status) << c.name;
  }
  // Refused requests leave no caller behind, yet all five still count as requests received.
  EXPECT_TRUE(backend_.callers(kOstrelConquerorPath).empty());
  EXPECT_EQ(backend_.requestCount(kOstrelConquerorPath), std::size(cases));
}

TEST_F(FakeOstrelBackendTest, AnswersEachRouteForTheRequestItGot) {
  HttpResponse conqueror = post(kOstrelConquerorPath, conquerorRequest("42-0"));
  // Stops the test here on a refusal, before the body is parsed as a reply.
  ASSERT_EQ(conqueror.status, 200);
  OrderedJson reply = OrderedJson::parse(conqueror.body);
  EXPECT_EQ(reply["requestId"], "42-0");
  EXPECT_EQ(reply["corpusRevision"], "rev-1");
  // One passage was sent, so one source comes back.
  EXPECT_EQ(reply["sources"].size(), 1u);

  HttpResponse internet =
      post(kOstrelInternetPath,
           OrderedJson{{"protocol", "ostrel.internet.v2"}, {"requestId", "web-1"}, {"input", "ark"}}.dump());
  ASSERT_EQ(internet.status, 200);
  OrderedJson website = OrderedJson::parse(internet.body);
  // Pins the number of top-level members; adding one to the default website answer means changing
  // this count too.
  EXPECT_EQ(website.size(), 11u);
  EXPECT_EQ(website["requestId"], "web-1");
  // The caller is recorded under the account name "alice", not under the token sent.
  EXPECT_EQ(backend_.callers(kOstrelInternetPath), std::vector<std::string>{"alice"});
  // Member order is kept as sent.
  EXPECT_EQ(backend_.requestBodies(kOstrelConquerorPath).at(0).begin().key(), "protocol");
}

// Queued scripts are used up one per request in the order given; the standing reply takes over
// once the queue is empty.
TEST_F(FakeOstrelBackendTest, ScriptsApplyInOrderThenTheStandingReply) {
  // An edit changes the route's own answer, so the rest of that reply stays as the default built
  // it.
  backend_.scriptNext(kOstrelConquerorPath,
                      {.edit = [](OrderedJson& reply, const OrderedJson&) { reply["requestId"] = "other"; }});
  backend_.scriptNext(kOstrelConquerorPath, {.status = 503, .body = "down for maintenance"});
  // Set before the first request, yet it shows only from the third on, because the two queued
  // scripts go first.
  backend_.answer(kOstrelConquerorPath, {.status = 409, .json = OrderedJson{{"error", {{"code", "x"}}}}});

  EXPECT_EQ(OrderedJson::parse(post(kOstrelConquerorPath, conquerorRequest("1")).body)["requestId"], "other");
  HttpResponse refused = post(kOstrelConquerorPath, conquerorRequest("2"));
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, "down for maintenance");
  EXPECT_EQ(post(kOstrelConquerorPath, conquerorRequest("3")).status, 409);
  // A second 409 shows that the standing reply is not used up like a script.
  EXPECT_EQ(post(kOstrelConquerorPath, conquerorRequest("4")).status, 409);
}

TEST_F(FakeOstrelBackendTest, AddedRoutesGetTheSameChecksAndScripts) {
  const std::string path = "/api/v1/ostrel/shop/recommendations";
  // The answerer can index "requestId" directly, since requests without a text id are refused
  // before it runs.
  backend_.addRoute(path, "ostrel.shop.v1", [](const OrderedJson& request) {
    return OrderedJson{{"requestId", request["requestId"]}, {"items", OrderedJson::array()}};
  });
  backend_.scriptNext(path, {.paddedTo = 300});

  // The wrong protocol is refused without consuming the queued script: the padding still applies
  // to the next, accepted request.
  EXPECT_EQ(post(path, OrderedJson{{"protocol", "ostrel.conqueror.v1"}, {"requestId", "s"}}.dump()).status, 400);
  HttpResponse padded = post(path, OrderedJson{{"protocol", "ostrel.shop.v1"}, {"requestId", "s"}}.dump());
  EXPECT_EQ(padded.body.size(), 300u);
  // The padded body must remain valid JSON with its members intact, not merely reach 300 bytes.
  EXPECT_EQ(OrderedJson::parse(padded.body)["requestId"], "s");
}

}  // namespace
}  // namespace diro::testing
