/*
 * Builds a voice service whose client, token and audio command are all scripted, so calls can be
 * driven from a test with no network or audio device. ScriptedLine owns the service and its
 * client; registerReady() brings the line up by delivering the client-ready message, and callOut()
 * registers, places a call and then moves it to the wanted state.
 */
#pragma once

// What the lite desktop's tests share: the real voice service over the scripted calling client
// (pactl answered with one sink on the earpiece), registered on demand.

#include <diro/platform/main_loop.h>
#include <diro/sound/testing/scripted_calling_client.h>
#include <diro/sound/voice_service.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace diro::desktop::lite::testing {

// No process is started: the argument list is compared as a whole, and a command other than these
// two gets a default result with no output text.
inline sound::CallAudioRunner earpiecePactl() {
  return [](std::filesystem::path, std::vector<std::string> arguments,
            sound::CallAudioRunOptions) -> platform::Task<sound::CallAudioProcessResult> {
    sound::CallAudioProcessResult result;
    if (arguments == std::vector<std::string>{"get-default-sink"}) result.stdoutText = "phone";
    if (arguments == std::vector<std::string>{"--format=json", "list", "sinks"}) {
      result.stdoutText =
          R"([{"name":"phone","active_port":"[Out] Earpiece","ports":[{"name":"[Out] Earpiece",)"
          R"("availability":"available"},{"name":"[Out] Speaker","availability":"available"}]}])";
    }
    co_return result;
  };
}

class ScriptedLine {
 public:
  // `client` is already set here, since default member initialisers run before the constructor's
  // body. The service keeps the clock's address, so the clock must outlive this object.
  explicit ScriptedLine(platform::Clock& clock) {
    voice = sound::DiroVoiceService::create(sound::DiroVoiceServiceSetup{
        .clientToken = [this]() -> platform::Task<sound::DiroPhoneToken> {
          ++tokens;
          co_return sound::DiroPhoneToken{"calling-token", "+12125550100"};
        },
        .prepareForCall = []() -> platform::Task<void> { co_return; },
        .client = client,
        .dependencies = {.clock = &clock, .run = earpiecePactl(), .log = [](const std::string&) {}}});
  }
  // Draining after dispose() lets work that is still queued finish while the members it may refer
  // to exist.
  ~ScriptedLine() {
    voice->dispose();
    platform::drainMainLoop();
  }
  // The token callback holds `this`, so a copied line would share a service that still counts
  // tokens on the first object.
  ScriptedLine(const ScriptedLine&) = delete;
  ScriptedLine& operator=(const ScriptedLine&) = delete;

  void registerReady() {
    auto run = diro::testing::startTask(voice->registerClient());
    // The condition is never true, so this pumps for about 100 ms and lets the registration get as
    // far as waiting before the ready message is delivered.
    for (int i = 0; i < 10; ++i) platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(10));
    client->deliver({.method = sound::DiroCallingSocketMessage::kClientReady});
    ASSERT_TRUE(run.finish());
    ASSERT_EQ(run.failure(), "");
  }
  // An outgoing call that has reached `state` ("ringing", "active", …).
  void callOut(const char* state) {
    registerReady();
    auto run = diro::testing::startTask(voice->placeCall("+13105550199"));
    ASSERT_TRUE(run.finish());
    ASSERT_EQ(run.failure(), "");
    client->lastCall()->setState(state);
    platform::drainMainLoop();
  }

  std::shared_ptr<sound::testing::ScriptedCallingClient> client =
      std::make_shared<sound::testing::ScriptedCallingClient>();
  std::shared_ptr<sound::DiroVoiceService> voice;
  int tokens = 0;
};

}  // namespace diro::desktop::lite::testing
