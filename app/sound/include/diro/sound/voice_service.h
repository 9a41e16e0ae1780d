#pragma once

// DiroVoiceService: the phone line. It registers the phone with the calling service through a
// calling client, places, answers, declines and ends calls, sends keypad tones, mutes the
// microphone and moves call audio between earpiece and loudspeaker through its call audio
// router. Its one output is the stream of call snapshots: a snapshot is published only when it
// differs from the current one. After every wait it checks three things before it acts: not
// disposed, the same current call, the same call generation (raised each time call audio is
// restored), so a late step of an older call gives up.

#include <diro/platform/completer.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/call_audio_router.h>
#include <diro/sound/call_snapshot.h>
#include <diro/sound/calling_client.h>
#include <diro/sound/phone_records.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace diro::sound {

inline constexpr platform::Milliseconds kRegistrationLimit{18000};
inline constexpr platform::Milliseconds kCallPreparationLimit{5000};

// The calling service did not report the client ready in time.
class DiroCallTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DiroVoiceServiceDependencies {
  // Times the registration and the call preparation; none is the system clock.
  platform::Clock* clock = nullptr;
  // Runs the router's pactl; runCallAudioProcess when empty.
  CallAudioRunner run;
  // Debug log lines ("[DIRO Voice] ..."); g_debug when empty. They never carry the token.
  std::function<void(const std::string&)> log;
};

struct DiroVoiceServiceSetup {
  // A calling token with the phone's own number (DiroPhoneService::getClientToken).
  std::function<platform::Task<DiroPhoneToken>()> clientToken;
  // Silences other media before a call takes the audio.
  std::function<platform::Task<void>()> prepareForCall;
  std::shared_ptr<DiroCallingClient> client;
  DiroVoiceServiceDependencies dependencies;
};

class DiroVoiceService : public std::enable_shared_from_this<DiroVoiceService> {
 public:
  static std::shared_ptr<DiroVoiceService> create(DiroVoiceServiceSetup setup);
  ~DiroVoiceService();

  const DiroCallSnapshot& current() const { return current_; }
  // Later snapshots only.
  platform::Subscription listen(std::function<void(const DiroCallSnapshot&)> listener) {
    return states_.subscribe(std::move(listener));
  }

  // Shares a registration in flight; finished at once when disposed, or when registered and
  // connected unless forced.
  platform::Task<void> registerClient(bool force = false);
  platform::Task<void> placeCall(std::string number);
  platform::Task<void> answer();
  void decline();
  void hangUp();
  void sendDtmf(const std::string& key);
  void toggleMute();
  platform::Task<void> toggleSpeaker();
  void dispose();

 private:
  struct RegistrationWait {
    platform::Completer<bool> done;  // true: ready; false: see failure / timed out
    std::optional<std::string> failure;
    bool timedOut = false;
  };

  explicit DiroVoiceService(DiroVoiceServiceSetup setup);

  void log(const std::string& line) const;
  void publish(const DiroCallSnapshot& snapshot);
  void copyWith(const std::function<void(DiroCallSnapshot&)>& change, std::optional<std::string> message = {});
  std::optional<platform::Completer<void>> endWith(DiroCallStage stage, std::optional<std::string> message = {});
  platform::Completer<void> startRestore();
  bool stillCurrent(int generation) const;
  platform::Task<bool> registerNow(bool force);
  void publishRegistrationFailure(const std::string& sentence);
  platform::Task<void> prepareCallAudio();
  platform::Task<void> withinLimit(std::function<platform::Task<void>()> work, platform::Milliseconds limit);
  void observe(const std::shared_ptr<DiroCallingCall>& call);
  void onCallState(const std::shared_ptr<DiroCallingCall>& call, const std::string& state);
  void cleanUpMedia(const std::shared_ptr<DiroCallingCall>& call);
  void onSocketMessage(const DiroCallingSocketMessage& message);
  void onSocketError();
  DiroCallingInvite inviteOptions(std::string destination) const;
  platform::Task<void> failCall(std::string sentence);

  DiroVoiceServiceSetup setup_;
  platform::Clock& clock_;
  DiroCallAudioRouter router_;
  DiroCallSnapshot current_ = DiroCallSnapshot::idle();
  platform::Signal<DiroCallSnapshot> states_;
  std::optional<DiroPhoneToken> token_;
  bool registered_ = false;
  std::shared_ptr<RegistrationWait> registrationWait_;
  platform::SharedPending<bool> registration_;
  std::optional<DiroCallInvitation> invitation_;
  std::shared_ptr<DiroCallingCall> call_;
  int callGeneration_ = 0;
  bool switchingSpeaker_ = false;
  bool disposed_ = false;
};

}  // namespace diro::sound
