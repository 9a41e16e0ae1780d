/*
 * Checks that interrupting playback sends one call to the runner and finishes whether or not the
 * runner can carry it out. The control is a single shared instance, so the fixture attaches it to
 * an in-process messenger for each test and detaches it afterwards. A handler on the native side
 * plays the runner, recording method names before it answers.
 */
#include <diro/media/youtube_playback_control.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::media {
namespace {

using platform::runUntilComplete;

// The runner's side of the player's channel on an in-process messenger.
class YoutubePlaybackControlTest : public ::testing::Test {
 protected:
  YoutubePlaybackControlTest() { control().attach(engine::MessengerEndpoint(messenger_, engine::MessengerSide::application)); }
  // The shared control outlives the fixture, so it must let go of the endpoint before messenger_
  // is destroyed.
  ~YoutubePlaybackControlTest() override { control().attach(std::nullopt); }

  static DiroYoutubePlaybackControl& control() { return DiroYoutubePlaybackControl::instance(); }

  // Answers each call with `answer`, recording the methods.
  void answerWith(std::function<void(engine::MethodResult&)> answer) {
    runner_.setMethodCallHandler([this, answer](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      calls_.push_back(call.method);
      answer(*result);
    });
  }

  // Declared before runner_, which is built on it and is destroyed first.
  engine::BinaryMessenger messenger_;
  engine::MethodChannel runner_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), "diro/youtube_player"};
  std::vector<std::string> calls_;
};

TEST_F(YoutubePlaybackControlTest, InterruptAsksTheRunnerToCloseThePlayerAndWaitsForItsAnswer) {
  answerWith([](engine::MethodResult& result) { result.success(); });
  runUntilComplete(control().interrupt());
  EXPECT_EQ(calls_, std::vector<std::string>{"interrupt"});
}

TEST_F(YoutubePlaybackControlTest, ARunnerWithoutThePlayerOrWithAnErrorLeavesNothingToClose) {
  struct Case {
    const char* what;
    std::function<void(engine::MethodResult&)> answer;
  };
  const Case cases[] = {
      {"an error reply", [](engine::MethodResult& result) { result.error("player", "Open a video first"); }},
      {"not implemented", [](engine::MethodResult& result) { result.notImplemented(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answerWith(c.answer);
    EXPECT_NO_THROW(runUntilComplete(control().interrupt()));
  }
  runner_.setMethodCallHandler({});
  EXPECT_NO_THROW(runUntilComplete(control().interrupt())) << "no handler on the runner's side";
  control().attach(std::nullopt);
  EXPECT_NO_THROW(runUntilComplete(control().interrupt())) << "no messenger";
  // Only the two cases in the table reached the recording handler; the last two interrupts had
  // nobody to answer them.
  EXPECT_EQ(calls_.size(), 2u);
}

}  // namespace
}  // namespace diro::media
