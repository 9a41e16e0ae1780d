/*
 * Drives the lite desktop from one state object that the views read and call. Operations change
 * members first and then call changed(), which asks the views to rebuild until dispose() has run.
 * Call news arrives from the voice service: start() copies its current snapshot and subscribes,
 * and handleCallState takes each later one. Number activation is a loop in which
 * refreshPhoneActivation asks for a client token and, on failure, may schedule itself again
 * through a timer. Coroutines that touch state after an await take a lifetime ticket beforehand
 * and check it afterwards. start() must precede firstFrameShown() and phoneService(), because it
 * creates the phone service.
 */
#include "lite/lite_desktop_state.h"

#include <diro/boost/productivity_notebook.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <chrono>
#include <exception>
#include <utility>

namespace diro::desktop::lite {

using sound::DiroCallStage;

std::string toString(LiteDestination destination) {
  switch (destination) {
    case LiteDestination::calls: return "_LiteDestination.calls";
    case LiteDestination::messages: return "_LiteDestination.messages";
    case LiteDestination::ostrel: return "_LiteDestination.ostrel";
    case LiteDestination::apps: return "_LiteDestination.apps";
    case LiteDestination::settings: return "_LiteDestination.settings";
    case LiteDestination::notebook: return "_LiteDestination.notebook";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer.
  return "_LiteDestination.unknown";
}

// The tests run in order, so each bound relies on the ones before it: 5 and 20 take the first
// colour, 6 to 11 the second, 12 to 16 the third and 17 to 19 the last.
std::uint32_t desktopSurfaceForHour(int hour) {
  if (hour < 6 || hour > 19) return 0xFF080D18;
  if (hour <= 11) return 0xFF13233E;
  if (hour <= 16) return 0xFF18304B;
  return 0xFF171E38;
}

namespace {

constexpr const char* kToolId = "phone-call";

// The local hour of `instant`, read from the zone's local date-time text ("2025-03-01T09:…").
int localHour(const platform::DiroLocalTimeZone& zone, std::chrono::system_clock::time_point instant) {
  const std::string text = zone.format(std::chrono::time_point_cast<std::chrono::microseconds>(instant));
  // Characters 0 to 9 are the date and 10 is the T, so the two at 11 are the hour: "2025-03-01T09"
  // gives "09", which stoi reads as decimal 9.
  return std::stoi(text.substr(11, 2));
}

}  // namespace

// The later initialisers read options_, not the moved-from parameter, which works because options_
// is declared before clock_ and efficiencyMode_. clock_ is a reference, so a clock passed in the
// options must outlive this object.
LiteDesktopState::LiteDesktopState(Options options, Hooks hooks)
    : options_(std::move(options)),
      hooks_(std::move(hooks)),
      clock_(options_.clock ? *options_.clock : platform::systemClock()),
      efficiencyMode_(options_.efficiencyMode) {}

LiteDesktopState::~LiteDesktopState() { dispose(); }

void LiteDesktopState::start() {
  if (started_ || disposed_) return;
  started_ = true;
  const auto now = clock_.now();
  if (options_.zone) {
    desktopSurface_ = desktopSurfaceForHour(localHour(*options_.zone, now));
  } else {
    const platform::DiroLocalTimeZone local;
    desktopSurface_ = desktopSurfaceForHour(localHour(local, now));
  }
  efficiencyMode_ = options_.efficiencyMode;
  // Messages mode wins when both modes are set. With neither, destination_ stays empty, which
  // stands for the wallpaper.
  if (options_.messagesMode) {
    destination_ = LiteDestination::messages;
  } else if (options_.phoneMode) {
    destination_ = LiteDestination::calls;
  }
  phoneService_ = std::make_unique<sound::DiroPhoneService>(options_.auth);
  if (options_.voice) {
    // Reading the current snapshot first lets the desktop open onto a call already under way. Its
    // message is not copied to the notice, as handleCallState would do.
    call_ = options_.voice->current();
    callSubscription_ =
        options_.voice->listen([this](const sound::DiroCallSnapshot& snapshot) { handleCallState(snapshot); });
  }
}

void LiteDesktopState::firstFrameShown() {
  if (!started_ || disposed_) return;
  lifetime_.spawn(refreshPhoneActivation(false), "Checking the phone number");
}

// Does not call onEfficiencyModeChanged, since the new value comes from outside; setEfficiencyMode
// is the path that reports a change outward.
void LiteDesktopState::update(bool efficiencyMode) {
  if (efficiencyMode == efficiencyMode_) return;
  efficiencyMode_ = efficiencyMode;
  changed();
}

// Safe to repeat, so an owner may call it before the destructor does. The flag is set first, which
// silences changed(); the timer and the subscription both hold callbacks that capture this, so
// they are cancelled before the members go away.
void LiteDesktopState::dispose() {
  if (disposed_) return;
  disposed_ = true;
  activationTimer_.cancel();
  callSubscription_.cancel();
  lifetime_.end();
}

void LiteDesktopState::changed() {
  if (!disposed_ && hooks_.changed) hooks_.changed();
}

void LiteDesktopState::removeFocus() {
  if (hooks_.removeFocus) hooks_.removeFocus();
}

void LiteDesktopState::setCallNotice(std::optional<std::string> notice) {
  callNotice_ = std::move(notice);
  changed();
}

bool LiteDesktopState::signedIn() const {
  return options_.auth && options_.auth->status() == accounts::DiroAuthStatus::signedIn;
}

bool LiteDesktopState::callInProgress() const {
  return call_.stage == DiroCallStage::active || call_.stage == DiroCallStage::held ||
         call_.stage == DiroCallStage::reconnecting;
}

void LiteDesktopState::handleCallState(const sound::DiroCallSnapshot& snapshot) {
  if (disposed_) return;
  call_ = snapshot;
  // A snapshot without a message leaves the previous notice standing.
  if (snapshot.message) callNotice_ = snapshot.message;
  if (!snapshot.isBusy()) callPanelOpen_ = false;
  changed();
}

// Navigation ------------------------------------------------------------------------------

void LiteDesktopState::open(LiteDestination destination) {
  removeFocus();
  destination_ = destination;
  changed();
}

void LiteDesktopState::returnToWallpaper() {
  removeFocus();
  destination_.reset();
  changed();
}

// Steps back one level at a time. In phone mode on segment 2, the first back shows segment 0 and
// the next pops the route if the navigator allows it. An open call panel swallows the back
// entirely.
void LiteDesktopState::backFromCalls() {
  if (callPanelOpen_) return;
  removeFocus();
  if (callsSegment_ != 0) {
    callsSegment_ = 0;
    changed();
  } else if (options_.phoneMode && hooks_.canPop && hooks_.canPop()) {
    hooks_.pop();
  } else {
    returnToWallpaper();
  }
}

void LiteDesktopState::backFromMessages() {
  if (options_.messagesMode && hooks_.canPop && hooks_.canPop()) {
    hooks_.pop();
  } else {
    returnToWallpaper();
  }
}

void LiteDesktopState::backFromDesktop() {
  removeFocus();
  if (hooks_.canPop && hooks_.canPop()) hooks_.pop();
}

void LiteDesktopState::returnToDiroHome() {
  removeFocus();
  if (hooks_.popToFirst) hooks_.popToFirst();
}

bool LiteDesktopState::systemBackMayPop() const {
  if (!destination_) return true;
  if (options_.phoneMode && *destination_ == LiteDestination::calls && callsSegment_ == 0 && !callPanelOpen_) {
    return true;
  }
  return options_.messagesMode && *destination_ == LiteDestination::messages;
}

void LiteDesktopState::systemBack() {
  // An empty destination_ makes systemBackMayPop() true, so the branches below can dereference it.
  if (systemBackMayPop()) {
    backFromDesktop();
  } else if (*destination_ == LiteDestination::calls) {
    backFromCalls();
  } else if (*destination_ == LiteDestination::messages) {
    backFromMessages();
  } else {
    returnToWallpaper();
  }
}

// Pages -----------------------------------------------------------------------------------

void LiteDesktopState::setCallsSegment(int segment) {
  callsSegment_ = segment;
  changed();
}

void LiteDesktopState::setMessagesTab(int tab) {
  messagesTab_ = tab;
  messageNotice_.reset();
  changed();
}

void LiteDesktopState::draftChanged() {
  // Without a notice to clear, typing causes no rebuild.
  if (!messageNotice_) return;
  messageNotice_.reset();
  changed();
}

// Sends nothing: it only picks the notice for a blank or a written draft and leaves the draft text
// as it is.
void LiteDesktopState::guardMessage() {
  messageNotice_ = platform::diroIsBlank(draft_.text()) ? kEmptyMessage : kNotSentMessage;
  changed();
}

void LiteDesktopState::setEfficiencyMode(bool mode) {
  if (mode == efficiencyMode_) return;
  efficiencyMode_ = mode;
  changed();
  // Told last, so if the listener answers with update(mode), the values already match and update
  // returns at once.
  if (options_.onEfficiencyModeChanged) options_.onEfficiencyModeChanged(mode);
}

void LiteDesktopState::openCallPanel() {
  callPanelOpen_ = true;
  changed();
}

// Changes only what is shown; the call itself goes on until hangUp() or the other side ends it.
void LiteDesktopState::closeCallPanel() {
  callPanelOpen_ = false;
  callsSegment_ = 0;
  changed();
}

// Calls -----------------------------------------------------------------------------------

void LiteDesktopState::appendDialCharacter(const std::string& key) {
  // During a call a key is sent as a tone and the dial text stays unchanged.
  if (callInProgress()) {
    sendDtmf(key);
    return;
  }
  const std::string& text = dial_.text();
  // The length is tested before the key is added, so with one-character keys the text stops at 24.
  if (text.size() >= kDialLimit) return;
  const std::string next = text + key;
  dial_.setValue({next, platform::TextSelection::collapsed(static_cast<int>(next.size())), platform::TextRange::none()});
  callNotice_.reset();
  changed();
}

// Deletes the selection, or the character before a collapsed caret. In "5551234" a caret at 3
// removes index 2 and leaves the caret at 2; a selection from 1 to 4 removes three characters,
// giving "5234" with the caret at 1.
void LiteDesktopState::removeDialCharacter() {
  std::string text = dial_.text();
  if (text.empty()) return;
  const int length = static_cast<int>(text.size());
  const platform::TextSelection selection = dial_.selection();
  // Without a valid selection the last character goes.
  int start = length - 1;
  int end = length;
  if (selection.isValid()) {
    // Clamping keeps both ends inside the text; erase throws when its start lies past the end.
    start = std::min(selection.start(), length);
    end = std::min(selection.end(), length);
    if (selection.isCollapsed()) {
      // A caret before the first character has nothing before it to delete.
      if (start == 0) return;
      start = end - 1;
    }
  }
  text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  dial_.setValue({text, platform::TextSelection::collapsed(start), platform::TextRange::none()});
  callNotice_.reset();
  changed();
}

platform::Task<void> LiteDesktopState::placeCall() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string number = platform::diroTrimmedText(dial_.text());
  if (number.empty()) {
    setCallNotice("Enter a number first.");
    co_return;
  }
  if (!options_.voice || !signedIn()) {
    setCallNotice("Sign in to make DIRO calls.");
    co_return;
  }
  std::optional<std::string> failure;
  try {
    // Normalizing happens inside the try, so a FormatError from it also becomes a notice, with its
    // own text. Other exceptions get the fixed sentence.
    platform::Task<void> placing = options_.voice->placeCall(platform::normalizeUsCallNumber(number));
    co_await std::move(placing);
  } catch (const FormatError& error) {
    failure = error.what();
  } catch (const std::exception&) {
    failure = "The call could not connect. Please try again.";
  }
  // The desktop may have been disposed during the await, so the notice is set only while the
  // ticket holds.
  if (failure && ticket.holds()) setCallNotice(failure);
}

platform::Task<void> LiteDesktopState::answerCall() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!options_.voice) co_return;
  std::optional<std::string> failure;
  try {
    platform::Task<void> answering = options_.voice->answer();
    co_await std::move(answering);
  } catch (const FormatError& error) {
    failure = error.what();
  } catch (const std::exception&) {
    failure = "The call could not be answered securely. Please try again.";
  }
  if (failure && ticket.holds()) setCallNotice(failure);
}

void LiteDesktopState::sendDtmf(const std::string& key) {
  if (!options_.voice) {
    setCallNotice("The calling service is unavailable.");
    return;
  }
  try {
    options_.voice->sendDtmf(key);
  } catch (const FormatError& error) {
    setCallNotice(error.what());
    return;
  } catch (const StateError& error) {
    setCallNotice(error.what());
    return;
  } catch (const std::exception&) {
    setCallNotice("The keypad tone could not be sent. Try again once connected.");
    return;
  }
  // A tone that went through clears an older notice; with none there, no rebuild is requested.
  if (callNotice_) setCallNotice(std::nullopt);
}

// Nothing is caught here, so a failed save reaches whoever awaits the task. The title is built
// before the await, so a later snapshot cannot change it: a remote of "555-0100" gives "Call with
// 555-0100", a blank one "Call note".
platform::Task<void> LiteDesktopState::saveCallNote(std::string text) {
  const boost::DiroProductivityNotebookStore notebook =
      boost::DiroProductivityNotebookStore::onDevice({.clock = &clock_});
  const std::string remote = platform::diroTrimmedText(call_.remote);
  std::string title = remote.empty() ? std::string("Call note") : "Call with " + remote;
  platform::Task<boost::DiroProductivityNote> saving = notebook.save(kToolId, std::move(title), std::move(text));
  co_await std::move(saving);
}

platform::Task<void> LiteDesktopState::choosePhoneNumber() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!signedIn()) {
    setCallNotice("Sign in to choose your DIRO number.");
    co_return;
  }
  if (!hooks_.chooseNumber) co_return;
  platform::Task<std::optional<sound::DiroPhoneProfile>> choosing = hooks_.chooseNumber();
  const std::optional<sound::DiroPhoneProfile> chosen = co_await std::move(choosing);
  // A cancelled chooser, or a desktop disposed while it was open, leaves the earlier number and
  // notice untouched.
  if (!chosen || !ticket.holds()) co_return;
  phoneProfile_ = chosen;
  activating_ = !chosen->isActive();
  callNotice_ = chosen->phoneNumber + (activating_ ? " is activating." : " is ready.");
  changed();
  if (!activating_) {
    lifetime_.spawn(registerVoice(true), "Registering the phone");
  } else {
    // Starting from zero gives a newly claimed number its full run: a check after 3 seconds, then
    // up to 15 retries 20 seconds apart, about five minutes plus request time.
    activationAttempts_ = 0;
    scheduleActivation(kActivationFirstCheck, true);
  }
}

platform::Task<void> LiteDesktopState::registerVoice(bool force) {
  if (!options_.voice) co_return;
  try {
    platform::Task<void> registering = options_.voice->registerClient(force);
    co_await std::move(registering);
  } catch (const std::exception&) {
    // The voice service reports a failed registration in its snapshots.
  }
}

void LiteDesktopState::scheduleActivation(platform::Milliseconds delay, bool force) {
  activationTimer_ = clock_.startTimer(delay, [this, force] {
    lifetime_.spawn(refreshPhoneActivation(force), "Checking the phone number");
  });
}

// A received token is the proof that the number is active. The force flag travels through every
// reschedule, so a check begun by a new claim still forces registration when it finally succeeds.
platform::Task<void> LiteDesktopState::refreshPhoneActivation(bool forceVoiceRegistration) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!ticket.holds()) co_return;
  if (!signedIn()) {
    // Looks for a sign-in every 2 seconds, at most 30 times, about a minute. The counter is the
    // same one the activation retries use, and a received token resets it.
    if (activationAttempts_ < kSignInRetries) {
      ++activationAttempts_;
      scheduleActivation(kSignInRetry, forceVoiceRegistration);
    }
    co_return;
  }
  bool failed = false;
  try {
    platform::Task<sound::DiroPhoneToken> fetching = phoneService_->getClientToken();
    const sound::DiroPhoneToken token = co_await std::move(fetching);
    if (!ticket.holds()) co_return;
    // A check can be started directly while a timed one is pending; cancelling drops that now
    // needless check.
    activationTimer_.cancel();
    activationAttempts_ = 0;
    phoneProfile_ = sound::DiroPhoneProfile{token.phoneNumber, "active"};
    activating_ = false;
    // Comes after the profile and activating_ are set, because it triggers the rebuild that reads
    // them.
    setCallNotice(token.phoneNumber + " is ready.");
    if (options_.voice) {
      // A failure here lands in the same catch, but activating_ is already false, so it schedules
      // no retry and the ready notice stays.
      platform::Task<void> registering = options_.voice->registerClient(forceVoiceRegistration);
      co_await std::move(registering);
    }
  } catch (const std::exception&) {
    failed = true;
  }
  if (!failed || !ticket.holds()) co_return;
  // Only a number known to be activating is retried. A failed check at startup therefore ends
  // quietly, without a notice.
  if (!activating_ || activationAttempts_ >= kActivationRetries) co_return;
  ++activationAttempts_;
  scheduleActivation(kActivationRetry, forceVoiceRegistration);
}

void LiteDesktopState::decline() {
  if (options_.voice) options_.voice->decline();
}

void LiteDesktopState::hangUp() {
  if (options_.voice) options_.voice->hangUp();
}

void LiteDesktopState::toggleMute() {
  if (options_.voice) options_.voice->toggleMute();
}

// Exceptions pass to the awaiting caller, unlike in placeCall and answerCall, which turn them into
// notices.
platform::Task<void> LiteDesktopState::toggleSpeaker() {
  if (!options_.voice) co_return;
  platform::Task<void> switching = options_.voice->toggleSpeaker();
  co_await std::move(switching);
}

}  // namespace diro::desktop::lite
