/*
 * Keeps one compile-time table of sound events and answers questions about an event from its row.
 * fieldsOf finds the row by using the enumerator's value as an index; wireName and policy go
 * through it, while fromWireName goes the other way with a hash map built from the same rows.
 * policy adds values the table does not hold, such as the cooldown, by working them out from the
 * row's priority. The memberName overloads give the enumerators the spelling that the manifest
 * parser compares with its file. Apart from that lookup map, built on first use, nothing here
 * changes at run time, so the functions can be called in any order.
 */
#include <diro/sound/os_sound_event.h>

#include <diro/platform/errors.h>

#include <string>
#include <unordered_map>

namespace diro::sound {
namespace {

using E = DiroOsSoundEvent;
using C = DiroOsSoundChannel;
using K = DiroOsSoundCategory;
using P = DiroOsSoundPriority;

// A row holds, in order, the enumerator, wire name, channel, category, priority, base variation
// count and extended flag. DiroOsSoundLibrary::parse compares the wire names, channels, categories
// and priorities with the manifest and refuses a difference, so a change to one of them needs the
// same change in the manifest. The last two columns decide how many assets a theme must list:
// primaryPress, with 3 and true, needs 3 under manifest version 1 and 3 + 3 = 6 under version 2.
// Six is also the most the parser accepts, so an extended row cannot have a base count above 3.
constexpr std::array<DiroOsSoundEventFields, kDiroOsSoundEventCount> kEvents{{
    {E::bootReady, "boot_ready", C::notification, K::lifecycle, P::status, 1, true},
    {E::sessionUnlocked, "session_unlocked", C::interface, K::lifecycle, P::feedback, 1, false},
    {E::sessionLocked, "session_locked", C::interface, K::lifecycle, P::feedback, 1, false},
    {E::systemWake, "system_wake", C::notification, K::lifecycle, P::status, 1, true},
    {E::systemSleep, "system_sleep", C::notification, K::lifecycle, P::status, 1, false},
    {E::systemShutdown, "system_shutdown", C::notification, K::lifecycle, P::attention, 1, false},
    {E::soundThemeChanged, "sound_theme_changed", C::interface, K::system, P::feedback, 1, false},
    {E::portalEntered, "portal_entered", C::interface, K::navigation, P::status, 3, false},
    {E::doorwayEntered, "doorway_entered", C::interface, K::navigation, P::status, 3, false},
    {E::routeReady, "route_ready", C::notification, K::navigation, P::status, 1, false},
    {E::routeOpened, "route_opened", C::interface, K::navigation, P::feedback, 3, false},
    {E::routeClosed, "route_closed", C::interface, K::navigation, P::feedback, 2, false},
    {E::navigationBack, "navigation_back", C::interface, K::navigation, P::feedback, 2, false},
    {E::navigationForward, "navigation_forward", C::interface, K::navigation, P::feedback, 2, true},
    {E::navigationSwitched, "navigation_switched", C::interface, K::navigation, P::feedback, 2, false},
    {E::contentRevealed, "content_revealed", C::interface, K::navigation, P::feedback, 1, false},
    {E::contentDismissed, "content_dismissed", C::interface, K::navigation, P::feedback, 1, false},
    {E::primaryPress, "primary_press", C::interface, K::interaction, P::feedback, 3, true},
    {E::secondaryPress, "secondary_press", C::interface, K::interaction, P::feedback, 2, false},
    {E::selectionChanged, "selection_changed", C::interface, K::interaction, P::feedback, 3, false},
    {E::toggleEnabled, "toggle_enabled", C::interface, K::interaction, P::feedback, 2, false},
    {E::toggleDisabled, "toggle_disabled", C::interface, K::interaction, P::feedback, 2, false},
    {E::sliderTick, "slider_tick", C::interface, K::interaction, P::feedback, 2, false},
    {E::dragStarted, "drag_started", C::interface, K::interaction, P::feedback, 1, false},
    {E::dropAccepted, "drop_accepted", C::interface, K::interaction, P::feedback, 2, false},
    {E::boundaryReached, "boundary_reached", C::interface, K::interaction, P::feedback, 1, false},
    {E::commitSucceeded, "commit_succeeded", C::interface, K::outcome, P::status, 3, true},
    {E::undoSucceeded, "undo_succeeded", C::interface, K::outcome, P::status, 2, false},
    {E::validationBlocked, "validation_blocked", C::interface, K::outcome, P::attention, 1, false},
    {E::operationFailed, "operation_failed", C::notification, K::outcome, P::attention, 1, true},
    {E::actionCancelled, "action_cancelled", C::interface, K::outcome, P::feedback, 1, false},
    {E::contentSaved, "content_saved", C::interface, K::outcome, P::status, 1, false},
    {E::contentCopied, "content_copied", C::interface, K::outcome, P::feedback, 1, false},
    {E::contentMoved, "content_moved", C::interface, K::outcome, P::feedback, 1, false},
    {E::contentDeleted, "content_deleted", C::notification, K::outcome, P::attention, 1, false},
    {E::contentRestored, "content_restored", C::notification, K::outcome, P::status, 1, false},
    {E::messageSent, "message_sent", C::interface, K::communication, P::feedback, 3, true},
    {E::messageReceived, "message_received", C::notification, K::communication, P::status, 3, false},
    {E::callIncoming, "call_incoming", C::call, K::communication, P::critical, 1, true},
    {E::callConnected, "call_connected", C::call, K::communication, P::status, 1, false},
    {E::callEnded, "call_ended", C::call, K::communication, P::status, 1, false},
    {E::voicemailReceived, "voicemail_received", C::notification, K::communication, P::attention, 1, false},
    {E::personJoined, "person_joined", C::notification, K::communication, P::status, 1, false},
    {E::personLeft, "person_left", C::notification, K::communication, P::status, 1, false},
    {E::notificationArrived, "notification_arrived", C::notification, K::notification, P::attention, 3, true},
    {E::notice, "notice", C::notification, K::notification, P::status, 1, false},
    {E::reminder, "reminder", C::notification, K::notification, P::attention, 1, false},
    {E::timerElapsed, "timer_elapsed", C::alarm, K::notification, P::critical, 1, false},
    {E::alarm, "alarm", C::alarm, K::notification, P::critical, 1, false},
    {E::warning, "warning", C::notification, K::attention, P::attention, 1, false},
    {E::permissionDenied, "permission_denied", C::notification, K::attention, P::attention, 1, false},
    {E::destructiveConfirmation, "destructive_confirmation", C::notification, K::attention, P::attention, 1, false},
    {E::criticalAlert, "critical_alert", C::alarm, K::attention, P::critical, 1, false},
    {E::chargingConnected, "charging_connected", C::notification, K::device, P::status, 1, false},
    {E::chargingDisconnected, "charging_disconnected", C::notification, K::device, P::status, 1, false},
    {E::batteryLow, "battery_low", C::notification, K::device, P::attention, 1, false},
    {E::batteryCritical, "battery_critical", C::alarm, K::device, P::critical, 1, false},
    {E::networkConnected, "network_connected", C::notification, K::device, P::status, 1, false},
    {E::networkLost, "network_lost", C::notification, K::device, P::attention, 1, false},
    {E::bluetoothConnected, "bluetooth_connected", C::notification, K::device, P::status, 1, false},
    {E::bluetoothLost, "bluetooth_lost", C::notification, K::device, P::attention, 1, false},
    {E::storageLow, "storage_low", C::notification, K::device, P::attention, 1, false},
    {E::updateReady, "update_ready", C::notification, K::device, P::status, 1, false},
    {E::updateCompleted, "update_completed", C::notification, K::device, P::status, 1, false},
    {E::authenticationSucceeded, "authentication_succeeded", C::interface, K::privacy, P::status, 1, false},
    {E::authenticationFailed, "authentication_failed", C::notification, K::privacy, P::attention, 1, false},
    {E::permissionRequested, "permission_requested", C::notification, K::privacy, P::attention, 1, false},
    {E::microphoneActive, "microphone_active", C::notification, K::privacy, P::status, 1, false},
    {E::cameraActive, "camera_active", C::notification, K::privacy, P::status, 1, false},
    {E::privacyBlocked, "privacy_blocked", C::notification, K::privacy, P::attention, 1, false},
    {E::photoCaptured, "photo_captured", C::interface, K::capture, P::feedback, 1, false},
    {E::recordingStarted, "recording_started", C::notification, K::capture, P::status, 1, false},
    {E::recordingStopped, "recording_stopped", C::notification, K::capture, P::status, 1, false},
    {E::fileTransferCompleted, "file_transfer_completed", C::notification, K::transfer, P::status, 1, false},
    {E::appInstallCompleted, "app_install_completed", C::notification, K::transfer, P::attention, 1, false},
    {E::downloadRevealed, "download_revealed", C::notification, K::transfer, P::status, 1, false},
    {E::sessionCompleted, "session_completed", C::notification, K::achievement, P::status, 3, false},
    {E::milestoneReached, "milestone_reached", C::notification, K::achievement, P::status, 3, false},
    {E::ringEarned, "ring_earned", C::notification, K::achievement, P::status, 3, true},
    {E::purchaseCompleted, "purchase_completed", C::notification, K::achievement, P::status, 2, false},
    {E::offeringCompleted, "offering_completed", C::notification, K::achievement, P::status, 2, false},
    {E::prayerCompleted, "prayer_completed", C::notification, K::achievement, P::status, 1, false},
    {E::ostrelReady, "ostrel_ready", C::notification, K::signature, P::status, 1, false},
    {E::prayerOpened, "prayer_opened", C::interface, K::signature, P::status, 1, false},
    {E::bibleOpened, "bible_opened", C::interface, K::signature, P::status, 1, false},
    {E::templeEntered, "temple_entered", C::interface, K::signature, P::status, 1, true},
    {E::speakerTest, "speaker_test", C::interface, K::diagnostic, P::feedback, 1, true},
    {E::channelCheck, "channel_check", C::interface, K::diagnostic, P::feedback, 1, false},
    {E::essentialTestStarted, "essential_test_started", C::interface, K::diagnostic, P::feedback, 1, false},
    {E::essentialTestCompleted, "essential_test_completed", C::interface, K::diagnostic, P::status, 1, false},
}};

// The table is indexed by the member's position; a row out of place would give an event
// another's fields.
constexpr bool tableInIndexOrder() {
  for (std::size_t i = 0; i < kEvents.size(); ++i) {
    // Swapping the rows of sessionUnlocked (1) and sessionLocked (2), for example, puts event 2 at
    // index 1, and the check stops there with false.
    if (static_cast<std::size_t>(kEvents[i].event) != i) return false;
  }
  return true;
}
// Run by the compiler, so a misplaced row breaks the build instead of playing the wrong sound. It
// also catches a forgotten row: the array's size is fixed, the last element is then
// value-initialized, and its event 0 does not equal its index.
static_assert(tableInIndexOrder());

}  // namespace

// The span has a fixed extent and points at the static table, so it stays valid for the whole run.
// Callers see the rows in enumerator order, and a row's event can serve as an index into any array
// of kDiroOsSoundEventCount elements, as the manifest parser does with its lists.
std::span<const DiroOsSoundEventFields, kDiroOsSoundEventCount> allOsSoundEvents() { return kEvents; }

// The returned reference points into the static table and may be kept. at() checks the index, so a
// value cast from an integer outside the enumeration raises std::out_of_range instead of reading
// past the table; a negative one becomes a huge index and ends the same way.
const DiroOsSoundEventFields& fieldsOf(DiroOsSoundEvent event) {
  return kEvents.at(static_cast<std::size_t>(event));
}

// The view refers to a string literal in the table, so it outlives the call.
std::string_view wireName(DiroOsSoundEvent event) { return fieldsOf(event).wireName; }

// Matches the whole name with its exact case, so "boot_ready" is found while "Boot_Ready" and an
// empty name raise FormatError. The initialization of a function-local static is synchronized by
// the language, so simultaneous first calls still build one map.
DiroOsSoundEvent fromWireName(std::string_view name) {
  // Built once, on first use, from all members.
  static const std::unordered_map<std::string_view, DiroOsSoundEvent> byWireName = [] {
    std::unordered_map<std::string_view, DiroOsSoundEvent> table;
    // The keys are views of the table's literals, not copies. emplace keeps the first of two equal
    // keys without complaint, and the compile-time check looks at positions, not names, so a new
    // row needs a wire name no other row has.
    for (const DiroOsSoundEventFields& fields : kEvents) table.emplace(fields.wireName, fields.event);
    return table;
  }();
  auto found = byWireName.find(name);
  if (found == byWireName.end()) throw FormatError("Unknown DIRO OS sound event: " + std::string(name));
  return found->second;
}

// Channel, category, priority and variation count are copied from the row; the cooldown, the role
// and the two flags follow from the priority alone. sliderTick has feedback priority and gets 100
// ms and a decorative role, while callIncoming is critical and gets 1000 ms, the critical role and
// both flags set.
DiroOsSoundPolicy policy(DiroOsSoundEvent event) {
  using std::chrono::milliseconds;
  const DiroOsSoundEventFields& fields = fieldsOf(event);
  milliseconds cooldown{1000};
  DiroOsSoundAccessibilityRole role = DiroOsSoundAccessibilityRole::decorative;
  // The switch has no default, which lets a compiler warn when a new priority has no case. Without
  // one, the starting values of 1000 ms and decorative would stay in force.
  switch (fields.priority) {
    case P::ambient: cooldown = milliseconds(1000); role = DiroOsSoundAccessibilityRole::decorative; break;
    case P::feedback: cooldown = milliseconds(100); role = DiroOsSoundAccessibilityRole::decorative; break;
    case P::status: cooldown = milliseconds(300); role = DiroOsSoundAccessibilityRole::informative; break;
    case P::attention: cooldown = milliseconds(500); role = DiroOsSoundAccessibilityRole::informative; break;
    case P::critical: cooldown = milliseconds(1000); role = DiroOsSoundAccessibilityRole::critical; break;
  }
  // Wider than the critical role: an attention event such as batteryLow preempts too, though its
  // role is informative, the same as that of a status event.
  const bool preempts = fields.priority == P::attention || fields.priority == P::critical;
  // The values are matched by position, so their order must follow the members of
  // DiroOsSoundPolicy. The two neighbouring booleans need the most care, because swapping them
  // would still compile.
  return DiroOsSoundPolicy{fields.channel,
                           fields.category,
                           fields.priority,
                           cooldown,
                           preempts,
                           role == DiroOsSoundAccessibilityRole::critical,
                           fields.variationCount,
                           role};
}

// The text is part of the manifest format, because the parser compares it with the "channel" field
// of the event's entry. Renaming an enumerator is harmless, but changing a returned string makes
// existing manifests fail.
std::string_view memberName(DiroOsSoundChannel channel) {
  switch (channel) {
    case C::interface: return "interface";
    case C::notification: return "notification";
    case C::call: return "call";
    case C::alarm: return "alarm";
  }
  // Reached only by a value that matches no enumerator, such as one made by a cast; the caller
  // gets an empty view, not an exception.
  return "";
}

// Compared with an event's "category" in the manifest, so a new category needs its case here
// before a manifest can name it.
std::string_view memberName(DiroOsSoundCategory category) {
  switch (category) {
    case K::lifecycle: return "lifecycle";
    case K::system: return "system";
    case K::navigation: return "navigation";
    case K::interaction: return "interaction";
    case K::outcome: return "outcome";
    case K::communication: return "communication";
    case K::notification: return "notification";
    case K::attention: return "attention";
    case K::device: return "device";
    case K::privacy: return "privacy";
    case K::capture: return "capture";
    case K::transfer: return "transfer";
    case K::achievement: return "achievement";
    case K::signature: return "signature";
    case K::diagnostic: return "diagnostic";
  }
  return "";
}

// Compared with an event's "priority" in the manifest. The cooldown and role that policy derives
// from the priority are not written there, so they can change without touching a manifest.
std::string_view memberName(DiroOsSoundPriority priority) {
  switch (priority) {
    case P::ambient: return "ambient";
    case P::feedback: return "feedback";
    case P::status: return "status";
    case P::attention: return "attention";
    case P::critical: return "critical";
  }
  return "";
}

}  // namespace diro::sound
