/*
 * These tests exercise the method channel engine directly, without the adaptive layer, against a
 * scripted runner. A request goes out with the text and a number of flags; the reply is checked
 * field by field and becomes either a valid result or the invalid result carrying the text's
 * length. The timeout test replaces time with a manual clock, which moves only when the test
 * advances it. The last test uses a bare messenger instead of the scripted runner to show what
 * happens when nobody answers.
 */
#include <gtest/gtest.h>

#include <diro/platform/timer.h>

#include <diro/correction/testing/scripted_wendril.h>

namespace diro::correction {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using platform::runUntilComplete;
using testing::reply;
using testing::ScriptedWendril;

DiroWendrilResult ask(ScriptedWendril& runner, const std::string& text, DiroWendrilContext context = {}) {
  return runUntilComplete(runner.channelEngine.correct(text, context));
}

// Replies that break one rule each; every one gives the invalid result of the text, whose
// other parts look sound.
TEST(ChannelEngineTest, RepliesThatFailACheckGiveTheInvalidResult) {
  const std::string text = "teh cat";  // 7 units
  // A sound edit placed beside the broken parts, so that a refusal can only come from the broken
  // part.
  const EncodableValue goodEdit = EncodableMap{{"start", 0}, {"end", 3}, {"replacement", "the"}};
  struct Case {
    const char* name;
    MethodResponse response;
  };
  // The checks are strict about types as well as values: a version sent as the text "1" is refused
  // like version 2, and a pending flag of 1 is not taken for true. A missing list of edits is
  // refused too and not read as an empty one. Errors and unimplemented calls end in the same
  // result, so callers see a value and no exception.
  const std::vector<Case> cases = {
      {"not a map", MethodResponse::success(EncodableList{})},
      {"version 2", MethodResponse::success(EncodableMap{{"version", 2}, {"textLength", 7}, {"edits", EncodableList{goodEdit}}})},
      {"version as text", MethodResponse::success(EncodableMap{{"version", "1"}, {"textLength", 7}, {"edits", EncodableList{}}})},
      {"textLength differs", MethodResponse::success(reply(8, {{0, 3, "the"}}))},
      {"hasPendingWork 1", MethodResponse::success(reply(7, {{0, 3, "the"}}, EncodableValue(1)))},
      {"edits not a list", MethodResponse::success(EncodableMap{{"version", 1}, {"textLength", 7}, {"edits", EncodableMap{}}})},
      {"edits missing", MethodResponse::success(EncodableMap{{"version", 1}, {"textLength", 7}})},
      {"end one past the text", MethodResponse::success(reply(7, {{0, 3, "the"}, {7, 8, "!"}}))},
      {"start after end", MethodResponse::success(reply(7, {{0, 3, "the"}, {5, 4, ""}}))},
      {"negative start", MethodResponse::success(reply(7, {{-1, 0, "x"}}))},
      {"replacement not text", MethodResponse::success(EncodableMap{
           {"version", 1}, {"textLength", 7},
           {"edits", EncodableList{goodEdit, EncodableMap{{"start", 4}, {"end", 7}, {"replacement", 5}}}}})},
      {"edit not a map", MethodResponse::success(EncodableMap{{"version", 1}, {"textLength", 7}, {"edits", EncodableList{goodEdit, 3}}})},
      {"runner error", MethodResponse::error("invalid-input", "Text could not be processed")},
      {"not implemented", MethodResponse::notImplemented()},
  };
  for (const Case& c : cases) {
    ScriptedWendril runner;
    runner.script = [&](const testing::WendrilRequest&) { return c.response; };
    EXPECT_EQ(ask(runner, text), DiroWendrilResult::invalid(7)) << c.name;
  }
}

TEST(ChannelEngineTest, AcceptedRepliesKeepTheirOrderAndReadThePendingFlagStrictly) {
  ScriptedWendril runner;
  // Out of order and without "hasPendingWork": accepted as sent, the flag false.
  runner.script = [](const testing::WendrilRequest&) {
    return MethodResponse::success(EncodableMap{
        {"version", 1}, {"textLength", 7},
        {"edits", EncodableList{EncodableMap{{"start", 4}, {"end", 7}, {"replacement", "dog"}},
                                EncodableMap{{"start", 0}, {"end", 3}, {"replacement", "the"}}}}});
  };
  // The edits come back in the order sent, 4 to 7 before 0 to 3. Sorting is not done at this
  // level, so a caller that needs ascending edits has to order them itself.
  EXPECT_EQ(ask(runner, "teh cat"), DiroWendrilResult(7, {{4, 7, "dog"}, {0, 3, "the"}}, false, true));

  // A null flag counts as absent and reads as false, so with no edits the result equals the
  // unchanged one.
  runner.script = [](const testing::WendrilRequest&) { return MethodResponse::success(reply(7, {}, EncodableValue())); };
  EXPECT_EQ(ask(runner, "teh cat"), DiroWendrilResult::unchanged(7));
  runner.script = [](const testing::WendrilRequest&) { return MethodResponse::success(reply(7, {}, EncodableValue(true))); };
  EXPECT_TRUE(ask(runner, "teh cat").hasPendingWork());
}

TEST(ChannelEngineTest, SendsTheTextWithFlagsForConversationAndDictationOnly) {
  ScriptedWendril runner;
  runner.script = [](const testing::WendrilRequest& request) {
    // The script echoes the length of the text it received. For "Hi" with the emoji this is 5
    // units, and the reply would be refused if the byte count of 7 were sent.
    return MethodResponse::success(reply(static_cast<std::int64_t>(toUtf16(request.text).size()), {}));
  };
  // The flags are bits: conversation adds 1 and dictation adds 2, so both together give 3. The
  // last case also sets an audience and `finalizing`, which leave the number at 3 and thus do not
  // reach the runner through it.
  const std::vector<std::pair<DiroWendrilContext, std::int64_t>> cases = {
      {DiroWendrilContext{}, 0},
      {DiroWendrilContext{.conversational = true}, 1},
      {DiroWendrilContext{.dictated = true}, 2},
      {DiroWendrilContext{.conversational = true, .dictated = true, .audience = DiroWendrilAudience::client, .finalizing = true}, 3},
  };
  for (const auto& [context, flags] : cases) {
    EXPECT_TRUE(ask(runner, "Hi \xF0\x9F\x98\x80", context).valid());
    EXPECT_EQ(runner.requests.back().contextFlags, flags);
    EXPECT_EQ(runner.requests.back().text, "Hi \xF0\x9F\x98\x80");
  }
}

TEST(ChannelEngineTest, ARunnerSilentForTwoSecondsGivesTheInvalidResult) {
  platform::ManualClock clock;
  ScriptedWendril runner(&clock);
  runner.hold = true;
  std::optional<DiroWendrilResult> result;
  platform::spawn(testing::keepInto(runner.channelEngine.correct("teh", {}), result));
  // The clock may move only once the request is waiting at the runner, so that the two seconds run
  // against a request really sent.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return runner.held.size() == 1; }, std::chrono::seconds(5)));
  clock.advance(std::chrono::milliseconds(1999));
  // Lets work that is already due run first; without it, a timeout firing too early could go
  // unnoticed by the next check.
  platform::drainMainLoop();
  EXPECT_FALSE(result.has_value());
  // This brings the total to exactly 2000 milliseconds, the point at which the engine gives up.
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return result.has_value(); }, std::chrono::seconds(5)));
  EXPECT_EQ(*result, DiroWendrilResult::invalid(3));

  // The late answer changes nothing.
  runner.held.front()->success(reply(3, {{0, 3, "the"}}));
  platform::drainMainLoop();
  EXPECT_EQ(*result, DiroWendrilResult::invalid(3));
}

TEST(ChannelEngineTest, WithoutAHandlerOrAMessengerEveryRequestIsInvalid) {
  // Declared before the engine, so it is destroyed after it and the attached endpoint does not
  // outlive its messenger.
  engine::BinaryMessenger messenger;
  DiroMethodChannelWendrilTextEngine engine;
  // Not attached yet, so there is no messenger to send through; after `attach` there is one, but
  // no handler listens on it. Both end at once in the invalid result for 3 units.
  EXPECT_EQ(runUntilComplete(engine.correct("teh", {})), DiroWendrilResult::invalid(3));
  engine.attach(engine::MessengerEndpoint(messenger, engine::MessengerSide::application));
  EXPECT_EQ(runUntilComplete(engine.correct("teh", {})), DiroWendrilResult::invalid(3));
}

}  // namespace
}  // namespace diro::correction
