#pragma once

// What the voice service uses of a WebRTC calling client: exactly its operations, the state
// names of its calls and the socket messages of the calling service. The client itself (its
// media engine and the provider's signalling) is outside this system; a real one fills this
// interface, the tests use a scripted one.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::sound {

// An invitation as the calling service announces it ("telnyx_rtc.invite").
struct DiroCallInvitation {
  std::optional<std::string> callId;
  std::optional<std::string> callerIdNumber;
  std::optional<std::string> callerIdName;
};

// One socket message: its method and the parameters the service reads of it.
struct DiroCallingSocketMessage {
  static constexpr const char* kClientReady = "telnyx_rtc.clientReady";
  static constexpr const char* kLogin = "login";
  static constexpr const char* kInvite = "telnyx_rtc.invite";
  static constexpr const char* kAnswer = "telnyx_rtc.answer";
  static constexpr const char* kBye = "telnyx_rtc.bye";

  std::string method;
  // kInvite: the invitation's parameters (none when the message has none).
  std::optional<DiroCallInvitation> invitation;
  // kAnswer: the dialog parameters' call id.
  std::optional<std::string> dialogCallId;
  // kBye: the ended call and why.
  std::optional<std::string> byeCallId;
  std::optional<int> sipCode;
  std::optional<int> causeCode;
};

// A call of the client. State names: "connecting", "ringing", "active", "held",
// "reconnecting", "done", "dropped", "error" (others may come and are ignored).
class DiroCallingCall {
 public:
  using StateHandler = std::function<void(const std::string& stateName)>;

  virtual ~DiroCallingCall() = default;
  // May be absent while the call is being set up.
  virtual std::optional<std::string> id() const = 0;
  virtual void end() = 0;
  // One of 0-9, * and #.
  virtual void sendDtmf(const std::string& key) = 0;
  virtual void toggleMicrophoneMute() = 0;
  // The replaceable state-changed callback.
  virtual StateHandler stateHandler() const = 0;
  virtual void setStateHandler(StateHandler handler) = 0;
  // Local media clean-up, each step may fail.
  virtual void muteLocalTrack() = 0;
  virtual void closePeerConnection() = 0;
  virtual void stopAudio() = 0;
  virtual void markDone() = 0;
};

struct DiroCallingConnect {
  std::string token;
  std::string callerIdName;
  std::string callerIdNumber;
  bool autoReconnect = true;
};

struct DiroCallingInvite {
  std::string callerName;
  std::string callerNumber;
  std::string destinationNumber;
  std::string clientState;  // a fresh version-4 UUID
  bool trickleIce = true;
};

class DiroCallingClient {
 public:
  virtual ~DiroCallingClient() = default;
  virtual void connect(const DiroCallingConnect& options) = 0;
  virtual void disconnect() = 0;
  // True while the client's socket is connected.
  virtual bool connected() const = 0;
  // Returns the call at once; its id may be absent.
  virtual std::shared_ptr<DiroCallingCall> newInvite(const DiroCallingInvite& options) = 0;
  // `options.destinationNumber` is unused when accepting.
  virtual std::shared_ptr<DiroCallingCall> acceptCall(const DiroCallInvitation& invitation,
                                                      const DiroCallingInvite& options) = 0;
  virtual void reject(const std::string& callId) = 0;

  // Set by the voice service: every socket message, and a broken connection.
  std::function<void(const DiroCallingSocketMessage&)> onSocketMessage;
  std::function<void()> onSocketError;
};

}  // namespace diro::sound
