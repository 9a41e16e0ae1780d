// The home's reactions to the phone line: the radio and the sound glow step aside while a call
// is busy, an incoming call rings and gets its dialog, and the call's changes play their sounds.

#include <diro/shell/real_home.h>

#include <diro/media/youtube_playback_control.h>
#include <diro/ui/dialog.h>
#include <diro/ui/navigator.h>
#include <diro/ui/scheduling.h>

#include <gdk/gdk.h>

namespace diro::shell {

namespace {

using sound::DiroCallStage;
using sound::DiroOsSoundEvent;

std::optional<DiroOsSoundEvent> soundOfStage(DiroCallStage stage) {
  switch (stage) {
    case DiroCallStage::incoming: return DiroOsSoundEvent::callIncoming;
    case DiroCallStage::active: return DiroOsSoundEvent::callConnected;
    case DiroCallStage::ended: return DiroOsSoundEvent::callEnded;
    case DiroCallStage::failed: return DiroOsSoundEvent::operationFailed;
    default: return std::nullopt;
  }
}

// The radio follows every snapshot; a failure there changes nothing about the call.
platform::Task<void> ignoringFailure(platform::Task<void> step) {
  try {
    co_await std::move(step);
  } catch (const std::exception&) {
  }
}

}  // namespace

// Before call audio starts: the embedded video player closes and the radio pauses for the call.
platform::Task<void> RealDiroHome::prepareForCall(platform::LifetimeTicket ticket, RealDiroHome* home) {
  co_await media::DiroYoutubePlaybackControl::instance().interrupt();
  ticket.check();
  co_await home->radio_->setCallBusy(true);
}

void RealDiroHome::handleGlobalCallState(const sound::DiroCallSnapshot& snapshot) {
  if (!shown() || disposed_) return;
  platform::spawn(ignoringFailure(radio_->setCallBusy(snapshot.isBusy())), "Radio follows the call");
  // The sound glow is allowed only while no call is busy.
  if (const auto& glow = soundStack_->soundGlow()) {
    platform::spawn(ignoringFailure(glow->refreshEligibility()), "Sound glow follows the call");
  }
  incomingCallSoundOwner_->update(snapshot);

  const bool changed = snapshot.callId != lastCallId_ || snapshot.stage != lastCallStage_;
  lastCallId_ = snapshot.callId;
  lastCallStage_ = snapshot.stage;
  if (changed) {
    if (std::optional<DiroOsSoundEvent> event = soundOfStage(snapshot.stage)) emitOsSound(*event);
  }

  // The dialog belongs to its call: it goes as soon as that call stops ringing here or another
  // call arrives, so its ANSWER never answers somebody else under the first caller's number.
  if (incomingCallDialog_ &&
      (snapshot.callId != incomingCallDialog_->callId || snapshot.stage != DiroCallStage::incoming)) {
    closeIncomingCallDialog();
  }
  if (snapshot.stage == DiroCallStage::incoming && !incomingCallDialog_) {
    incomingCallDialog_ = IncomingCallDialog{snapshot.callId, ++incomingCallDialogs_, {}};
    lifetime_.spawn(showIncomingCall(snapshot, incomingCallDialogs_), "Incoming-call dialog");
  }
}

std::optional<std::string> RealDiroHome::incomingCallDialogFor() const {
  if (!incomingCallDialog_) return std::nullopt;
  return incomingCallDialog_->callId;
}

// While the home goes away its navigator may be going too: the dialog is closed a step later,
// if it is still there.
void RealDiroHome::closeIncomingCallDialog(bool later) {
  if (!incomingCallDialog_) return;
  std::weak_ptr<ui::Route> dialog = incomingCallDialog_->route;
  incomingCallDialog_.reset();
  auto close = [dialog] {
    if (std::shared_ptr<ui::Route> route = dialog.lock(); route && route->isActive()) route->close(false);
  };
  if (later) {
    ui::scheduleMicrotask(close);
  } else {
    close();
  }
}

// Shown after the next frame, when the home is still there and the call still rings.
platform::Task<void> RealDiroHome::showIncomingCall(sound::DiroCallSnapshot snapshot, int dialog) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  {
    ui::NextFrame frame(*this);
    co_await frame;
  }
  ticket.check();
  auto stillOurs = [this, dialog] { return incomingCallDialog_ && incomingCallDialog_->number == dialog; };
  if (!stillOurs() || !shown()) co_return;
  ui::AlertDialog alert{
      .title = kIncomingCallTitle,
      .message = snapshot.remote,
      .actions = {{.label = "DECLINE",
                   .key = "diro-incoming-call-decline",
                   .onPressed =
                       [this, ticket](Gtk::Button& button) {
                         if (!ticket.holds()) return;
                         voice_->decline();
                         if (ui::Route* route = ui::Route::maybeOf(button); route && route->isActive()) route->close(false);
                       }},
                  {.label = "ANSWER",
                   .key = "diro-incoming-call-answer",
                   .filled = true,
                   .icon = "call-start-symbolic",
                   .onPressed =
                       [this, ticket, dialog](Gtk::Button&) {
                         if (!ticket.holds() || !incomingCallDialog_ || incomingCallDialog_->number != dialog) return;
                         lifetime_.spawn(answerIncomingCall(incomingCallDialog_->route), "Answering the call");
                       }}},
      .scrollable = true};
  ui::RouteResult closed = ui::showAlertDialog(
      *this, std::move(alert), ui::DialogOptions{.key = "diro-incoming-call", .barrierDismissible = false});
  incomingCallDialog_->route = ui::Navigator::rootOf(*this).currentRoute();
  co_await closed;
  ticket.check();
  if (stillOurs()) incomingCallDialog_.reset();
}

// The phone opens once the call is answered, even when the dialog went first because the call
// moved on; a failed answer ends the call as failed (the voice service says so).
platform::Task<void> RealDiroHome::answerIncomingCall(std::weak_ptr<ui::Route> dialog) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    co_await voice_->answer();
  } catch (const std::exception&) {
    co_return;
  }
  ticket.check();
  if (std::shared_ptr<ui::Route> route = dialog.lock(); route && route->isActive()) route->close(true);
  if (shown()) openPhone();
}

// Ringing: one alert now, then one every 2 s until the owner stops it.
void RealDiroHome::startIncomingRinging(const sound::DiroCallSnapshot&) {
  alert();
  incomingRingTimer_ = clock_.startTimer(kRingInterval, [this] { ringAgain(); });
}

void RealDiroHome::ringAgain() {
  alert();
  incomingRingTimer_ = clock_.startTimer(kRingInterval, [this] { ringAgain(); });
}

void RealDiroHome::stopIncomingRinging() { incomingRingTimer_.cancel(); }

void RealDiroHome::alert() {
  if (setup_.dependencies.alert) {
    setup_.dependencies.alert();
  } else if (GdkDisplay* display = gdk_display_get_default()) {
    gdk_display_beep(display);
  }
}

void RealDiroHome::emitOsSound(sound::DiroOsSoundEvent event) {
  if (const auto& runtime = soundStack_->osSoundRuntime()) runtime->engine().emit(event);
}

}  // namespace diro::shell
