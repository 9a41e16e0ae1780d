// The model channel client against a scripted runner handler on one engine messenger: the
// arguments it sends, the three kinds of answer, the routing of "modelState" to the screen
// whose owner it names, and which codes reach the log.

#include <diro/codex/pages/codex_model_channel.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace diro::codex {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MessengerEndpoint;
using engine::MessengerSide;

class CodexModelChannelTest : public ::testing::Test {
 protected:
  // Declared before `runner`, which is built from it, so it is constructed first and destroyed
  // last.
  engine::BinaryMessenger messenger;
  engine::MethodChannel runner{MessengerEndpoint(messenger, MessengerSide::native), DiroCodexModelChannel::kChannel};
  // One instance serves the whole process, so its view owner and owner numbers carry over from
  // test to test. That is why the tests either pick their own owner numbers or compare relative
  // ones.
  DiroCodexModelChannel& channel = DiroCodexModelChannel::instance();
  std::vector<engine::MethodCall> calls;

  // The messenger is new for each test while the channel instance is not, so the channel has to be
  // attached again every time.
  void SetUp() override { channel.listen(MessengerEndpoint(messenger, MessengerSide::application)); }

  // The runner answers every call with `answer`.
  void script(std::function<void(engine::MethodResult&)> answer) {
    // `answer` is captured by value because the handler runs long after script() has returned. The
    // call is recorded before it is answered, so a test that has its reply can already read
    // `calls`.
    runner.setMethodCallHandler([this, answer](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      calls.push_back(call);
      answer(*result);
    });
  }

  // Sends an event as the runner does and waits for the application's answer.
  engine::MethodResponse sendEvent(const std::string& method, const EncodableValue& arguments) {
    std::optional<engine::MethodResponse> answer;
    runner.invokeMethod(method, arguments, [&](engine::MethodResponse response) { answer = std::move(response); });
    // The answer comes through the main loop, so the loop is run here for up to five seconds. If
    // nothing arrives, the expectation fails and the caller gets notImplemented() instead of an
    // empty optional.
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return answer.has_value(); }, std::chrono::seconds(5)));
    return answer.value_or(engine::MethodResponse::notImplemented());
  }
};

TEST_F(CodexModelChannelTest, CallsCarryTheOwnerFirstAndTellTheThreeKindsOfAnswerApart) {
  script([](engine::MethodResult& result) { result.success(); });
  DiroCodexModelReply reply = platform::runUntilComplete(
      channel.call("open", 7, EncodableMap{{"path", "/m.glb"}, {"x", 0.0}, {"width", 320.0}}));
  EXPECT_EQ(reply.kind, DiroCodexModelReply::Kind::success);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "open");
  const auto& entries = calls[0].arguments.get<EncodableMap>().entries();
  // Three arguments were passed and four arrive: call() puts the owner in front of them, and the
  // entries keep their order.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].first, EncodableValue("owner"));
  EXPECT_EQ(entries[0].second.integer(), 7);
  EXPECT_EQ(entries[1].first, EncodableValue("path"));

  script([](engine::MethodResult& result) { result.error("busy", "Another model view is active"); });
  reply = platform::runUntilComplete(channel.call("open", 8));
  EXPECT_EQ(reply.kind, DiroCodexModelReply::Kind::error);
  EXPECT_EQ(reply.code, "busy");
  EXPECT_EQ(reply.message, "Another model view is active");

  // An empty handler takes the runner off the channel, which must read as noHandler and not as an
  // error with an empty code.
  runner.setMethodCallHandler({});
  reply = platform::runUntilComplete(channel.call("open", 9));
  EXPECT_EQ(reply.kind, DiroCodexModelReply::Kind::noHandler);
}

TEST_F(CodexModelChannelTest, TheViewBelongsToTheLastAcceptedOpenUntilItsOwnerCloses) {
  script([](engine::MethodResult& result) { result.success(); });
  platform::runUntilComplete(channel.call("open", 20));
  EXPECT_EQ(channel.viewOwner(), 20);
  // A refused open leaves the view with its owner; another owner's close changes nothing.
  script([](engine::MethodResult& result) { result.error("busy", "Another model view is active"); });
  platform::runUntilComplete(channel.call("open", 21));
  EXPECT_EQ(channel.viewOwner(), 20);
  script([](engine::MethodResult& result) { result.success(); });
  // 21 never had the view, so neither its accepted close nor its accepted visibility call may move
  // ownership away from 20.
  platform::runUntilComplete(channel.call("close", 21));
  platform::runUntilComplete(channel.call("visibility", 21, EncodableMap{{"visible", true}}));
  EXPECT_EQ(channel.viewOwner(), 20);
  // 20 has not closed, yet the accepted open of 22 takes the view over; the close of 22 then
  // brings the owner back to 0.
  platform::runUntilComplete(channel.call("open", 22));
  EXPECT_EQ(channel.viewOwner(), 22);
  platform::runUntilComplete(channel.call("close", 22));
  EXPECT_EQ(channel.viewOwner(), 0);
}

TEST_F(CodexModelChannelTest, StatesReachOnlyTheScreenWhoseOwnerTheyName) {
  std::vector<std::string> first, second;
  const std::int64_t a = channel.newOwner();
  const std::int64_t b = channel.newOwner();
  // Consecutive numbers matter below: b + 1 is then an owner that nobody has listened to.
  ASSERT_EQ(b, a + 1);
  channel.listenToOwner(a, [&](const std::string& state) { first.push_back(state); });
  channel.listenToOwner(b, [&](const std::string& state) { second.push_back(state); });

  EXPECT_TRUE(sendEvent("modelState", EncodableMap{{"owner", b}, {"state", "ready"}}).ok());
  EXPECT_TRUE(sendEvent("modelState", EncodableMap{{"owner", a}, {"state", "error:gpu"}}).ok());
  // Events nobody should take: answered all the same.
  for (const EncodableValue& ignored :
       {EncodableValue(EncodableMap{{"owner", b + 1}, {"state", "ready"}}),
        EncodableValue(EncodableMap{{"owner", "1"}, {"state", "ready"}}),
        EncodableValue(EncodableMap{{"owner", a}, {"state", 3}}), EncodableValue("ready")}) {
    // In turn: an owner without a listener, an owner given as a string, a state that is a number,
    // and arguments that are no map. The vectors checked after the loop show that none was
    // delivered.
    EXPECT_TRUE(sendEvent("modelState", ignored).ok());
  }
  // Owner and state are valid here, so only the method name keeps this event from the first
  // screen.
  EXPECT_TRUE(sendEvent("somethingElse", EncodableMap{{"owner", a}, {"state", "ready"}}).ok());
  EXPECT_EQ(first, std::vector<std::string>{"error:gpu"});
  EXPECT_EQ(second, std::vector<std::string>{"ready"});

  // A screen that took a new owner (a retry) hears nothing more of its old one.
  channel.forgetOwner(a);
  sendEvent("modelState", EncodableMap{{"owner", a}, {"state", "ready"}});
  EXPECT_EQ(first.size(), 1u);
  // The listener captures locals of this test by reference and the channel outlives them, so b has
  // to be forgotten before the test returns.
  channel.forgetOwner(b);
}

TEST(CodexModelLogCode, WritesOnlyCodesOfTheExpectedForm) {
  struct Case {
    const char* code;
    bool native;
    bool written;
  };
  // "error:" is followed by one 'a' and 47 'b', which makes 48 characters after the prefix, the
  // longest accepted; `tooLong` has 49. The strings must outlive `cases`, which keeps only their
  // c_str() pointers.
  const std::string longest = "error:a" + std::string(47, 'b');
  const std::string tooLong = longest + "c";
  const Case cases[] = {
      {"error:readiness-timeout", true, true}, {"error:gpu", true, true},
      {longest.c_str(), true, true},           {tooLong.c_str(), true, false},
      {"error:", true, false},                 {"error:1gpu", true, false},
      {"error:GPU", true, false},              {"busy", true, false},
      {"busy", false, true},                   {"index_capability-2", false, true},
      {"error:gpu", false, false},             {"", false, false},
      {"bad code", false, false},
  };
  // With `native` true a code needs "error:" and then a lowercase letter; with false the colon
  // itself is refused. So "busy" and "error:gpu" each pass in one mode only.
  for (const Case& c : cases) EXPECT_EQ(diroCodexModelLogCode(c.code, c.native), c.written) << c.code;
  // Without the prefix the same limit of 48 covers the whole code.
  EXPECT_TRUE(diroCodexModelLogCode(std::string(48, 'x'), false));
  EXPECT_FALSE(diroCodexModelLogCode(std::string(49, 'x'), false));
}

}  // namespace
}  // namespace diro::codex
