#pragma once

// The lite desktop's state and operations, apart from its views: which page is open, the
// dialled number, the message draft, the call the voice service reports, the user's own number
// and the activation of a newly claimed one. The views read it and call its operations; it
// tells them to build again through `Hooks::changed`. Nothing here is written anywhere but a
// call note in the productivity notebook.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/desktop/pages/lite_desktop.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/sound/call_snapshot.h>
#include <diro/sound/phone_service.h>
#include <diro/sound/voice_service.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::desktop::lite {

// The wallpaper colour for the local hour the desktop opens at.
std::uint32_t desktopSurfaceForHour(int hour);

// The dial string's limit.
inline constexpr std::size_t kDialLimit = 24;
// Activation: the first check after a claim, a check of an activating number, a look for a
// sign-in, and how many of the last two.
inline constexpr platform::Milliseconds kActivationFirstCheck{3000};
inline constexpr platform::Milliseconds kActivationRetry{20000};
inline constexpr platform::Milliseconds kSignInRetry{2000};
inline constexpr int kActivationRetries = 15;
inline constexpr int kSignInRetries = 30;

inline constexpr const char* kEmptyMessage = "Write a message first. Nothing was sent.";
inline constexpr const char* kNotSentMessage =
    "Not sent \u2014 the messaging adapter is not connected. Your draft remains on this screen.";

class LiteDesktopState {
 public:
  using Options = DiroLiteDesktopOptions;


  // What the views do for the state.
  struct Hooks {
    // Build again from the state.
    std::function<void()> changed;
    // Take the keyboard focus away.
    std::function<void()> removeFocus;
    // The enclosing navigator: may it pop, pop its top route, return to its first route.
    std::function<bool()> canPop;
    std::function<void()> pop;
    std::function<void()> popToFirst;
    // Shows the number chooser and answers the claimed number, or none when cancelled.
    std::function<platform::Task<std::optional<sound::DiroPhoneProfile>>()> chooseNumber;
  };

  LiteDesktopState(Options options, Hooks hooks);
  ~LiteDesktopState();
  LiteDesktopState(const LiteDesktopState&) = delete;
  LiteDesktopState& operator=(const LiteDesktopState&) = delete;

  // The start: the wallpaper colour once, the first page, the phone service, the call and its
  // stream. `firstFrameShown` then runs the first activation check.
  void start();
  void firstFrameShown();
  // The home built the desktop again with this Chill Mode flag.
  void update(bool efficiencyMode);
  // Cancels the activation check and the call stream; nothing of a later reply is applied.
  void dispose();

  // Navigation.
  void open(LiteDestination destination);
  void returnToWallpaper();
  void backFromCalls();
  void backFromMessages();
  void backFromDesktop();
  void returnToDiroHome();
  // Whether a system back may pop the desktop as it is now; systemBack does what a back does.
  bool systemBackMayPop() const;
  void systemBack();

  // Pages.
  void setCallsSegment(int segment);
  void setMessagesTab(int tab);
  void draftChanged();
  void guardMessage();
  void setEfficiencyMode(bool mode);
  void openCallPanel();
  void closeCallPanel();

  // Calls.
  void appendDialCharacter(const std::string& key);
  void removeDialCharacter();
  platform::Task<void> placeCall();
  platform::Task<void> answerCall();
  void sendDtmf(const std::string& key);
  platform::Task<void> saveCallNote(std::string text);
  platform::Task<void> choosePhoneNumber();
  platform::Task<void> refreshPhoneActivation(bool forceVoiceRegistration = false);
  void decline();
  void hangUp();
  void toggleMute();
  platform::Task<void> toggleSpeaker();

  const Options& options() const { return options_; }
  std::uint32_t desktopSurface() const { return desktopSurface_; }
  bool efficiencyMode() const { return efficiencyMode_; }
  std::optional<LiteDestination> destination() const { return destination_; }
  int callsSegment() const { return callsSegment_; }
  int messagesTab() const { return messagesTab_; }
  const std::optional<std::string>& callNotice() const { return callNotice_; }
  const std::optional<std::string>& messageNotice() const { return messageNotice_; }
  const std::optional<sound::DiroPhoneProfile>& phoneProfile() const { return phoneProfile_; }
  bool activating() const { return activating_; }
  const sound::DiroCallSnapshot& call() const { return call_; }
  bool callPanelOpen() const { return callPanelOpen_; }
  int activationAttempts() const { return activationAttempts_; }
  bool activationPending() const { return activationTimer_.active(); }
  bool signedIn() const;
  // The stage is active, held or reconnecting.
  bool callInProgress() const;
  sound::DiroPhoneService& phoneService() { return *phoneService_; }

  platform::TextEditingController& dialController() { return dial_; }
  platform::TextEditingController& draftController() { return draft_; }
  platform::TextEditingController& areaCodeController() { return areaCode_; }

 private:
  void changed();
  void removeFocus();
  void setCallNotice(std::optional<std::string> notice);
  void handleCallState(const sound::DiroCallSnapshot& snapshot);
  void scheduleActivation(platform::Milliseconds delay, bool force);
  platform::Task<void> registerVoice(bool force);

  Options options_;
  Hooks hooks_;
  platform::Clock& clock_;
  std::uint32_t desktopSurface_ = 0;
  bool started_ = false;
  bool disposed_ = false;
  bool efficiencyMode_;
  std::optional<LiteDestination> destination_;
  int callsSegment_ = 0;
  int messagesTab_ = 0;
  std::optional<std::string> callNotice_;
  std::optional<std::string> messageNotice_;
  std::optional<sound::DiroPhoneProfile> phoneProfile_;
  bool activating_ = false;
  std::unique_ptr<sound::DiroPhoneService> phoneService_;
  platform::Subscription callSubscription_;
  platform::TimerHandle activationTimer_;
  int activationAttempts_ = 0;
  sound::DiroCallSnapshot call_ = sound::DiroCallSnapshot::idle();
  bool callPanelOpen_ = false;
  platform::TextEditingController dial_;
  platform::TextEditingController draft_;
  platform::TextEditingController areaCode_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::desktop::lite
