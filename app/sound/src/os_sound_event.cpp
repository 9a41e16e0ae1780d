#include <diro/sound/os_sound_event.h>

namespace diro::sound {

std::string_view wireName(DiroOsSoundEvent event) {
  switch (event) {
    case DiroOsSoundEvent::bootReady: return "boot_ready";
    case DiroOsSoundEvent::sessionUnlocked: return "session_unlocked";
    case DiroOsSoundEvent::sessionLocked: return "session_locked";
    case DiroOsSoundEvent::systemWake: return "system_wake";
    case DiroOsSoundEvent::systemSleep: return "system_sleep";
    case DiroOsSoundEvent::systemShutdown: return "system_shutdown";
    case DiroOsSoundEvent::destructiveConfirmation: return "destructive_confirmation";
    case DiroOsSoundEvent::authenticationSucceeded: return "authentication_succeeded";
    case DiroOsSoundEvent::authenticationFailed: return "authentication_failed";
    case DiroOsSoundEvent::navigationSwitched: return "navigation_switched";
    case DiroOsSoundEvent::routeOpened: return "route_opened";
    case DiroOsSoundEvent::routeClosed: return "route_closed";
    case DiroOsSoundEvent::primaryPress: return "primary_press";
    case DiroOsSoundEvent::callIncoming: return "call_incoming";
    case DiroOsSoundEvent::callConnected: return "call_connected";
    case DiroOsSoundEvent::callEnded: return "call_ended";
    case DiroOsSoundEvent::operationFailed: return "operation_failed";
    case DiroOsSoundEvent::commitSucceeded: return "commit_succeeded";
    case DiroOsSoundEvent::soundThemeChanged: return "sound_theme_changed";
    case DiroOsSoundEvent::messageSent: return "message_sent";
    case DiroOsSoundEvent::messageReceived: return "message_received";
    case DiroOsSoundEvent::contentSaved: return "content_saved";
  }
  return "";
}

}  // namespace diro::sound
