#pragma once

// A scripted calling client for the voice service's tests (and the calls page's): it records
// what the service asks of it and lets the test deliver the calling service's socket messages,
// call states and a broken socket. No network, no media.
//
//   auto client = std::make_shared<ScriptedCallingClient>();
//   ... service made with `client` ...
//   client->deliver({.method = DiroCallingSocketMessage::kClientReady});
//   client->lastCall()->setState("active");

#include <diro/sound/calling_client.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound::testing {

class ScriptedCall : public DiroCallingCall {
 public:
  explicit ScriptedCall(std::optional<std::string> id) : id_(std::move(id)) {}

  std::optional<std::string> id() const override { return id_; }
  void end() override { ++ends; }
  void sendDtmf(const std::string& key) override { tones.push_back(key); }
  void toggleMicrophoneMute() override { ++muteToggles; }
  StateHandler stateHandler() const override { return handler_; }
  void setStateHandler(StateHandler handler) override { handler_ = std::move(handler); }
  void muteLocalTrack() override { cleanUp.push_back("mute"); }
  void closePeerConnection() override { cleanUp.push_back("close"); }
  void stopAudio() override { cleanUp.push_back("stop"); }
  void markDone() override { cleanUp.push_back("done"); }

  // The client reports a state of the call.
  void setState(const std::string& name) {
    if (handler_) handler_(name);
  }
  void setId(std::string id) { id_ = std::move(id); }

  int ends = 0;
  int muteToggles = 0;
  std::vector<std::string> tones;
  std::vector<std::string> cleanUp;

 private:
  std::optional<std::string> id_;
  StateHandler handler_;
};

class ScriptedCallingClient : public DiroCallingClient {
 public:
  void connect(const DiroCallingConnect& options) override {
    connects.push_back(options);
    isConnected = true;
  }
  void disconnect() override {
    ++disconnects;
    isConnected = false;
  }
  bool connected() const override { return isConnected; }
  std::shared_ptr<DiroCallingCall> newInvite(const DiroCallingInvite& options) override {
    invites.push_back(options);
    if (failNextCall) {
      failNextCall = false;
      return nullptr;
    }
    calls.push_back(std::make_shared<ScriptedCall>(nextCallId));
    return calls.back();
  }
  std::shared_ptr<DiroCallingCall> acceptCall(const DiroCallInvitation& invitation,
                                              const DiroCallingInvite& options) override {
    accepts.push_back(options);
    if (failNextCall) {
      failNextCall = false;
      return nullptr;
    }
    calls.push_back(std::make_shared<ScriptedCall>(invitation.callId));
    return calls.back();
  }
  void reject(const std::string& callId) override { rejects.push_back(callId); }

  // The calling service sends a message, or the socket breaks.
  void deliver(const DiroCallingSocketMessage& message) {
    if (onSocketMessage) onSocketMessage(message);
  }
  void breakSocket() {
    isConnected = false;
    if (onSocketError) onSocketError();
  }
  ScriptedCall* lastCall() const { return calls.empty() ? nullptr : calls.back().get(); }

  bool isConnected = false;
  // The id the next invitation's call has.
  std::optional<std::string> nextCallId = std::string("call-out-1");
  // The next invitation or answer returns no call.
  bool failNextCall = false;
  std::vector<DiroCallingConnect> connects;
  std::vector<DiroCallingInvite> invites;
  std::vector<DiroCallingInvite> accepts;
  std::vector<std::string> rejects;
  std::vector<std::shared_ptr<ScriptedCall>> calls;
  int disconnects = 0;
};

}  // namespace diro::sound::testing
