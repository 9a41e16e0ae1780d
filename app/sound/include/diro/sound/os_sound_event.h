#pragma once

// The closed vocabulary of OS sound events: each event's wire name, channel, category,
// priority and base variation count are fixed here, and its playback policy (cooldown,
// accessibility role, pre-emption, quiet-mode passage) follows from them. The sound package,
// the engine and every screen that emits a sound agree on this table.

#include <array>
#include <chrono>
#include <cstddef>
#include <span>
#include <string_view>

namespace diro::sound {

// Where an event belongs on the audio side. The member names are the manifest's words.
enum class DiroOsSoundChannel { interface, notification, call, alarm };

// What an event is about; each category is governed by one of the three settings switches.
enum class DiroOsSoundCategory {
  lifecycle,
  system,
  navigation,
  interaction,
  outcome,
  communication,
  notification,
  attention,
  device,
  privacy,
  capture,
  transfer,
  achievement,
  signature,
  diagnostic,
};

// Ranked from lowest to highest: the queue compares the members' positions.
enum class DiroOsSoundPriority { ambient, feedback, status, attention, critical };

enum class DiroOsSoundAccessibilityRole { decorative, informative, critical };

enum class DiroOsSoundEvent {
  bootReady,
  sessionUnlocked,
  sessionLocked,
  systemWake,
  systemSleep,
  systemShutdown,
  soundThemeChanged,
  portalEntered,
  doorwayEntered,
  routeReady,
  routeOpened,
  routeClosed,
  navigationBack,
  navigationForward,
  navigationSwitched,
  contentRevealed,
  contentDismissed,
  primaryPress,
  secondaryPress,
  selectionChanged,
  toggleEnabled,
  toggleDisabled,
  sliderTick,
  dragStarted,
  dropAccepted,
  boundaryReached,
  commitSucceeded,
  undoSucceeded,
  validationBlocked,
  operationFailed,
  actionCancelled,
  contentSaved,
  contentCopied,
  contentMoved,
  contentDeleted,
  contentRestored,
  messageSent,
  messageReceived,
  callIncoming,
  callConnected,
  callEnded,
  voicemailReceived,
  personJoined,
  personLeft,
  notificationArrived,
  notice,
  reminder,
  timerElapsed,
  alarm,
  warning,
  permissionDenied,
  destructiveConfirmation,
  criticalAlert,
  chargingConnected,
  chargingDisconnected,
  batteryLow,
  batteryCritical,
  networkConnected,
  networkLost,
  bluetoothConnected,
  bluetoothLost,
  storageLow,
  updateReady,
  updateCompleted,
  authenticationSucceeded,
  authenticationFailed,
  permissionRequested,
  microphoneActive,
  cameraActive,
  privacyBlocked,
  photoCaptured,
  recordingStarted,
  recordingStopped,
  fileTransferCompleted,
  appInstallCompleted,
  downloadRevealed,
  sessionCompleted,
  milestoneReached,
  ringEarned,
  purchaseCompleted,
  offeringCompleted,
  prayerCompleted,
  ostrelReady,
  prayerOpened,
  bibleOpened,
  templeEntered,
  speakerTest,
  channelCheck,
  essentialTestStarted,
  essentialTestCompleted,
};

inline constexpr std::size_t kDiroOsSoundEventCount = 90;

// The fixed fields of one event.
struct DiroOsSoundEventFields {
  DiroOsSoundEvent event;
  std::string_view wireName;
  DiroOsSoundChannel channel;
  DiroOsSoundCategory category;
  DiroOsSoundPriority priority;
  // Files every packaged theme supplies for the event.
  int variationCount;
  // A version 2 package supplies three more files for it.
  bool extended;
};

// What the engine applies to an event; derived from its fields alone.
struct DiroOsSoundPolicy {
  DiroOsSoundChannel channel;
  DiroOsSoundCategory category;
  DiroOsSoundPriority priority;
  std::chrono::milliseconds cooldown;
  bool preemptsLowerPriorities;
  bool passesQuietMode;
  int variationCount;
  DiroOsSoundAccessibilityRole accessibilityRole;

  bool operator==(const DiroOsSoundPolicy&) const = default;
};

// Every event, in index order.
std::span<const DiroOsSoundEventFields, kDiroOsSoundEventCount> allOsSoundEvents();
const DiroOsSoundEventFields& fieldsOf(DiroOsSoundEvent event);

// "boot_ready", "session_unlocked", ...
std::string_view wireName(DiroOsSoundEvent event);
// The member with exactly this wire name; a FormatError "Unknown DIRO OS sound event: " and the
// name for any other text.
DiroOsSoundEvent fromWireName(std::string_view name);
DiroOsSoundPolicy policy(DiroOsSoundEvent event);

// The members' names, as the manifest spells them.
std::string_view memberName(DiroOsSoundChannel channel);
std::string_view memberName(DiroOsSoundCategory category);
std::string_view memberName(DiroOsSoundPriority priority);

inline int rank(DiroOsSoundPriority priority) { return static_cast<int>(priority); }

}  // namespace diro::sound
