// The chat service client against the loopback chat service: its checks before sending, the
// bodies per endpoint, how a reply is read, shared identical requests, the time budget and
// close.

#include <diro/shell/render_chat_client.h>

#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_chat_service.h>

#include <gtest/gtest.h>

namespace diro::shell {
namespace {

using namespace std::chrono_literals;
using diro::testing::JsonScriptedReply;
using platform::OrderedJson;
using platform::Task;

// The result of a request that runs in the background. Once done is set, either value is filled or
// error holds the exception's text; before that both are empty.
template <class T>
struct Watch {
  bool done = false;
  std::optional<T> value;
  std::string error;
};

// Awaits the task and turns an exception into text, so a failing request ends as a normal result
// the test can compare. The watch is shared because the test reads it while this coroutine may
// still be suspended.
template <class T>
Task<void> record(Task<T> task, std::shared_ptr<Watch<T>> watch) {
  try {
    watch->value.emplace(co_await std::move(task));
  } catch (const std::exception& error) {
    watch->error = error.what();
  }
  watch->done = true;
}

class RenderChatClientTest : public ::testing::Test {
 protected:
  // The client gets a pointer to the manual clock, so its time budget passes only when a test
  // advances that clock, however long the loopback exchange really takes.
  DiroRenderChatClient::Dependencies dependencies() {
    return {.origin = chat_.origin(), .clock = &clock_, .makeHttpClient = chat_.httpClientFactory()};
  }

  std::shared_ptr<Watch<DiroRenderChatResponse>> start(DiroRenderEndpoint endpoint, std::string message,
                                                       std::string session = "s-1", std::string context = {}) {
    auto watch = std::make_shared<Watch<DiroRenderChatResponse>>();
    platform::spawn(record(client_.send(endpoint, std::move(message), std::move(session), std::move(context)), watch));
    return watch;
  }
  // Runs a request that is expected to fail and returns its message. An empty string means that it
  // succeeded or did not end within 10 seconds; the latter also fails the check here.
  std::string failureOf(DiroRenderEndpoint endpoint, std::string message, std::string context = {}) {
    auto watch = start(endpoint, std::move(message), "s-1", std::move(context));
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return watch->done; }, 10s));
    return watch->error;
  }
  DiroRenderChatResponse send(DiroRenderEndpoint endpoint, std::string message, std::string session = "s-1",
                              std::string context = {}) {
    return platform::runUntilComplete(client_.send(endpoint, std::move(message), std::move(session), std::move(context)));
  }

  platform::ManualClock clock_;
  diro::testing::FakeChatService chat_;
  std::string token_ = "token-alice";
  int tokenFetches_ = 0;
  // Declared last on purpose: members are initialised in the order of declaration, and
  // dependencies() reads the clock and the chat service. Moved above them, the client would be
  // built from members that do not exist yet.
  DiroRenderChatClient client_{[this]() -> Task<std::string> {
                                 // Counting the fetches lets a test show that a request was
                                 // refused before a token was even asked for.
                                 ++tokenFetches_;
                                 co_return token_;
                               },
                               dependencies()};
};

TEST_F(RenderChatClientTest, ChecksTheMessageAndContextBeforeSending) {
  // Spaces and line breaks alone count as no message, since the text is trimmed before it is
  // checked.
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, " \n "), "Write a message first.");
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, std::string(4001, 'm')), "Messages are limited to 4000 characters.");
  EXPECT_EQ(failureOf(DiroRenderEndpoint::zazev, "hi", std::string(6001, 'c')),
            "Zazev library context is limited to 6000 characters.");
  // Three refusals and no token fetch: the checks on message and context come before the sign-in
  // step.
  EXPECT_EQ(tokenFetches_, 0);
  // This text is 4004 characters long with its spaces, yet it passes, because the limit applies
  // after trimming. The echoed reply shows that the trimmed text is what was sent. The next line
  // does the same for a context of exactly 6000 characters.
  EXPECT_EQ(send(DiroRenderEndpoint::guide, "  " + std::string(4000, 'm') + "  ").reply, "guide: " + std::string(4000, 'm'));
  EXPECT_EQ(send(DiroRenderEndpoint::zazev, "hi", "s-1", std::string(6000, 'c')).reply, "zazev: hi");
}

TEST_F(RenderChatClientTest, SendsEachEndpointItsOwnBody) {
  send(DiroRenderEndpoint::zazev, "hi", "s-9", "library text");
  // Without a context the field is left out of the body altogether, not sent as an empty string.
  send(DiroRenderEndpoint::zazev, "hi again", "s-9");
  // Only the zazev endpoint passes the context on; the guide and bible requests are given one here
  // to show that it is dropped.
  send(DiroRenderEndpoint::guide, "hello", "s-2", "library text");
  send(DiroRenderEndpoint::bible, "verse?", "s-3", "library text");
  // Comparing the whole dumped body, and not single fields, also catches a field that should not
  // be there. The bible body has a different name for the message and carries no session id.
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
  // A null "response" is passed over and "reply" is read instead, but a blank one ends the search:
  // with "  " in "response" the "Hi" in "message" is not used. The zazev endpoint does not accept
  // "response" at all. A session id that is not a string, such as 7, leaves the session that was
  // sent, "s-1". An array is valid JSON but still refused, as the reply has to be an object.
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
    // The expected text is compared with the reply or with the error, depending on how the request
    // ended. The session is checked only for a reply.
    if (watch->value) {
      EXPECT_EQ(watch->value->reply, c.expected) << c.reply.dump();
      EXPECT_EQ(watch->value->sessionId, c.session) << c.reply.dump();
    } else {
      EXPECT_EQ(watch->error, c.expected) << c.reply.dump();
    }
  }
}

TEST_F(RenderChatClientTest, RefusalsCarryTheDetailOrTheStatus) {
  // A "detail" is shown only when it is a string; an array, or a body that can't be parsed, falls
  // back to the status number. The last case has no error status: it fails on size alone, one byte
  // above 1024 * 1024 = 1048576.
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
  // Exactly the limit is still accepted, so the size check refuses only what is larger.
  chat_.scriptNext("/chat/guide", {.paddedTo = 1024 * 1024});
  EXPECT_EQ(send(DiroRenderEndpoint::guide, "hello").reply, "guide: hello");
  // A blank token counts as signed out. The token is fetched anew for this request, so changing
  // the member is enough.
  token_ = "  ";
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), "Sign in to use ZarezeDudo.");
}

TEST_F(RenderChatClientTest, IdenticalRequestsInFlightShareOneExchange) {
  chat_.scriptNext("/chat/guide", {.hold = "first"});
  auto first = start(DiroRenderEndpoint::guide, "hello");
  // Differs from the first message only in its outer spaces. Trimming makes the two identical, so
  // this one joins the exchange already under way.
  auto second = start(DiroRenderEndpoint::guide, " hello ");
  // The held reply goes to whichever request reaches the service first: the other session's
  // request is sent only once the shared one is held there.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("first") == 1; }, 10s));
  // The session is part of what makes requests identical: the same text in "s-2" gets an exchange
  // of its own and can finish while the shared one is held.
  auto other = start(DiroRenderEndpoint::guide, "hello", "s-2");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return other->done; }, 10s));
  EXPECT_EQ(other->value->reply, "guide: hello");
  EXPECT_FALSE(first->done || second->done);
  chat_.release("first");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return first->done && second->done; }, 10s));
  EXPECT_EQ(first->value->reply, "guide: hello");
  EXPECT_EQ(second->value->reply, "guide: hello");
  // Three calls made two requests, one shared and one for the other session.
  EXPECT_EQ(chat_.requestCount("/chat/guide"), 2u);
  // Sharing ends with the exchange: the same message sent again goes to the service as a third
  // request, not answered from the finished one.
  send(DiroRenderEndpoint::guide, "hello");
  EXPECT_EQ(chat_.requestCount("/chat/guide"), 3u);
}

TEST_F(RenderChatClientTest, ARequestEndsAfter180SecondsAndCloseAbortsTheRest) {
  chat_.scriptNext("/chat/guide", {.hold = "late"});
  auto late = start(DiroRenderEndpoint::guide, "hello");
  // The request has to be at the service before the clock moves, so that its time budget is
  // already running when the 179 seconds pass.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("late") == 1; }, 10s));
  clock_.advance(179s);
  // Gives a timeout that fired too early the chance to show up; without it the check below could
  // pass merely because the loop had not run. One more second makes the full 180.
  platform::drainMainLoop();
  EXPECT_FALSE(late->done);
  clock_.advance(1s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return late->done; }, 10s));
  EXPECT_EQ(late->error, "Chat request timed out.");

  chat_.scriptNext("/chat/guide", {.hold = "open"});
  auto open = start(DiroRenderEndpoint::guide, "again");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat_.heldCount("open") == 1; }, 10s));
  // Closing must end a request that is still held at the service; nothing releases "open", so its
  // end can only come from here.
  client_.close();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return open->done; }, 10s));
  EXPECT_FALSE(open->value);
  // A closed client stays closed: a later request is refused with a message of its own instead of
  // opening a new exchange.
  EXPECT_EQ(failureOf(DiroRenderEndpoint::guide, "hello"), "The assistant chat service is unavailable.");
}

}  // namespace
}  // namespace diro::shell
