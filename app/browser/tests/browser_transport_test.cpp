/*
 * Drives the browser transport through requests, closing and the stream upgrade against a scripted
 * local service, a key store that counts signatures, and a clock the tests move by hand. Simple
 * calls run to completion and are reduced to one string, either the reply's text or the failure's
 * code. Calls that must be observed midway are spawned as tasks that write into a shared optional,
 * which stays empty while they run. Those tests first wait until the call has reached the step in
 * question and then advance the clock, close the transport or release what was held. The service's
 * record of requests shows what was really sent.
 */
#include "browser_fixture.h"

#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace diro::browser::testing {
namespace {

using namespace std::chrono_literals;

class BrowserTransportTest : public ::testing::Test, public BrowserFixture {
 protected:
  // Paths are given without a leading slash, as the prefix is joined to them directly.
  std::string at(const std::string& path) const {
    return service.base() + FakeBrowserService::kPrefix + path;
  }

  // The reply object as text, or the failure's code.
  std::string request(IoOstrelBrowserTransport& transport, const std::string& method,
                      const std::string& path, std::optional<Json> body = std::nullopt) {
    // An OstrelBrowserFailure becomes its code, so success and failure can be compared as strings;
    // an exception of another type leaves this helper and fails the test.
    try {
      return platform::runUntilComplete(transport.request(method, at(path), "token-ada", body)).dump();
    } catch (const OstrelBrowserFailure& failure) {
      return failure.code();
    }
  }
};

TEST_F(BrowserTransportTest, RequestsCarryAGrantForExactlyThemselves) {
  auto transport = makeTransport();
  EXPECT_EQ(request(*transport, "POST", "sessions", Json{{"merchant", "browser"}}),
            R"({"protocol":"ostrel.browser.v1","sessionId":"session-1"})");
  const auto posted = service.requestsOf(FakeBrowserService::kSessions).at(0);
  EXPECT_EQ(posted.headers.get("X-Firebase-Auth"), "token-ada");
  EXPECT_EQ(posted.headers.get("X-Diro-Device"), "pinephone-7f3a");
  EXPECT_EQ(posted.headers.get("X-Diro-Device-Key"), "key:2026.1");
  // rfind with position 0 can match at the start alone, so this is a prefix check; a missing
  // header becomes an empty string, gives npos and fails.
  EXPECT_EQ(posted.headers.get("X-Diro-Device-Proof").value_or("").rfind("v1.", 0), 0u);
  EXPECT_EQ(posted.headers.get("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(posted.body, R"({"merchant":"browser"})");
  // Each request is signed on its own.
  EXPECT_EQ(request(*transport, "GET", "capabilities").substr(0, 12), R"({"available")");
  // One signature for the POST and one for the GET, so a grant is not reused between requests.
  EXPECT_EQ(keyStore->signatures, 2);
  // The GET has no body, and so declares no media type.
  EXPECT_FALSE(service.requestsOf(FakeBrowserService::kCapabilities).at(0).headers.contains("Content-Type"));
}

TEST_F(BrowserTransportTest, RepliesFollowTheBodyRule) {
  struct Case {
    const char* name;
    ScriptedResponse reply;
    // What request() should return, JSON text or a failure code; left empty for the 64 KiB case,
    // which is compared by size.
    std::string outcome;
    // Expected both of isAborted() after the reply and of the next request answering
    // "disconnected".
    bool breaksTransport;
  };
  ScriptedResponse emptyJson = ScriptedResponse::text("", 200, "application/json");
  ScriptedResponse upperCase = ScriptedResponse::text(R"({"a":1})", 200, "Application/JSON; charset=UTF-8");
  // The wrapping {"a":" and "} take 6 + 2 = 8 bytes, so 65536 - 8 letters make a body of exactly
  // 65536 bytes; with 65536 - 7 the next body is 65537.
  ScriptedResponse atLimit = ScriptedResponse::text(
      "{\"a\":\"" + std::string(65536 - 8, 'x') + "\"}", 200, "application/json");
  ScriptedResponse overLimit = ScriptedResponse::text(
      "{\"a\":\"" + std::string(65536 - 7, 'x') + "\"}", 200, "application/json");
  // Two kinds of bad reply are told apart. A JSON body of the wrong shape, such as an array or an
  // error with an extra key, fails its own request and leaves the transport usable. A body that is
  // not declared as JSON, or is longer than the limit, aborts the transport, even when its text
  // would parse.
  const Case cases[] = {
      {"empty 2xx", emptyJson, "{}", false},
      {"media type in any case", upperCase, R"({"a":1})", false},
      {"64 KiB", atLimit, "", false},
      {"error code", ScriptedResponse::json(Json{{"error", {{"code", "session_expired"}}}}, 404),
       "session_expired", false},
      {"error code with a second key",
       ScriptedResponse::json(Json{{"error", {{"code", "session_expired"}, {"x", 1}}}}, 404),
       "unknown", false},
      {"array", ScriptedResponse::json(Json::array({1}), 200), "unknown", false},
      {"error as text", ScriptedResponse::text(R"({"error":{"code":"session_expired"}})", 404),
       "unknown", true},
      {"2xx as text", ScriptedResponse::text("{}", 200), "unknown", true},
      {"64 KiB and a byte", overLimit, "unknown", true},
  };
  for (const Case& c : cases) {
    // An aborted transport stays aborted, so a shared one would carry one case's result into the
    // next.
    auto transport = makeTransport();
    service.scriptNext(FakeBrowserService::kCapabilities, c.reply);
    const std::string outcome = request(*transport, "GET", "capabilities");
    if (std::string(c.name) == "64 KiB") {
      // The reply is parsed and dumped again; with no spaces and nothing to escape, the text keeps
      // its 65536 bytes.
      EXPECT_EQ(outcome.size(), 65536u) << c.name;
    } else {
      EXPECT_EQ(outcome, c.outcome) << c.name;
    }
    EXPECT_EQ(transport->isAborted(), c.breaksTransport) << c.name;
    // A broken transport takes no further request.
    EXPECT_EQ(request(*transport, "GET", "capabilities") == "disconnected", c.breaksTransport) << c.name;
  }
}

TEST_F(BrowserTransportTest, ASlowBodyIsCutAtFifteenSeconds) {
  auto transport = makeTransport();
  ScriptedResponse slow;
  slow.headers.set("Content-Type", "application/json");
  slow.chunks = {"{\"a\":", "1}"};
  slow.holdChunksUntil = "rest";
  service.scriptNext(FakeBrowserService::kCapabilities, slow);
  // Shared with the spawned task; no value means that the request is still running.
  auto asking = std::make_shared<std::optional<std::string>>();
  // The lambda captures nothing: a coroutine's frame keeps its parameters, while captures stay in
  // the closure. The transport is passed by reference, so it has to outlive the task.
  auto run = [](IoOstrelBrowserTransport& t, std::string url,
                std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
    try {
      Json reply = co_await t.request("GET", url, "token-ada");
      *out = reply.dump();
    } catch (const OstrelBrowserFailure& failure) {
      *out = failure.code();
    }
  };
  platform::spawn(run(*transport, at("capabilities"), asking));
  ASSERT_TRUE(waitFor([&] { return service.server().heldCount("rest") == 1; }));
  settle();  // the reply head reaches the client, which starts reading the body
  // One millisecond short of the limit, 14999 + 1 = 15000, so the two checks pin the cut to
  // fifteen seconds from both sides.
  clock.advance(14999ms);
  // Gives a timer that fired too early the chance to show itself before the check that nothing has
  // ended.
  settle();
  EXPECT_FALSE(asking->has_value());
  clock.advance(1ms);
  ASSERT_TRUE(waitFor([&] { return asking->has_value(); }));
  EXPECT_EQ(**asking, "unknown");
  EXPECT_TRUE(transport->isAborted());
}

TEST_F(BrowserTransportTest, ClosingKeepsOnlyTheSessionsDeletion) {
  auto transport = makeTransport();
  // The task is kept and finished after the next two requests, so the closing rules must already
  // hold from the call on: the deletion passes, other requests do not.
  auto first = transport->close(true);
  EXPECT_EQ(request(*transport, "GET", "capabilities"), "disconnected");
  EXPECT_EQ(request(*transport, "DELETE", "sessions/session-9"), R"({"deleted":true})");
  platform::runUntilComplete(std::move(first));
  // Closing again without the flag withdraws the exception for the deletion, so the same DELETE is
  // now refused.
  platform::runUntilComplete(transport->close());
  EXPECT_EQ(request(*transport, "DELETE", "sessions/session-9"), "disconnected");
  // One deletion arrived although two were asked for; the refused one never reached the service.
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 1u);
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kCapabilities).size(), 0u);
}

TEST_F(BrowserTransportTest, ARequestStillBeingSignedWhenClosedSendsNothing) {
  auto transport = makeTransport();
  // Holds the signature open, so the transport can be closed between signing and sending.
  keyStore->gate.emplace();
  auto outcome = std::make_shared<std::optional<std::string>>();
  auto run = [](std::shared_ptr<IoOstrelBrowserTransport> t, std::string url,
                std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
    try {
      co_await t->request("GET", url, "token-ada");
      *out = "sent";
    } catch (const OstrelBrowserFailure& failure) {
      *out = failure.code();
    }
  };
  platform::spawn(run(transport, at("capabilities"), outcome));
  // The count rises before the gate opens, which shows that the request is inside signing; closing
  // earlier would test a request that had not begun.
  ASSERT_TRUE(waitFor([&] { return keyStore->signatures == 1; }));
  // Completes while the signature is still held, so closing must not wait for it.
  platform::runUntilComplete(transport->close());
  // The signature now succeeds, and the resumed request has to notice the closing by itself before
  // it sends.
  keyStore->gate->tryComplete();
  ASSERT_TRUE(waitFor([&] { return outcome->has_value(); }));
  EXPECT_EQ(**outcome, "disconnected");
  EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(BrowserTransportTest, AnUnusableDeviceKeyRefusesEveryRequest) {
  auto transport = makeTransport();
  keyStore->refuse = true;
  EXPECT_EQ(request(*transport, "GET", "capabilities"), "device_identity_unavailable");
  try {
    platform::runUntilComplete(transport->connect(
        "wss://browser.example.test/api/v1/ostrel/browser/sessions/s/stream", "token-ada"));
    FAIL() << "connected without a grant";
  } catch (const OstrelBrowserFailure& failure) {
    EXPECT_EQ(failure.code(), "device_identity_unavailable");
  }
  // Neither the request nor the upgrade reached the service, so signing comes before any traffic.
  EXPECT_TRUE(service.server().requests().empty());
}

TEST_F(BrowserTransportTest, TheUpgradeIsSignedAndARefusalReadsItsBody) {
  auto transport = makeTransport();
  // Creates session-1, the session whose stream is opened below; the reply itself is not needed.
  request(*transport, "POST", "sessions", Json::object());
  const std::string stream = "wss://browser.example.test/api/v1/ostrel/browser/sessions/session-1/stream";
  platform::runUntilComplete(transport->connect(stream, "token-ada"));
  const auto upgrade = service.requestsOf(FakeBrowserService::kStream).at(0);
  EXPECT_EQ(upgrade.headers.get("X-Diro-Device"), "pinephone-7f3a");
  EXPECT_EQ(upgrade.headers.get("X-Firebase-Auth"), "token-ada");
  // 13 is the protocol version that RFC 6455 requires in the upgrade request.
  EXPECT_EQ(upgrade.headers.get("Sec-WebSocket-Version"), "13");
  // One stream per transport: a second connect fails without touching the network.
  const std::size_t before = service.server().requests().size();
  try {
    platform::runUntilComplete(transport->connect(stream, "token-ada"));
    FAIL() << "a second stream";
  } catch (const OstrelBrowserFailure& failure) {
    EXPECT_EQ(failure.code(), "disconnected");
  }
  EXPECT_EQ(service.server().requests().size(), before);

  struct Case {
    ScriptedResponse refusal;
    std::string code;
  };
  // A refusal with a JSON error body yields the service's own code; a plain text body has none to
  // read and yields "unknown".
  const Case cases[] = {
      {ScriptedResponse::json(Json{{"error", {{"code", "unauthorized"}}}}, 401), "unauthorized"},
      {ScriptedResponse::text("busy", 503), "unknown"},
  };
  for (const Case& c : cases) {
    // A transport takes one stream, so each refusal needs its own transport and its own session.
    auto other = makeTransport();
    request(*other, "POST", "sessions", Json::object());
    // The session just created is the last in the list; its stream route is then replaced by the
    // refusal.
    const std::string id = service.sessionIds().back();
    service.server().route(std::string(FakeBrowserService::kPrefix) + "sessions/" + id + "/stream",
                           c.refusal);
    try {
      platform::runUntilComplete(other->connect(
          "wss://browser.example.test/api/v1/ostrel/browser/sessions/" + id + "/stream", "token-ada"));
      FAIL() << "an upgrade that was refused";
    } catch (const OstrelBrowserFailure& failure) {
      EXPECT_EQ(failure.code(), c.code);
    }
  }
}

TEST_F(BrowserTransportTest, EachStepOfTheUpgradeIsGivenFifteenSeconds) {
  const std::string stream = "wss://browser.example.test/api/v1/ostrel/browser/sessions/hanging/stream";
  // Runs connect() in the background; the failure lands in `outcome`.
  auto connecting = [&](std::shared_ptr<IoOstrelBrowserTransport> transport,
                        std::shared_ptr<std::optional<std::string>> outcome) {
    // The closure is a temporary that is gone after this statement while the coroutine runs on, so
    // everything it needs is passed by value as a parameter.
    platform::spawn([](std::shared_ptr<IoOstrelBrowserTransport> t, std::string uri,
                       std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
      try {
        co_await t->connect(uri, "token-ada");
        *out = "connected";
      } catch (const platform::HttpError& error) {
        *out = error.failure() == platform::HttpFailure::timedOut ? "timed out" : error.what();
      } catch (const std::exception& error) {
        *out = error.what();
      }
    }(std::move(transport), stream, std::move(outcome)));
  };
  // Call it once the step under test is waiting, since the fifteen seconds are measured from
  // there. The ASSERT leaves the lambda before an empty outcome could be dereferenced.
  auto expectTimeOutAtFifteenSeconds = [&](std::shared_ptr<std::optional<std::string>> outcome) {
    clock.advance(14999ms);
    settle();
    EXPECT_FALSE(outcome->has_value());
    clock.advance(1ms);
    ASSERT_TRUE(waitFor([&] { return outcome->has_value(); }));
    EXPECT_EQ(**outcome, "timed out");
  };

  // The answer's head never comes.
  {
    platform::Completer<ScriptedResponse> answer;
    bool asked = false;
    service.server().routeAsync(std::string(FakeBrowserService::kPrefix) + "sessions/hanging/stream",
                                [&asked, answer](diro::testing::RecordedRequest) -> platform::Task<ScriptedResponse> {
                                  asked = true;
                                  // The copy lives in the coroutine's frame, so the wait does not
                                  // depend on the closure that holds the capture.
                                  platform::Completer<ScriptedResponse> waiting = answer;
                                  co_return co_await waiting;
                                });
    auto outcome = std::make_shared<std::optional<std::string>>();
    connecting(makeTransport(), outcome);
    // The upgrade has reached the handler, so the time that follows is spent waiting for the
    // answer's head and not on connecting.
    ASSERT_TRUE(waitFor([&] { return asked; }));
    expectTimeOutAtFifteenSeconds(outcome);
    // Releases the handler that is still waiting, after the outcome was checked, and lets it
    // finish before the block's locals go.
    answer.complete(ScriptedResponse::text("late", 503));
    settle();
  }

  // The connection is taken but its TLS handshake is never answered.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, so the system picks a free one; getsockname reads it back for the
  // reroute below.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes TCP connections for a listening socket even if accept is never called, so
  // the client connects and its TLS greeting stays unanswered.
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  auto silentHost = std::make_shared<platform::HttpClient>();
  silentHost->rerouteHost(FakeBrowserService::kHost, 443, "127.0.0.1", ntohs(address.sin_port));
  // A host without a route is refused, which keeps this client off the real network.
  silentHost->setRefuseUnroutedHosts(true);
  auto outcome = std::make_shared<std::optional<std::string>>();
  connecting(makeTransport({}, silentHost), outcome);
  // Nothing here reports that the client has connected, so the loop is given time to reach the
  // handshake before the clock moves.
  settle();
  expectTimeOutAtFifteenSeconds(outcome);
  ::close(listener);
}

TEST_F(BrowserTransportTest, SendNeedsAnOpenStream) {
  auto transport = makeTransport();
  // Thrown by the call itself, as a StateError and not an OstrelBrowserFailure; no connect() came
  // before it.
  EXPECT_THROW(transport->send(platform::OrderedJson{{"type", "back"}}), StateError);
}

}  // namespace
}  // namespace diro::browser::testing
