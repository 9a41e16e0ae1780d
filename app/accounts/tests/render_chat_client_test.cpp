// The chat service client against the loopback chat service: its checks before sending, the
// bodies per endpoint, how a reply is read, shared identical requests, the time budget and its
// waits, the Boost tool and report requests, and close.

#include <diro/accounts/render_chat_client.h>

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_chat_service.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::JsonScriptedReply;
using platform::OrderedJson;
using platform::Task;

// The test's manual clock, which also counts the waits begun on it: a wait that begins tells
// that the client has reached the step it bounds (the body's, once the reply's head was read).
class CountingClock final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return manual_.now(); }
  std::chrono::steady_clock::time_point steadyNow() const override { return manual_.steadyNow(); }
  platform::TimerHandle startTimer(platform::Milliseconds delay, std::function<void()> callback) override {
    ++started_;
    return manual_.startTimer(delay, std::move(callback));
  }
  void advance(platform::Milliseconds step) { manual_.advance(step); }
  int waitsBegun() const { return started_; }

 private:
  platform::ManualClock manual_;
  int started_ = 0;
};

template <class T>
struct Watch {
  bool done = false;
  std::optional<T> value;
  std::string error;
  bool timedOut = false;  // the failure was of the time-out kind
};

template <class T>
Task<void> record(Task<T> task, std::shared_ptr<Watch<T>> watch) {
  try {
    watch->value.emplace(co_await std::move(task));
  } catch (const DiroRenderChatTimeout& error) {
    watch->error = error.what();
    watch->timedOut = true;
  } catch (const std::exception& error) {
    watch->error = error.what();
  }
  watch->done = true;
}

class RenderChatClientTest : public ::testing::Test {
 protected:
  DiroRenderChatClient::Dependencies dependencies() {
    return {.origin = chat_.origin(), .clock = &clock_, .makeHttpClient = chat_.httpClientFactory()};
  }

  std::shared_ptr<Watch<DiroRenderChatResponse>> start(DiroRenderEndpoint endpoint, std::string message,
                                                       std::string session = "s-1", std::string context = {}) {
    auto watch = std::make_shared<Watch<DiroRenderChatResponse>>();
    platform::spawn(record(client_.send(endpoint, std::move(message), std::move(session), std::move(context)), watch));
    return watch;
  }
  std::string failureOf(DiroRenderEndpoint endpoint, std::string message, std::string context = {}) {
    auto watch = start(endpoint, std::move(message), "s-1", std::move(context));
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return watch->done; }, 10s));
    return watch->error;
  }
  DiroRenderChatResponse send(DiroRenderEndpoint endpoint, std::string message, std::string session = "s-1",
                              std::string context = {}) {
    return platform::runUntilComplete(client_.send(endpoint, std::move(message), std::move(session), std::move(context)));
  }

  template <class T>
  std::shared_ptr<Watch<T>> watch(Task<T> task) {
    auto watch = std::make_shared<Watch<T>>();
    platform::spawn(record(std::move(task), watch));
    return watch;
  }
  template <class T>
  std::string failureOf(Task<T> task) {
    auto watching = watch(std::move(task));
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return watching->done; }, 10s));
    EXPECT_FALSE(watching->value);
    return watching->error;
  }

  CountingClock clock_;
  diro::testing::FakeChatService chat_;
  std::string token_ = "token-alice";
  int tokenFetches_ = 0;
  // When set, the token comes only once it is completed.
  std::optional<platform::Completer<bool>> tokenGate_;
  DiroRenderChatClient client_{[this]() -> Task<std::string> {
                                 ++tokenFetches_;
                                 if (tokenGate_) {
                                   platform::Completer<bool> gate = *tokenGate_;
                                   co_await gate;
                                 }
                                 co_return token_;
                               },
                               dependencies()};
};

TEST_F(RenderChatClientTest, ChecksTheMessageAndContextBeforeSending) {
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, " \n "), "Write a message first.");
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, std::string(4001, 'm')), "Messages are limited to 4000 characters.");
  EXPECT_EQ(failureOf(DiroRenderEndpoint::zazev, "hi", std::string(6001, 'c')),
            "Zazev library context is limited to 6000 characters.");
  EXPECT_EQ(tokenFetches_, 0);
  EXPECT_EQ(send(DiroRenderEndpoint::guide, "  " + std::string(4000, 'm') + "  ").reply, "guide: " + std::string(4000, 'm'));
  EXPECT_EQ(send(DiroRenderEndpoint::zazev, "hi", "s-1", std::string(6000, 'c')).reply, "zazev: hi");
}

TEST_F(RenderChatClientTest, SendsEachEndpointItsOwnBody) {
  send(DiroRenderEndpoint::zazev, "hi", "s-9", "library text");
  send(DiroRenderEndpoint::zazev, "hi again", "s-9");
  send(DiroRenderEndpoint::guide, "hello", "s-2", "library text");
  send(DiroRenderEndpoint::bible, "verse?", "s-3", "library text");
  EXPECT_EQ(chat_.requestBodies("/api/v1/zazev/chat").at(0).dump(),
            R"({"message":"hi","session_id":"s-9","corpus_context":"library text"})");
  EXPECT_EQ(chat_.requestBodies("/api/v1/zazev/chat").at(1).dump(), R"({"message":"hi again","session_id":"s-9"})");
  EXPECT_EQ(chat_.requestBodies("/chat/guide").at(0).dump(), R"({"message":"hello","session_id":"s-2"})");
  EXPECT_EQ(chat_.requestBodies("/chat-bible").at(0).dump(), R"({"user_message":"verse?"})");
  const diro::testing::RecordedRequest request = chat_.requests("/chat/guide").at(0);
  EXPECT_EQ(request.headers.get("X-Firebase-Auth"), "token-alice");
  EXPECT_EQ(request.headers.get("accept"), "application/json");
}

TEST_F(RenderChatClientTest, ReadsTheReplyAndTheSession) {
  struct Case {
    DiroRenderEndpoint endpoint;
    OrderedJson reply;
    std::string expected;  // the reply, or the failure
    std::string session = "s-1";
  };
  const Case cases[] = {
      {DiroRenderEndpoint::guide, {{"response", "  Hi  "}, {"session_id", "s-2"}}, "Hi", "s-2"},
      {DiroRenderEndpoint::guide, {{"message", "Hi"}}, "Hi"},
      {DiroRenderEndpoint::guide, {{"response", nullptr}, {"reply", "Hi"}}, "Hi"},
      {DiroRenderEndpoint::guide, {{"response", "  "}, {"message", "Hi"}}, "ZarezeDudo returned no response."},
      {DiroRenderEndpoint::zazev, {{"response", "Hi"}}, "ZarezeDudo returned no response."},
      {DiroRenderEndpoint::guide, {{"response", "Hi"}, {"session_id", 7}}, "Hi", "s-1"},
      {DiroRenderEndpoint::guide, OrderedJson::array({"Hi"}), "ZarezeDudo returned invalid JSON."},
  };
  for (const Case& c : cases) {
    chat_.scriptNext(std::string(diroRenderEndpointPath(c.endpoint)), {.json = c.reply});
    auto watch = start(c.endpoint, "hello");
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return watch->done; }, 10s));
    if (watch->value) {
      EXPECT_EQ(watch->value->reply, c.expected) << c.reply.dump();
      EXPECT_EQ(watch->value->sessionId, c.session) << c.reply.dump();
    } else {
      EXPECT_EQ(watch->error, c.expected) << c.reply.dump();
    }
  }
}

TEST_F(RenderChatClientTest, RefusalsCarryTheDetailOrTheStatus) {
  const std::pair<JsonScriptedReply, std::string> cases[] = {
      {{.status = 503, .json = OrderedJson{{"detail", "busy"}}}, "busy"},
      {{.status = 503, .json = OrderedJson{{"detail", OrderedJson::array({"x"})}}}, "ZarezeDudo returned HTTP 503."},
      {{.status = 500, .body = "not json"}, "ZarezeDudo returned HTTP 500."},
      {{.paddedTo = 1024 * 1024 + 1}, "Connected service response exceeded the safe size limit."},
  };
  for (const auto& [reply, message] : cases) {
    chat_.scriptNext("/chat/guide", reply);
    EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), message);
  }
  chat_.scriptNext("/chat/guide", {.body = "not json"});
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), "ZarezeDudo returned invalid JSON.");
  chat_.scriptNext("/chat/guide", {.body = "{\"response\": \"\xff\"}"});
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), "The chat service's reply is not UTF-8 text.");
  chat_.scriptNext("/chat/guide", {.paddedTo = 1024 * 1024});
  EXPECT_EQ(send(DiroRenderEndpoint::guide, "hello").reply, "guide: hello");
  token_ = "  ";
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), "Sign in to use ZarezeDudo.");
}

TEST_F(RenderChatClientTest, IdenticalRequestsInFlightShareOneExchange) {
  chat_.scriptNext("/chat/guide", {.hold = "first"});
  auto first = start(DiroRenderEndpoint::guide, "hello");
  auto second = start(DiroRenderEndpoint::guide, " hello ");
  // The held reply goes to whichever request reaches the service first: the other session's
  // request is sent only once the shared one is held there.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("first") == 1; }, 10s));
  auto other = start(DiroRenderEndpoint::guide, "hello", "s-2");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return other->done; }, 10s));
  EXPECT_EQ(other->value->reply, "guide: hello");
  EXPECT_FALSE(first->done || second->done);
  chat_.release("first");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first->done && second->done; }, 10s));
  EXPECT_EQ(first->value->reply, "guide: hello");
  EXPECT_EQ(second->value->reply, "guide: hello");
  EXPECT_EQ(chat_.requestCount("/chat/guide"), 2u);
  send(DiroRenderEndpoint::guide, "hello");
  EXPECT_EQ(chat_.requestCount("/chat/guide"), 3u);
}

TEST_F(RenderChatClientTest, ARequestEndsAfter180SecondsAndCloseAbortsTheRest) {
  chat_.scriptNext("/chat/guide", {.hold = "late"});
  auto late = start(DiroRenderEndpoint::guide, "hello");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("late") == 1; }, 10s));
  clock_.advance(179s);
  platform::drainMainLoop();
  EXPECT_FALSE(late->done);
  clock_.advance(1s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return late->done; }, 10s));
  EXPECT_EQ(late->error, "Chat request timed out.");

  chat_.scriptNext("/chat/guide", {.hold = "open"});
  auto open = start(DiroRenderEndpoint::guide, "again");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("open") == 1; }, 10s));
  client_.close();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return open->done; }, 10s));
  EXPECT_FALSE(open->value);
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), "The assistant chat service is unavailable.");
}

TEST_F(RenderChatClientTest, ASlowTokenLeavesOnlyTheRestOfTheBudget) {
  // The token takes 170 s: connecting, sending and reading get the 10 s left.
  tokenGate_.emplace();
  chat_.scriptNext("/chat/guide", {.hold = "head"});
  auto slow = start(DiroRenderEndpoint::guide, "hello");
  clock_.advance(170s);
  tokenGate_->tryComplete(true);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("head") == 1; }, 10s));
  clock_.advance(9s);
  platform::drainMainLoop();
  EXPECT_FALSE(slow->done);
  clock_.advance(1s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return slow->done; }, 10s));
  EXPECT_EQ(slow->error, "Chat request timed out.");
  EXPECT_TRUE(slow->timedOut);
  chat_.release("head");

  // A token that never comes within the budget fails as a time-out before any request.
  tokenGate_.emplace();
  auto never = start(DiroRenderEndpoint::guide, "hello again");
  clock_.advance(180s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return never->done; }, 10s));
  EXPECT_TRUE(never->timedOut) << never->error;
  EXPECT_EQ(chat_.requestCount("/chat/guide"), 1u);
  tokenGate_->tryComplete(true);
  platform::drainMainLoop();
}

TEST_F(RenderChatClientTest, ABodyThatStallsEndsWithinTheRestOfTheBudget) {
  // The head comes after 100 s; the body then has the 80 s left, not a fresh 180.
  chat_.scriptNext("/chat/guide", {.hold = "head", .chunkBytes = 8, .holdChunks = "rest"});
  auto stalled = start(DiroRenderEndpoint::guide, "hello");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("head") == 1; }, 10s));
  clock_.advance(100s);
  const int headWaits = clock_.waitsBegun();
  chat_.release("head");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("rest") == 1; }, 10s));
  // The head is read once the body's wait has begun.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock_.waitsBegun() > headWaits; }, 10s));
  clock_.advance(79s);
  platform::drainMainLoop();
  EXPECT_FALSE(stalled->done);
  clock_.advance(1s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return stalled->done; }, 10s));
  EXPECT_EQ(stalled->error, "Connected service response timed out.");
  EXPECT_TRUE(stalled->timedOut);
  chat_.release("rest");
  platform::drainMainLoop();
}

TEST_F(RenderChatClientTest, BoostToolsPostTheUserTextAndReadTheResponse) {
  EXPECT_EQ(platform::runUntilComplete(client_.sendBoost(DiroBoostEndpoint::priority, "  My week ")),
            "prioritization:   My week");
  EXPECT_EQ(chat_.requestBodies("/private/boost/prioritization").at(0).dump(), R"({"user":"  My week "})");
  const diro::testing::RecordedRequest request = chat_.requests("/private/boost/prioritization").at(0);
  EXPECT_EQ(request.headers.get("X-Firebase-Auth"), "token-alice");
  EXPECT_EQ(request.headers.get("accept"), "application/json");
  EXPECT_EQ(platform::runUntilComplete(client_.sendBoost(DiroBoostEndpoint::stressManagement, "calm")), "tension: calm");

  // Refused before anything is sent.
  EXPECT_EQ(failureOf(client_.sendBoost(DiroBoostEndpoint::boost3d, "x")), "Use the report pipeline for this tool.");
  EXPECT_EQ(failureOf(client_.sendBoost(DiroBoostEndpoint::ministry3d, "x")), "Use the report pipeline for this tool.");
  EXPECT_EQ(failureOf(client_.sendBoost(DiroBoostEndpoint::raruz, " \n ")), "Write a request first.");
  EXPECT_EQ(chat_.requestCount("/private/boost/raruz"), 0u);
  token_ = " ";
  EXPECT_EQ(failureOf(client_.sendBoost(DiroBoostEndpoint::raruz, "x")), "Sign in to use this connected service.");
  EXPECT_EQ(chat_.requestCount("/private/boost/raruz"), 0u);
}

TEST_F(RenderChatClientTest, ToolRepliesAndRefusals) {
  const std::pair<JsonScriptedReply, std::string> cases[] = {
      {{.status = 400, .json = OrderedJson{{"detail", {{"message", "Bad"}}}}}, "Bad"},
      {{.status = 400, .json = OrderedJson{{"detail", 7}}}, "7"},
      {{.status = 400, .json = OrderedJson{{"detail", "Too long"}}}, "Too long"},
      {{.status = 400, .json = OrderedJson{{"detail", {{"code", 3}}}}}, R"({"code":3})"},
      {{.status = 502, .json = OrderedJson{{"detail", nullptr}}}, "Service returned HTTP 502."},
      {{.status = 502, .body = "gateway"}, "Service returned HTTP 502."},
      {{.body = "gateway"}, "Service returned invalid JSON."},
      {{.json = OrderedJson{{"response", "  "}}}, "Service returned no response."},
      {{.json = OrderedJson{{"message", "Hi"}}}, "Service returned no response."},
      {{.paddedTo = 1024 * 1024 + 1}, "Connected service response exceeded the safe size limit."},
  };
  for (const auto& [reply, message] : cases) {
    chat_.scriptNext("/private/boost/truth", reply);
    EXPECT_EQ(failureOf(client_.sendBoost(DiroBoostEndpoint::truthDetector, "claim")), message);
  }
  chat_.scriptNext("/private/boost/truth", {.json = OrderedJson{{"response", 42}}});
  EXPECT_EQ(platform::runUntilComplete(client_.sendBoost(DiroBoostEndpoint::truthDetector, "claim")), "42");
  chat_.scriptNext("/private/boost/truth", {.paddedTo = 1024 * 1024});
  EXPECT_EQ(platform::runUntilComplete(client_.sendBoost(DiroBoostEndpoint::truthDetector, "claim")), "truth: claim");
}

TEST_F(RenderChatClientTest, ToolWaitsCountTheHeadAndTheBodySeparately) {
  chat_.scriptNext("/private/boost/action", {.hold = "head", .chunkBytes = 8, .holdChunks = "rest"});
  auto slow = watch(client_.sendBoost(DiroBoostEndpoint::action, "plan"));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("head") == 1; }, 10s));
  clock_.advance(89s);
  const int headWaits = clock_.waitsBegun();
  chat_.release("head");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("rest") == 1; }, 10s));
  // The head is read once the body's own wait has begun.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return clock_.waitsBegun() > headWaits; }, 10s));
  clock_.advance(89s);
  platform::drainMainLoop();
  EXPECT_FALSE(slow->done);
  clock_.advance(1s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return slow->done; }, 10s));
  EXPECT_EQ(slow->error, "Connected service response timed out.");
  EXPECT_TRUE(slow->timedOut);
  chat_.release("rest");

  chat_.scriptNext("/private/boost/action", {.hold = "never"});
  auto unanswered = watch(client_.sendBoost(DiroBoostEndpoint::action, "plan"));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("never") == 1; }, 10s));
  clock_.advance(90s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return unanswered->done; }, 10s));
  EXPECT_TRUE(unanswered->timedOut) << unanswered->error;
  chat_.release("never");
  platform::drainMainLoop();
}

TEST_F(RenderChatClientTest, ReportPhasesGoToTheOneReportEndpoint) {
  const std::string boostPhase = R"({"schema":"diro.private-three-d.v1","program":"boost-3d","phase":2,"request":"Grow"})";
  EXPECT_EQ(platform::runUntilComplete(client_.sendThreeD(DiroBoostEndpoint::boost3d, "  Gemini ", boostPhase)),
            "boost-3d phase 2 by gemini");
  EXPECT_EQ(chat_.requestBodies("/private/boost/three-d").at(0).dump(),
            R"({"schema":"diro.private-three-d.v1","program":"boost-3d","phase":2,"request":"Grow","provider":"gemini"})");
  const std::string ministryPhase = R"({"schema":"diro.private-three-d.v1","program":"ministry","phase":1,"request":"Serve"})";
  EXPECT_EQ(platform::runUntilComplete(client_.sendThreeD(DiroBoostEndpoint::ministry3d, "grok", ministryPhase)),
            "ministry phase 1 by grok");
  EXPECT_EQ(chat_.requestCount("/private/boost/quantum3d") + chat_.requestCount("/private/boost/ministry3d"), 0u);

  const std::pair<std::string, std::string> refused[] = {
      {R"({"schema":"other","program":"boost-3d","request":"Grow"})", "A private report request is required."},
      {R"({"program":"boost-3d","request":"Grow"})", "A private report request is required."},
      {R"({"schema":"diro.private-three-d.v1","provider":"openai","request":"Grow"})", "A private report request is required."},
      {R"(["diro.private-three-d.v1"])", "A private report request is required."},
      {R"({"schema":"diro.private-three-d.v1","program":"ministry","request":"Serve"})", "Report destination does not match."},
      {R"({"schema":"diro.private-three-d.v1","program":"boost-3d","request":"  "})", "Write a report request first."},
      {R"({"schema":"diro.private-three-d.v1","program":"boost-3d"})", "Write a report request first."},
  };
  for (const auto& [prompt, message] : refused) {
    EXPECT_EQ(failureOf(client_.sendThreeD(DiroBoostEndpoint::boost3d, "openai", prompt)), message) << prompt;
  }
  EXPECT_FALSE(failureOf(client_.sendThreeD(DiroBoostEndpoint::boost3d, "openai", "not json")).empty());
  EXPECT_EQ(chat_.requestCount("/private/boost/three-d"), 2u);

  // A report phase may take 900 s for its head.
  chat_.scriptNext("/private/boost/three-d", {.hold = "slow"});
  auto slow = watch(client_.sendThreeD(DiroBoostEndpoint::boost3d, "openai", boostPhase));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("slow") == 1; }, 10s));
  clock_.advance(899s);
  chat_.release("slow");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return slow->done; }, 10s));
  EXPECT_EQ(slow->value.value_or(slow->error), "boost-3d phase 2 by openai");
}

}  // namespace
}  // namespace diro::accounts
