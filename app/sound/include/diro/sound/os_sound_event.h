#pragma once

// The OS sound events that the shell emits, with their wire names.

#include <string_view>

namespace diro::sound {

enum class DiroOsSoundEvent {
  bootReady,
  sessionUnlocked,
  sessionLocked,
  systemWake,
  systemSleep,
  systemShutdown,
  destructiveConfirmation,
  authenticationSucceeded,
  authenticationFailed,
  navigationSwitched,
  routeOpened,
  routeClosed,
  primaryPress,
  callIncoming,
  callConnected,
  callEnded,
  operationFailed,
  commitSucceeded,
  soundThemeChanged,
  messageSent,
  messageReceived,
  contentSaved,
};

// "boot_ready", "session_unlocked", ...
std::string_view wireName(DiroOsSoundEvent event);

}  // namespace diro::sound
