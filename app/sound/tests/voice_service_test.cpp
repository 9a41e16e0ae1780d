// The voice service with the scripted calling client, a manual clock and a scripted pactl for
// its router (one sink already on the earpiece).
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/sound/testing/scripted_calling_client.h>
#include <diro/sound/voice_service.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using testing::FakePactl;
using testing::ScriptedCallingClient;
using Message = DiroCallingSocketMessage;

// A recognisable value, so that a search of the collected log lines for it would show a leaked
// token.
constexpr const char* kToken = "secret-calling-token-123";

// A task run on its own; the test looks at how it ended.
struct Run {
  // Set last, after `error`, so a test that has waited for `done` can read the final error text.
  // An empty `error` then stands for a task that ended without an exception.
  bool done = false;
  std::string error;
};

// Spawns the task on the main loop and returns at once. The result is shared between caller and
// coroutine, so it stays valid whichever of them finishes first. Nothing here pumps the loop: the
// caller has to, before expecting `done`.
std::shared_ptr<Run> start(platform::Task<void> task) {
  auto run = std::make_shared<Run>();
  // The lambda captures nothing and takes both values as parameters on purpose. A coroutine keeps
  // its parameters in its own frame, whereas captures live in the lambda object, which is gone
  // once `start` returns while the task may still be suspended.
  auto drive = [](platform::Task<void> task, std::shared_ptr<Run> run) -> platform::Task<void> {
    try {
      co_await std::move(task);
    } catch (const std::exception& error) {
      run->error = error.what();
    }
    // Reached on both paths, so a failing task also ends the wait instead of running into the
    // pump's limit.
    run->done = true;
  };
  platform::spawn(drive(std::move(task), run), "test step");
  return run;
}

class VoiceServiceTest : public ::testing::Test {
 protected:
  // Scripts the router's two queries before the service is created, so the answers are in place
  // whenever it first asks. The listing names the earpiece as the active port, which is why a call
  // starts with the speaker off.
  VoiceServiceTest() {
    const std::string sink = "alsa_output.phone";
    pactl_.answer({"get-default-sink"}, sink);
    pactl_.answer({"--format=json", "list", "sinks"},
                  Json::array({{{"name", sink},
                                {"active_port", kEarpiecePort},
                                {"ports", Json::array({{{"name", kEarpiecePort}, {"availability", "available"}},
                                                       {{"name", kSpeakerPort}, {"availability", "available"}}})}}})
                      .dump());
    service_ = DiroVoiceService::create(DiroVoiceServiceSetup{
        .clientToken = [this]() -> platform::Task<DiroPhoneToken> {
          // Because the body holds a co_return this is a coroutine, so the exception reaches the
          // service when it awaits the token, not when it calls the function.
          if (tokenFailure_) throw FormatError(*tokenFailure_);
          co_return DiroPhoneToken{kToken, "+12125550100"};
        },
        .prepareForCall = [this]() -> platform::Task<void> {
          // Counted before the wait, so `preparations_ == 1` tells a test that the service is
          // inside the preparation and held there.
          ++preparations_;
          if (holdPreparation_) {
            // Awaits a local copy of the completer; a test releases it by calling `complete()` on
            // the member.
            platform::Completer<void> held = *holdPreparation_;
            co_await held;
          }
        },
        .client = client_,
        .dependencies = {.clock = &clock_, .run = pactl_.runner(), .log = [this](const std::string& line) {
                           logs_.push_back(line);
                         }}});
    subscription_ = service_->listen([this](const DiroCallSnapshot& snapshot) { seen_.push_back(snapshot); });
  }

  void pump() { platform::drainMainLoop(); }
  // The limit turns a condition that is never met into a false result, which the tests assert on,
  // rather than an endless loop.
  bool pumpUntil(const std::function<bool()>& condition) { return platform::pumpMainLoopUntil(condition, 5000ms); }

  // Returns void because gtest's ASSERT macros need it. The first pump lets the registration reach
  // the client before clientReady is delivered; the second wait lets the service act on that
  // message.
  void registerReady() {
    auto run = start(service_->registerClient());
    pump();
    client_->deliver({.method = Message::kClientReady});
    ASSERT_TRUE(pumpUntil([&] { return run->done; }));
    ASSERT_EQ(run->error, "");
  }
  // An outgoing call that has reached `state`.
  void callOut(const char* state) {
    registerReady();
    auto run = start(service_->placeCall("+13105550199"));
    // placeCall must have finished before `lastCall()` is used, since the state is set on the call
    // it created.
    ASSERT_TRUE(pumpUntil([&] { return run->done; }));
    ASSERT_EQ(run->error, "");
    client_->lastCall()->setState(state);
  }
  void invite(const char* callId) {
    // The number carries a space on each side, so the snapshot expected later, "+14155550123",
    // also shows that it is trimmed.
    client_->deliver({.method = Message::kInvite,
                      .invitation = DiroCallInvitation{callId, std::string(" +14155550123 "), std::string("Ada")}});
  }
  std::vector<DiroCallStage> stages() const {
    std::vector<DiroCallStage> found;
    for (const auto& snapshot : seen_) found.push_back(snapshot.stage);
    return found;
  }

  // Order matters here: members are destroyed in reverse, so the subscription and the service go
  // before the clock, the pactl script and the vectors that their pointers and callbacks refer to.
  platform::ManualClock clock_;
  FakePactl pactl_;
  std::shared_ptr<ScriptedCallingClient> client_ = std::make_shared<ScriptedCallingClient>();
  // While set, each token request fails with this text.
  std::optional<std::string> tokenFailure_;
  // While empty, preparation finishes at once; filled in, it blocks until completed.
  std::optional<platform::Completer<void>> holdPreparation_;
  int preparations_ = 0;
  std::vector<std::string> logs_;
  std::vector<DiroCallSnapshot> seen_;
  std::shared_ptr<DiroVoiceService> service_;
  platform::Subscription subscription_;
};

TEST_F(VoiceServiceTest, RegistersToReadyWithTheTokenAndOwnNumber) {
  registerReady();
  EXPECT_EQ(stages(), (std::vector<DiroCallStage>{DiroCallStage::registering, DiroCallStage::ready}));
  ASSERT_EQ(client_->connects.size(), 1u);
  EXPECT_EQ(client_->connects[0].token, kToken);
  EXPECT_EQ(client_->connects[0].callerIdName, "DIRO");
  EXPECT_EQ(client_->connects[0].callerIdNumber, "+12125550100");
  auto again = start(service_->registerClient());
  pump();
  EXPECT_TRUE(again->done) << "registered and connected: nothing to do";
  EXPECT_EQ(client_->connects.size(), 1u);
  for (const std::string& line : logs_) {
    // `rfind` with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(line.rfind("[DIRO Voice] ", 0), 0u) << line;
    EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  }
}

TEST_F(VoiceServiceTest, RegistrationWithoutClientReadyTimesOutToNotReady) {
  auto first = start(service_->registerClient());
  auto shared = start(service_->registerClient(true));
  pump();
  // Brackets the limit: at 17,999 ms the registration is still pending, and one more millisecond,
  // 18,000 in all, ends it.
  clock_.advance(17999ms);
  pump();
  EXPECT_FALSE(first->done);
  clock_.advance(1ms);
  ASSERT_TRUE(pumpUntil([&] { return first->done && shared->done; }));
  EXPECT_EQ(first->error, "The secure calling service did not finish registering.");
  EXPECT_EQ(shared->error, first->error) << "one registration in flight";
  EXPECT_EQ(client_->connects.size(), 1u);
  EXPECT_EQ(service_->current().stage, DiroCallStage::notReady);
  EXPECT_EQ(service_->current().message, "The secure calling service did not finish registering.");
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "[DIRO Voice] registration timed out before clientReady"), logs_.end());

  // The token source's own text should reach both the caller and the snapshot unchanged.
  tokenFailure_ = "Your DIRO number is not ready for calls.";
  auto failed = start(service_->registerClient());
  ASSERT_TRUE(pumpUntil([&] { return failed->done; }));
  EXPECT_EQ(failed->error, "Your DIRO number is not ready for calls.");
  EXPECT_EQ(service_->current(), (DiroCallSnapshot{DiroCallStage::notReady, "", "", false, false, false,
                                                   std::string("Your DIRO number is not ready for calls.")}));
}

TEST_F(VoiceServiceTest, ByeFailsASettingUpCallEndsAnActiveOneAndIgnoresOtherIds) {
  callOut("ringing");
  EXPECT_EQ(service_->current().stage, DiroCallStage::ringing);
  EXPECT_EQ(service_->current().callId, "call-out-1");
  // Same SIP code but a foreign id: the call has to stay ringing, so the id alone decides whether
  // a bye counts.
  client_->deliver({.method = Message::kBye, .byeCallId = std::string("other-call"), .sipCode = 486});
  EXPECT_EQ(service_->current().stage, DiroCallStage::ringing);
  client_->deliver({.method = Message::kBye, .byeCallId = std::string("call-out-1"), .sipCode = 486, .causeCode = 17});
  EXPECT_EQ(service_->current().stage, DiroCallStage::failed);
  EXPECT_EQ(service_->current().message, "The calling service could not connect this call. Please try again.");
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "[DIRO Voice] call ended: sip=486 cause=17"), logs_.end());

  // A fresh id keeps the second call apart from the failed one, and the bye below has to name it.
  client_->nextCallId = "call-out-2";
  auto second = start(service_->placeCall("+13105550199"));
  ASSERT_TRUE(pumpUntil([&] { return second->done; }));
  client_->lastCall()->setState("active");
  EXPECT_EQ(service_->current().message, std::nullopt) << "a copy without a message clears it";
  // 999 lies outside SIP's status codes (100 to 699) and no cause is given; both are expected in
  // the log as 0. As the call was active, it ends without a message instead of failing.
  client_->deliver({.method = Message::kBye, .byeCallId = std::string("call-out-2"), .sipCode = 999});
  EXPECT_EQ(service_->current().stage, DiroCallStage::ended);
  EXPECT_EQ(service_->current().message, std::nullopt);
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "[DIRO Voice] call ended: sip=0 cause=0"), logs_.end());
}

TEST_F(VoiceServiceTest, AnInvitationWhileBusySendsNothing) {
  callOut("active");
  // Comparing whole snapshots catches a change to any compared field, not just the stage.
  const DiroCallSnapshot before = service_->current();
  invite("call-in-9");
  EXPECT_EQ(service_->current(), before);
  EXPECT_TRUE(client_->rejects.empty());
  EXPECT_TRUE(client_->accepts.empty());

  service_->hangUp();
  EXPECT_EQ(service_->current().stage, DiroCallStage::ended);
  invite("call-in-10");
  EXPECT_EQ(service_->current(), (DiroCallSnapshot{DiroCallStage::incoming, "call-in-10", "+14155550123", true, false,
                                                   false, std::nullopt}));
  service_->decline();
  EXPECT_EQ(client_->rejects, std::vector<std::string>{"call-in-10"});
  EXPECT_EQ(service_->current().stage, DiroCallStage::ended);
}

TEST_F(VoiceServiceTest, HangingUpDuringPreparationSendsNoInvitation) {
  registerReady();
  holdPreparation_.emplace();
  auto run = start(service_->placeCall("+13105550199"));
  ASSERT_TRUE(pumpUntil([&] { return preparations_ == 1; }));
  EXPECT_EQ(service_->current().stage, DiroCallStage::connecting);
  service_->hangUp();
  EXPECT_EQ(service_->current().stage, DiroCallStage::ended);
  // Releases placeCall after the hang-up. It has to notice that the call is over: finish without
  // an error and send no invitation.
  holdPreparation_->complete();
  ASSERT_TRUE(pumpUntil([&] { return run->done; }));
  EXPECT_EQ(run->error, "");
  EXPECT_TRUE(client_->invites.empty());
}

TEST_F(VoiceServiceTest, ASlowPreparationFailsTheCall) {
  registerReady();
  holdPreparation_.emplace();
  auto run = start(service_->placeCall("+13105550199"));
  // Time is advanced only once the preparation is running, so the 6,000 ms count against it.
  ASSERT_TRUE(pumpUntil([&] { return preparations_ == 1; }));
  clock_.advance(6000ms);
  ASSERT_TRUE(pumpUntil([&] { return run->done; }));
  EXPECT_EQ(run->error, "Private call audio could not be confirmed. The call was not started.");
  EXPECT_EQ(service_->current().stage, DiroCallStage::failed);
  EXPECT_EQ(service_->current().message, run->error);
  EXPECT_TRUE(client_->invites.empty());
  holdPreparation_->complete();
  pump();
  EXPECT_EQ(service_->current().stage, DiroCallStage::failed) << "a late preparation changes nothing";
}

TEST_F(VoiceServiceTest, KeypadTonesNeedOneKeyAndAConnectedUnheldCall) {
  callOut("held");
  // Gives the refusal's text, or an empty string when the tone was accepted.
  auto failure = [this](const std::string& key) {
    try {
      service_->sendDtmf(key);
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  // The call is still held here, so getting the key message shows that the key is checked before
  // the call's state.
  EXPECT_EQ(failure("55"), "Choose one telephone keypad key.");
  EXPECT_EQ(failure("5"), "Keypad tones require a connected, unheld call.");
  client_->lastCall()->setState("active");
  EXPECT_EQ(failure("5"), "");
  EXPECT_EQ(failure("#"), "");
  EXPECT_EQ(client_->lastCall()->tones, (std::vector<std::string>{"5", "#"}));
  // The call itself stays active; only the client's connection is down, which has its own refusal.
  client_->isConnected = false;
  EXPECT_EQ(failure("1"), "The call connection is reconnecting. Try the keypad again when connected.");
}

TEST_F(VoiceServiceTest, ASocketErrorIdleOrInACall) {
  registerReady();
  client_->breakSocket();
  EXPECT_EQ(service_->current(), (DiroCallSnapshot{DiroCallStage::notReady, "", "", false, false, false,
                                                   std::string("The call connection was interrupted.")}));
  // Registers anew after the interruption, so this also covers recovery from notReady.
  callOut("active");
  // Taken before the break, so the test can still drive the call after the service has let go of
  // it.
  auto* call = client_->lastCall();
  client_->breakSocket();
  EXPECT_EQ(service_->current().stage, DiroCallStage::failed);
  EXPECT_EQ(service_->current().message, "The call connection was interrupted.");
  EXPECT_EQ(call->cleanUp, (std::vector<std::string>{"mute", "close", "stop", "done"}));
  call->setState("active");
  EXPECT_EQ(service_->current().stage, DiroCallStage::failed) << "a forgotten call changes nothing";
}

TEST_F(VoiceServiceTest, SpeakerAndMuteFollowTheRouterAndTheCall) {
  callOut("active");
  EXPECT_FALSE(service_->current().speaker);
  pactl_.answer({"set-sink-port", "alsa_output.phone", kSpeakerPort}, "");
  // Makes the scripted pactl behave as if it had state: once a set-sink-port command runs, later
  // listings name its third argument as the active port. Without this the listing would keep
  // showing the earpiece after the switch.
  pactl_.onRun([this](const std::vector<std::string>& arguments) {
    if (arguments.size() == 3 && arguments[0] == "set-sink-port") {
      pactl_.answer({"--format=json", "list", "sinks"},
                    Json::array({{{"name", "alsa_output.phone"},
                                  {"active_port", arguments[2]},
                                  {"ports", Json::array({{{"name", kEarpiecePort}, {"availability", "available"}},
                                                         {{"name", kSpeakerPort}, {"availability", "available"}}})}}})
                        .dump());
    }
  });
  auto run = start(service_->toggleSpeaker());
  ASSERT_TRUE(pumpUntil([&] { return run->done; }));
  EXPECT_TRUE(service_->current().speaker);
  service_->toggleMute();
  EXPECT_TRUE(service_->current().muted);
  EXPECT_EQ(client_->lastCall()->muteToggles, 1);
  service_->dispose();
  // Counted after dispose, so a snapshot published by the disposal itself would not matter; only
  // the two provocations below could add one.
  const std::size_t published = seen_.size();
  client_->deliver({.method = Message::kClientReady});
  service_->hangUp();
  EXPECT_EQ(seen_.size(), published) << "nothing after disposal";
  EXPECT_EQ(client_->disconnects, 1);
}

}  // namespace
}  // namespace diro::sound
