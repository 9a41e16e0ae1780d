/*
 * Runs one telephone call at a time over a calling client and publishes its state as snapshots.
 * Registration fetches a token, connects the client and waits until a socket message, an error or
 * a time limit settles it. Placing and answering then share one path: publish a busy stage,
 * prepare the audio, obtain the call and observe it. Call states and socket messages move the
 * stage from there. Ending a call raises callGeneration_, by which work resumed after a wait
 * learns that its call is gone.
 */
#include <diro/sound/voice_service.h>

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>

#include <glib.h>

#include <regex>

namespace diro::sound {
namespace {

using platform::Task;

constexpr const char* kCallerName = "DIRO";
constexpr const char* kInterrupted = "The call connection was interrupted.";
constexpr const char* kBusy = "Finish the current call first.";
constexpr const char* kNotPrepared = "Private call audio could not be confirmed. The call was not started.";
constexpr const char* kRegistrationTimedOut = "The secure calling service did not finish registering.";

// Text of nothing but whitespace gives an empty string. For "  a b " the first kept index is 2 and
// the last 4, so three characters are copied.
std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// A missing or out-of-range code becomes 0: with limits 100 and 699, 486 stays 486 and 700 gives
// 0.
int codeWithin(const std::optional<int>& code, int low, int high) {
  return code && *code >= low && *code <= high ? *code : 0;
}

}  // namespace

std::shared_ptr<DiroVoiceService> DiroVoiceService::create(DiroVoiceServiceSetup setup) {
  std::shared_ptr<DiroVoiceService> service(new DiroVoiceService(std::move(setup)));
  // The callbacks are set here and not in the constructor, because a weak_ptr needs the finished
  // shared_ptr. A strong one would let the client, which setup_ holds, keep the service alive.
  std::weak_ptr<DiroVoiceService> weak = service;
  service->setup_.client->onSocketMessage = [weak](const DiroCallingSocketMessage& message) {
    if (auto self = weak.lock()) self->onSocketMessage(message);
  };
  service->setup_.client->onSocketError = [weak] {
    if (auto self = weak.lock()) self->onSocketError();
  };
  return service;
}

DiroVoiceService::DiroVoiceService(DiroVoiceServiceSetup setup)
    : setup_(std::move(setup)),
      clock_(setup_.dependencies.clock ? *setup_.dependencies.clock : platform::systemClock()),
      router_(setup_.dependencies.run) {}

DiroVoiceService::~DiroVoiceService() {
  // A client that lives on elsewhere must not keep callbacks made for this service.
  setup_.client->onSocketMessage = nullptr;
  setup_.client->onSocketError = nullptr;
}

void DiroVoiceService::log(const std::string& line) const {
  const std::string text = "[DIRO Voice] " + line;
  if (setup_.dependencies.log) {
    setup_.dependencies.log(text);
  } else {
    // The line goes in as an argument, so a percent sign in it is not read as a format.
    g_debug("%s", text.c_str());
  }
}

// ---- snapshots ----

void DiroVoiceService::publish(const DiroCallSnapshot& snapshot) {
  // An equal snapshot is not sent again. current_ is replaced before the emit, so a listener that
  // reads the service sees the new state.
  if (disposed_ || snapshot == current_) return;
  current_ = snapshot;
  states_.emit(current_);
}

// Changes a copy, so that publish can compare it with current_ and skip a change that alters
// nothing.
void DiroVoiceService::copyWith(const std::function<void(DiroCallSnapshot&)>& change, std::optional<std::string> message) {
  DiroCallSnapshot next = current_;
  change(next);
  // A copy without a message clears the one before.
  next.message = std::move(message);
  publish(next);
}

// Ends the current call locally and returns the completer of the audio restore, or nothing when no
// call was busy. That makes a second ending harmless: a hang-up followed by a late "done"
// publishes once.
std::optional<platform::Completer<void>> DiroVoiceService::endWith(DiroCallStage stage, std::optional<std::string> message) {
  if (disposed_ || !current_.isBusy()) return std::nullopt;
  // This raises callGeneration_ before listeners hear of the end, so waiting work of the old call
  // is already stale by then.
  platform::Completer<void> restoring = startRestore();
  // Starting from the current snapshot keeps the call's id and the other party visible after the
  // end.
  DiroCallSnapshot ended = current_;
  ended.stage = stage;
  ended.muted = false;
  ended.speaker = false;
  ended.message = std::move(message);
  publish(ended);
  call_.reset();
  invitation_.reset();
  return restoring;
}

// Gives the audio route back in the background. The completer is completed after a failure as
// well, so a caller waiting on it is not left hanging.
platform::Completer<void> DiroVoiceService::startRestore() {
  const int raised = ++callGeneration_;
  platform::Completer<void> done;
  // The lambda captures nothing and takes all it needs as parameters: a coroutine's frame copies
  // its parameters, but captures would die with the lambda object while the task still runs.
  auto restore = [](std::shared_ptr<DiroVoiceService> self, int raised, platform::Completer<void> done) -> Task<void> {
    bool failed = false;
    try {
      co_await self->router_.endCall();
    } catch (const std::exception&) {
      failed = true;
    }
    // The message is shown only while no newer restore has begun, since a newer one reports its
    // own result.
    if (failed && !self->disposed_ && self->callGeneration_ == raised) {
      self->copyWith([](DiroCallSnapshot&) {}, "Media audio route could not be restored.");
    }
    done.tryComplete();
  };
  platform::spawn(restore(shared_from_this(), raised, done), "Restoring the media audio route");
  return done;
}

bool DiroVoiceService::stillCurrent(int generation) const {
  // To be asked again after each wait. A call begun at generation 4 and hung up meanwhile finds 5
  // here, and its resumed work must leave the state alone.
  return !disposed_ && callGeneration_ == generation && current_.isBusy();
}

// ---- registration ----

Task<void> DiroVoiceService::registerClient(bool force) {
  // An unforced request is already met while the service is registered and the socket is
  // connected. After disposal the returned task simply completes.
  if (disposed_ || (registered_ && !force && setup_.client->connected())) {
    return []() -> Task<void> { co_return; }();
  }
  auto self = shared_from_this();
  Task<bool> shared = registration_.get([self, force] { return self->registerNow(force); });
  return [](Task<bool> shared) -> Task<void> { co_await std::move(shared); }(std::move(shared));
}

// During a call the failure is not shown, because the idle snapshot published here would wipe out
// the call's own state.
void DiroVoiceService::publishRegistrationFailure(const std::string& sentence) {
  // Left in "registering" the phone would look busy registering for good.
  if (current_.isBusy()) return;
  DiroCallSnapshot failed = DiroCallSnapshot::idle();
  failed.message = sentence;
  publish(failed);
}

// Returns true once the client is ready and throws on a token failure, a timeout or a broken
// connection. False means that a forced run met a busy call or that the service was disposed.
Task<bool> DiroVoiceService::registerNow(bool force) {
  auto self = shared_from_this();
  // A forced run disconnects the client, which would take the running call with it.
  if (force && current_.isBusy()) co_return false;
  log("requesting a calling token");
  publish(DiroCallSnapshot::registering());
  DiroPhoneToken token;
  std::optional<std::string> tokenFailure;
  std::exception_ptr failure;
  try {
    token = co_await setup_.clientToken();
  } catch (const std::exception& error) {
    tokenFailure = error.what();
    failure = std::current_exception();
  }
  if (failure) {
    if (!disposed_) publishRegistrationFailure(*tokenFailure);
    // The failure is published first and then thrown on in its original type to whoever asked for
    // the registration.
    std::rethrow_exception(failure);
  }
  if (disposed_) co_return false;
  if (force && registered_) setup_.client->disconnect();
  // Stays false until the client reports ready, so no call can be placed over a connection that is
  // still being set up.
  registered_ = false;
  token_ = token;
  auto wait = std::make_shared<RegistrationWait>();
  // Stored before connect, so that a ready or error message arriving during that call already
  // finds the wait to complete.
  registrationWait_ = wait;
  setup_.client->connect(DiroCallingConnect{token.token, kCallerName, token.phoneNumber, true});
  // Ready, socket error, disposal and this timer all use tryComplete on the same completer, so the
  // first one decides the result. The timer shares ownership of the wait and does not depend on
  // this coroutine's frame.
  platform::TimerHandle limit = clock_.startTimer(kRegistrationLimit, [wait] {
    wait->timedOut = true;
    wait->done.tryComplete(false);
  });
  const bool ready = co_await wait->done;
  limit.cancel();
  // Clears only its own wait; one stored by a later run must stay reachable for the socket
  // messages.
  if (registrationWait_ == wait) registrationWait_.reset();
  if (ready) co_return true;
  if (wait->timedOut) {
    log("registration timed out before clientReady");
    if (!disposed_) publishRegistrationFailure(kRegistrationTimedOut);
    throw DiroCallTimeout(kRegistrationTimedOut);
  }
  if (wait->failure) throw FormatError(*wait->failure);
  // Neither a timeout nor a socket error was noted, so the wait was completed by dispose.
  co_return false;
}

// ---- calls ----

DiroCallingInvite DiroVoiceService::inviteOptions(std::string destination) const {
  // Each invite gets a fresh identifier. The destination is empty when answering, and the caller's
  // number is empty while no token is held.
  return DiroCallingInvite{kCallerName, token_ ? token_->phoneNumber : std::string(), std::move(destination),
                           platform::uuidV4(), true};
}

// Never returns normally: it ends the call as failed, waits until the audio route has been given
// back, then throws. Callers rely on this and go on afterwards as if their call pointer were set.
Task<void> DiroVoiceService::failCall(std::string sentence) {
  if (std::optional<platform::Completer<void>> restoring = endWith(DiroCallStage::failed, sentence)) {
    co_await *restoring;
  }
  throw FormatError(sentence);
}

Task<void> DiroVoiceService::placeCall(std::string number) {
  // Keeps the service alive through the waits below, even if its owner lets go meanwhile.
  auto self = shared_from_this();
  if (current_.isBusy()) throw FormatError(kBusy);
  co_await registerClient(false);
  if (disposed_) co_return;
  // Asked a second time because an invitation may have come in while the registration was waiting.
  if (current_.isBusy()) throw FormatError(kBusy);
  if (!registered_ || !token_) throw FormatError("Calls are not ready yet.");
  // Published before the audio work, because stillCurrent accepts only a busy stage and a second
  // placeCall must be refused from here on.
  publish(DiroCallSnapshot{DiroCallStage::connecting, "", number, false, false, false, std::nullopt});
  const int generation = callGeneration_;
  co_await prepareCallAudio();
  // The call was ended while the audio was being prepared, so no invite is sent and nothing is
  // reported.
  if (!stillCurrent(generation)) co_return;
  std::shared_ptr<DiroCallingCall> call;
  try {
    call = setup_.client->newInvite(inviteOptions(number));
  } catch (const std::exception&) {
    call.reset();
  }
  if (!call) {
    // The snapshot no longer belongs to this attempt, so the error is only thrown; failCall could
    // end a newer call.
    if (!stillCurrent(generation)) throw FormatError("The call could not start. Please try again.");
    co_await failCall("The call could not start. Please try again.");
  }
  // Set before observe, since the handler ignores any state of a call that is not call_.
  call_ = call;
  observe(call);
  copyWith([&call](DiroCallSnapshot& s) { s.callId = call->id().value_or(""); });
}

Task<void> DiroVoiceService::answer() {
  auto self = shared_from_this();
  if (disposed_ || current_.stage != DiroCallStage::incoming || !invitation_ || !token_) co_return;
  const int generation = callGeneration_;
  // Leaving the incoming stage at once makes a second answer or a late decline return without
  // effect.
  copyWith([](DiroCallSnapshot& s) { s.stage = DiroCallStage::connecting; });
  co_await prepareCallAudio();
  // The invitation is kept through the wait, because a bye arriving now is matched by its id; an
  // end in between clears it.
  if (!stillCurrent(generation) || !invitation_) co_return;
  std::shared_ptr<DiroCallingCall> call;
  try {
    call = setup_.client->acceptCall(*invitation_, inviteOptions(""));
  } catch (const std::exception&) {
    call.reset();
  }
  if (!call) {
    if (!stillCurrent(generation)) throw FormatError("The call could not be answered. Please try again.");
    co_await failCall("The call could not be answered. Please try again.");
  }
  call_ = call;
  // From here the call itself supplies the id, and the invitation must not be accepted twice.
  invitation_.reset();
  observe(call);
  copyWith([&call](DiroCallSnapshot& s) {
    s.callId = call->id().value_or("");
    s.stage = DiroCallStage::connecting;
  });
}

// Waits for the work or the limit, whichever comes first. The work is not cancelled at the limit:
// it runs on in the background and its late result is ignored.
Task<void> DiroVoiceService::withinLimit(std::function<Task<void>()> work, platform::Milliseconds limit) {
  struct Race {
    platform::Completer<bool> settled;  // true: the work ended; false: the limit passed
    std::exception_ptr error;
  };
  // Shared by the work, the timer and this wait, because the work may finish long after this
  // coroutine has thrown.
  auto race = std::make_shared<Race>();
  auto drive = [](std::function<Task<void>()> work, std::shared_ptr<Race> race) -> Task<void> {
    try {
      co_await work();
    } catch (...) {
      race->error = std::current_exception();
    }
    race->settled.tryComplete(true);
  };
  platform::spawn(drive(std::move(work), race), "Preparing for a call");
  platform::TimerHandle timer = clock_.startTimer(limit, [race] { race->settled.tryComplete(false); });
  const bool ended = co_await race->settled;
  // The stored error is read only after the work has settled the race; at the limit the work may
  // still be running.
  if (!ended) throw DiroCallTimeout("Call preparation took too long.");
  if (race->error) std::rethrow_exception(race->error);
}

// Expects a busy stage to be published already. It throws when the audio could not be prepared,
// but returns normally when the call ended meanwhile, so callers check stillCurrent again.
Task<void> DiroVoiceService::prepareCallAudio() {
  auto self = shared_from_this();
  const int generation = callGeneration_;
  bool failed = false;
  try {
    co_await withinLimit(setup_.prepareForCall, kCallPreparationLimit);
    // No call route is taken for a call that ended during the preparation.
    if (stillCurrent(generation)) {
      const bool speaker = co_await router_.beginCall();
      if (stillCurrent(generation)) copyWith([speaker](DiroCallSnapshot& s) { s.speaker = speaker; });
    }
  } catch (const std::exception&) {
    failed = true;
  }
  // The failure is carried out of the handler by a flag, because co_await is not allowed inside a
  // catch block.
  if (failed) {
    if (!stillCurrent(generation)) throw FormatError(kNotPrepared);
    co_await failCall(kNotPrepared);
  }
}

void DiroVoiceService::decline() {
  if (disposed_ || current_.stage != DiroCallStage::incoming) return;
  if (invitation_ && invitation_->callId) {
    try {
      setup_.client->reject(*invitation_->callId);
    } catch (const std::exception&) {
      // The far end times the invitation out.
    }
  }
  // The restore is not waited for; it runs on in the background.
  endWith(DiroCallStage::ended);
}

void DiroVoiceService::hangUp() {
  if (disposed_ || !current_.isBusy()) return;
  if (call_) {
    try {
      call_->end();
    } catch (const std::exception&) {
      // The clean-up below ends the local side anyway.
    }
    // Must come before endWith, which drops call_. If end() already reported the call as done,
    // call_ is empty by now and both steps do nothing.
    cleanUpMedia(call_);
  }
  endWith(DiroCallStage::ended);
}

void DiroVoiceService::cleanUpMedia(const std::shared_ptr<DiroCallingCall>& call) {
  if (!call) return;
  // The order matters: the local track is muted before the connection closes, and the call is
  // marked done last.
  for (void (DiroCallingCall::*step)() : {&DiroCallingCall::muteLocalTrack, &DiroCallingCall::closePeerConnection,
                                           &DiroCallingCall::stopAudio, &DiroCallingCall::markDone}) {
    try {
      (call.get()->*step)();
    } catch (const std::exception&) {
      // Each step on its own: a failed one must not keep the others from running.
    }
  }
}

void DiroVoiceService::observe(const std::shared_ptr<DiroCallingCall>& call) {
  // The handler already on the call is kept and run first, so observing adds to it and does not
  // replace it.
  DiroCallingCall::StateHandler kept = call->stateHandler();
  // The call stores this handler, so strong pointers in it would keep the call and the service
  // alive through each other.
  std::weak_ptr<DiroVoiceService> weak = weak_from_this();
  std::weak_ptr<DiroCallingCall> observed = call;
  const int generation = callGeneration_;
  call->setStateHandler([weak, observed, generation, kept](const std::string& state) {
    auto self = weak.lock();
    auto call = observed.lock();
    auto relevant = [&] { return self && call && !self->disposed_ && self->call_ == call && self->callGeneration_ == generation; };
    if (!relevant()) return;
    if (kept) kept(state);
    // Asked again because the kept handler may itself have ended or replaced the call.
    if (!relevant()) return;
    self->onCallState(call, state);
  });
}

void DiroVoiceService::onCallState(const std::shared_ptr<DiroCallingCall>&, const std::string& state) {
  static const std::map<std::string, DiroCallStage> copies{{"connecting", DiroCallStage::connecting},
                                                           {"ringing", DiroCallStage::ringing},
                                                           {"active", DiroCallStage::active},
                                                           {"held", DiroCallStage::held},
                                                           {"reconnecting", DiroCallStage::reconnecting}};
  // States outside the map change nothing unless they are one of the ending states below.
  if (auto stage = copies.find(state); stage != copies.end()) {
    copyWith([stage](DiroCallSnapshot& s) { s.stage = stage->second; });
  } else if (state == "done") {
    endWith(DiroCallStage::ended);
  } else if (state == "dropped" || state == "error") {
    endWith(DiroCallStage::failed, "The call ended because the connection was lost.");
  }
}

// ---- keypad, mute, speaker ----

void DiroVoiceService::sendDtmf(const std::string& key) {
  // Exactly one character passes: "5" and "#" do, "12" and an empty key do not.
  if (!std::regex_match(key, platform::diroPattern("^[0-9*#]$"))) throw FormatError("Choose one telephone keypad key.");
  if (disposed_ || current_.stage != DiroCallStage::active || !call_) {
    throw StateError("Keypad tones require a connected, unheld call.");
  }
  if (!setup_.client->connected()) {
    throw StateError("The call connection is reconnecting. Try the keypad again when connected.");
  }
  const std::optional<std::string> id = call_->id();
  // The id is compared with the published one, so a tone goes only to the call that listeners are
  // being shown.
  if (!id || id->empty() || *id != current_.callId) throw StateError("The current call is not ready for keypad tones.");
  call_->sendDtmf(key);
}

void DiroVoiceService::toggleMute() {
  if (disposed_ || !call_ || !(current_.stage == DiroCallStage::active || current_.stage == DiroCallStage::held) ||
      !setup_.client->connected()) {
    return;
  }
  const std::shared_ptr<DiroCallingCall> call = call_;
  try {
    call->toggleMicrophoneMute();
  } catch (const std::exception&) {
    copyWith([](DiroCallSnapshot&) {}, "The microphone mute state could not be changed. Please try again.");
    return;
  }
  // The toggle returns no state, so the flag is flipped once per successful toggle. It is skipped
  // when the toggle ended or replaced the call.
  if (!disposed_ && call_ == call && current_.isBusy()) copyWith([](DiroCallSnapshot& s) { s.muted = !s.muted; });
}

Task<void> DiroVoiceService::toggleSpeaker() {
  auto self = shared_from_this();
  // switchingSpeaker_ drops a second press during a switch; both would otherwise start from the
  // same published value.
  if (disposed_ || !current_.isBusy() || switchingSpeaker_) co_return;
  switchingSpeaker_ = true;
  const int generation = callGeneration_;
  std::optional<bool> speaker;
  try {
    speaker = co_await router_.setSpeaker(!current_.speaker);
  } catch (const std::exception&) {
    speaker.reset();
  }
  // Cleared before the check for a stale call; otherwise a hang-up during the switch would block
  // the speaker button in later calls.
  switchingSpeaker_ = false;
  if (!stillCurrent(generation)) co_return;
  // The router's answer is published, not the value asked for. False is a valid answer; only an
  // empty optional means failure.
  if (speaker) {
    copyWith([&speaker](DiroCallSnapshot& s) { s.speaker = *speaker; });
  } else {
    copyWith([](DiroCallSnapshot&) {}, "Call audio route could not be confirmed. Please try again.");
  }
}

// ---- the calling service's messages ----

void DiroVoiceService::onSocketMessage(const DiroCallingSocketMessage& message) {
  if (disposed_) return;
  log("socket method: " + message.method);
  if (message.method == DiroCallingSocketMessage::kClientReady) {
    // Set before the wait is completed, so a placeCall resumed by it finds the service registered.
    registered_ = true;
    if (registrationWait_) registrationWait_->done.tryComplete(true);
    // A client that becomes ready during a call must not replace the call's snapshot.
    if (!current_.isBusy()) publish(DiroCallSnapshot::ready());
  } else if (message.method == DiroCallingSocketMessage::kInvite) {
    // An invitation during a busy call is ignored, so the current call and its id stay untouched.
    if (!message.invitation || current_.isBusy()) return;
    invitation_ = message.invitation;
    // The number is preferred to the name, and blanks count as missing: number "  " with name
    // "Ann" shows "Ann".
    const std::string number = trim(message.invitation->callerIdNumber.value_or(""));
    const std::string name = trim(message.invitation->callerIdName.value_or(""));
    publish(DiroCallSnapshot{DiroCallStage::incoming, message.invitation->callId.value_or(""),
                             !number.empty() ? number : !name.empty() ? name : "Unknown caller", true, false, false,
                             std::nullopt});
  } else if (message.method == DiroCallingSocketMessage::kAnswer) {
    // An answer without an id, or for another call, does not make this one active.
    if (call_ && message.dialogCallId && call_->id() == message.dialogCallId) {
      copyWith([](DiroCallSnapshot& s) { s.stage = DiroCallStage::active; });
    }
  } else if (message.method == DiroCallingSocketMessage::kBye) {
    // The call's own id counts first, then the invitation's, then the published one, since an
    // unanswered call has no call_ yet.
    std::string currentId = current_.callId;
    if (call_ && call_->id()) {
      currentId = *call_->id();
    } else if (invitation_ && invitation_->callId) {
      currentId = *invitation_->callId;
    }
    // A late bye for an earlier call, or one without an id, must not end the current one.
    if (!current_.isBusy() || !message.byeCallId || message.byeCallId->empty() || *message.byeCallId != currentId) {
      return;
    }
    const int sip = codeWithin(message.sipCode, 100, 699);
    log("call ended: sip=" + std::to_string(sip) + " cause=" + std::to_string(codeWithin(message.causeCode, 0, 127)));
    const bool settingUp = current_.stage == DiroCallStage::connecting || current_.stage == DiroCallStage::ringing;
    // Only an outgoing call that was not yet answered counts as failed: 486 while ringing gives
    // failed, the same code on an active call gives ended.
    if (!current_.incoming && settingUp && message.sipCode && *message.sipCode >= 400 && *message.sipCode <= 699) {
      endWith(DiroCallStage::failed, "The calling service could not connect this call. Please try again.");
    } else {
      endWith(DiroCallStage::ended);
    }
  }
}

void DiroVoiceService::onSocketError() {
  if (disposed_) return;
  log("socket connection interrupted");
  // Stage, call and generation are read before the clean-up, because closing the call may report
  // "done" and run endWith in the middle of this method.
  const bool wasBusy = current_.isBusy();
  const std::shared_ptr<DiroCallingCall> call = call_;
  const int generation = callGeneration_;
  registered_ = false;
  cleanUpMedia(call);
  call_.reset();
  invitation_.reset();
  token_.reset();
  if (registrationWait_) {
    // Noted before the completion, so that registerNow finds the reason when it resumes and throws
    // it.
    registrationWait_->failure = kInterrupted;
    registrationWait_->done.tryComplete(false);
  }
  // If the clean-up already ended the call through its handler, the generation has moved and a
  // restore is running; a second is not started.
  if (callGeneration_ == generation) startRestore();
  // Uses the stage from before the clean-up, so a call that was cut off shows as failed even if it
  // was just published as ended.
  publish(DiroCallSnapshot{wasBusy ? DiroCallStage::failed : DiroCallStage::notReady, "", "", false, false, false,
                           std::string(kInterrupted)});
}

void DiroVoiceService::dispose() {
  if (disposed_) return;
  // Set first, so nothing is published and the observed call's reports are ignored during the
  // steps below.
  disposed_ = true;
  cleanUpMedia(call_);
  registered_ = false;
  token_.reset();
  call_.reset();
  invitation_.reset();
  // Completed without a timeout or failure noted, which makes a waiting registerNow return false
  // instead of throwing.
  if (registrationWait_) registrationWait_->done.tryComplete(false);
  // Needs a living shared_ptr, so dispose cannot be left to the destructor; the restore task holds
  // the service until the route is back.
  startRestore();
  try {
    setup_.client->disconnect();
  } catch (const std::exception&) {
    // Nothing more reaches the client.
  }
}

}  // namespace diro::sound
