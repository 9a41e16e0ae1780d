#include <diro/accounts/diro_api_engine.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/loopback_https_server.h>

#include "task_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::Completer;
using platform::Task;
using testing::settle;
using testing::watchTask;

constexpr const char* kHost = "api.example.test";

// Jobs whose sessions reach the loopback server under the production host name.
class ApiSessionTest : public ::testing::Test {
 protected:
  ApiSessionTest() : server_({kHost}), engine_(setup()) {}

  DiroApiEngine::Setup setup() {
    DiroApiEngine::Setup setup;
    setup.foregroundLimit = 1;
    setup.queueLimit = 0;
    setup.dependencies.clock = &clock_;
    setup.dependencies.httpClientFactory = [this](const platform::HttpClientOptions& options) {
      auto client = std::make_shared<platform::HttpClient>(options);
      server_.configure(*client);
      return client;
    };
    return setup;
  }

  std::string url(const std::string& path) const { return server_.url(kHost, path); }

  // GET of `path`, read with `maximum`.
  static Task<std::string> fetch(DiroApiSession& session, std::string url, std::int64_t maximum) {
    Task<DiroApiResponse> receiving = session.receive(session.open("GET", url));
    DiroApiResponse response = co_await std::move(receiving);
    Task<std::string> reading = session.read(response, maximum);
    std::string body = co_await std::move(reading);
    co_return std::to_string(response.status()) + ":" + body;
  }

  std::string fetchNow(const std::string& path, std::int64_t maximum) {
    return platform::runUntilComplete(engine_.execute<std::string>(
        "foreground",
        [this, path, maximum](DiroApiSession& session) { return fetch(session, url(path), maximum); },
        "ostrel-internet", 180s));
  }

  platform::ManualClock clock_;
  LoopbackHttpsServer server_;
  DiroApiEngine engine_;
};

TEST_F(ApiSessionTest, ReadsAreHeldToTheirMaximum) {
  server_.route("/ten", ScriptedResponse::text("0123456789"));
  server_.route("/chunked", [](const diro::testing::RecordedRequest&) {
    ScriptedResponse reply;
    reply.chunks = {"01234", "56789"};
    return reply;
  });
  server_.route("/moved", [](const diro::testing::RecordedRequest&) {
    ScriptedResponse reply = ScriptedResponse::text("", 302);
    reply.headers.add("Location", "https://api.example.test/ten");
    return reply;
  });

  struct Case {
    const char* path;
    std::int64_t maximum;
    std::string result;  // reply or error text
  };
  const Case cases[] = {
      {"/ten", 10, "200:0123456789"},
      {"/ten", 9, "API payload exceeds its byte budget."},
      {"/chunked", 10, "200:0123456789"},
      {"/chunked", 9, "API payload exceeds its byte budget."},
      {"/ten", 0, "API payload exceeds its byte budget."},
      {"/ten", -1, "maximum: a read maximum must not be negative."},
      // Redirects are answers, never followed.
      {"/moved", 10, "302:"},
  };
  for (const Case& c : cases) {
    std::string result;
    try {
      result = fetchNow(c.path, c.maximum);
    } catch (const std::exception& error) {
      result = error.what();
    }
    EXPECT_EQ(result, c.result) << c.path << " " << c.maximum;
  }
  EXPECT_EQ(server_.requestsTo("/ten").size(), 4u);
}

TEST_F(ApiSessionTest, EndingTheJobAbortsItsRequestAndFailsLaterUse) {
  ScriptedResponse held = ScriptedResponse::text("late");
  held.holdUntil = "answer";
  server_.route("/slow", held);
  auto job = watchTask(engine_.execute<std::string>(
      "foreground", [this](DiroApiSession& session) { return fetch(session, url("/slow"), 100); },
      "ostrel-conqueror", 180s));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("answer") == 1; }, 10s));

  clock_.advance(180s);
  ASSERT_TRUE(testing::finishes(job));
  EXPECT_EQ(job->error, "API deadline exceeded.");
  // The request did not outlive its job: the client gave it up.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.requestsClosedBeforeAnswer() == 1; },
                                          10s));
}

Task<int> one() { co_return 1; }

// Receives a response, waits, then tries to read it and to open another request.
Task<std::string> receiveThenWait(DiroApiSession& session, std::string url, Completer<void> gate,
                                  std::shared_ptr<bool> received) {
  Task<DiroApiResponse> receiving = session.receive(session.open("GET", url));
  DiroApiResponse response = co_await std::move(receiving);
  *received = true;
  co_await gate;
  std::string outcome;
  try {
    Task<std::string> reading = session.read(response, 100);
    co_await std::move(reading);
  } catch (const StateError& error) {
    outcome = error.what();
  }
  try {
    session.open("GET", url);
  } catch (const StateError& error) {
    outcome += std::string("|") + error.what();
  }
  try {
    Task<int> late = session.phase<int>("late", &one);
    co_await std::move(late);
  } catch (const StateError& error) {
    outcome += std::string("|") + error.what();
  }
  co_return outcome;
}

Task<int> recordOutcome(DiroApiSession& session, std::string url, Completer<void> gate,
                        std::shared_ptr<bool> received, std::shared_ptr<std::string> outcome) {
  Task<std::string> waiting = receiveThenWait(session, url, gate, received);
  *outcome = co_await std::move(waiting);
  co_return 1;
}

TEST_F(ApiSessionTest, AResponseNeverReadIsDrainedWhenTheJobEnds) {
  server_.route("/body", ScriptedResponse::text(std::string(200000, 'x')));
  Completer<void> gate;
  auto outcome = std::make_shared<std::string>();
  auto received = std::make_shared<bool>(false);
  auto job = watchTask(engine_.execute<int>(
      "foreground",
      [&](DiroApiSession& session) -> Task<int> {
        return recordOutcome(session, url("/body"), gate, received, outcome);
      },
      "ostrel-internet", 180s));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return *received; }, 10s));
  engine_.cancelLane("foreground");
  ASSERT_TRUE(testing::finishes(job));
  EXPECT_EQ(job->error, "API request cancelled.");
  gate.complete();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !outcome->empty(); }, 10s));
  EXPECT_EQ(*outcome, "API request ended.|API request ended.|API request ended.");
}

}  // namespace
}  // namespace diro::accounts
