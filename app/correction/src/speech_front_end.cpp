/*
 * Drives speech capture through a DiroSpeechPlatform and turns its JSON events into results,
 * errors and status words for listeners. initialize() hooks up the platform callbacks and has to
 * succeed before listen(). A capture ends through stop(), cancel(), a permanent error, or a timer
 * for silence or total length. When a final result fails to follow a partial one in time, the
 * partial one is delivered as final, and a "done" status that arrives in between is held until
 * then.
 */
#include <diro/correction/speech_front_end.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <glib.h>

namespace diro::correction {
namespace {

using platform::Task;

// The listeners belong to other objects; what they throw stays here.
template <class Listener, class... Arguments>
void call(const Listener& listener, const Arguments&... arguments) {
  if (!listener) return;
  try {
    listener(arguments...);
  } catch (const std::exception& error) {
    g_debug("A speech listener failed: %s", error.what());
  } catch (...) {
  }
}

}  // namespace

std::shared_ptr<DiroSpeechFrontEnd> DiroSpeechFrontEnd::shared() {
  static auto frontEnd = std::make_shared<DiroSpeechFrontEnd>();
  return frontEnd;
}

DiroSpeechFrontEnd::DiroSpeechFrontEnd() : DiroSpeechFrontEnd(Dependencies{}) {}

DiroSpeechFrontEnd::DiroSpeechFrontEnd(Dependencies dependencies) : dependencies_(dependencies) {}

DiroSpeechFrontEnd::~DiroSpeechFrontEnd() {
  // Without initialize() no callback was set. Otherwise all four capture `this` and must not
  // outlive it.
  if (platform_ == nullptr) return;
  platform_->onTextRecognition = nullptr;
  platform_->onError = nullptr;
  platform_->onStatus = nullptr;
  platform_->onSoundLevelChange = nullptr;
}

Task<bool> DiroSpeechFrontEnd::initialize(ErrorListener onError, StatusListener onStatus, bool debugLogging) {
  // After a success, a further call ignores the listeners passed to it and keeps those already
  // set.
  if (initialized_) co_return true;
  errorListener = std::move(onError);
  statusListener = std::move(onStatus);
  platform_ = dependencies_.platform ? dependencies_.platform : DiroSpeechPlatform::instance();
  if (platform_ == nullptr) co_return false;
  // Set before the platform initialises, so events sent during initialisation are not lost.
  platform_->onTextRecognition = [this](const std::string& json) { handleText(json); };
  platform_->onError = [this](const std::string& json) { handleError(json); };
  platform_->onStatus = [this](const std::string& word) { handleStatus(word); };
  platform_->onSoundLevelChange = [this](double level) { call(soundLevelListener_, level); };
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const bool initialized = co_await platform_->initialize(debugLogging);
  // The front end may have gone during the await, so its members are not touched before this
  // check.
  ticket.check();
  // Keeps the success of an overlapping call when this one failed.
  initialized_ = initialized_ || initialized;
  co_return initialized;
}

Task<void> DiroSpeechFrontEnd::listen(ListenOptions options, ResultListener onResult) {
  if (!initialized_ || platform_ == nullptr) throw StateError("The speech front end is not initialised.");
  // Timers left from the previous capture would otherwise stop this one or finish it with old
  // words.
  endTimers();
  finalWait_.cancel();
  resultListener_ = std::move(onResult);
  soundLevelListener_ = std::move(options.onSoundLevel);
  lastPartial_.reset();
  finalDelivered_ = false;
  doneHeld_ = false;
  pauseFor_ = options.pauseFor;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    co_await platform_->listen(options.platform);
  } catch (...) {
    // With the listener gone, late results are ignored and a permanent error no longer triggers a
    // cancel.
    if (ticket.holds()) resultListener_ = nullptr;
    throw;
  }
  ticket.check();
  // Both timers start once the platform has accepted, so a slow start does not use up listening
  // time. Results renew the pause timer but not the overall one.
  rearmPause();
  listenTimer_ = dependencies_.clock->startTimer(options.listenFor, [this] { stopBySelf(); });
}

Task<void> DiroSpeechFrontEnd::stop() {
  // The result listener stays set, because the final result usually arrives after the stop.
  endTimers();
  listening_ = false;
  if (platform_ == nullptr) co_return;
  // A final result that does not come is made from the last partial one.
  if (lastPartial_ && !finalDelivered_) armFinalWait();
  // The final wait is armed before this await, so it runs out even if the platform is slow or
  // fails to stop.
  co_await platform_->stop();
}

Task<void> DiroSpeechFrontEnd::cancel() {
  endTimers();
  // endTimers() leaves this timer alone, since stop() depends on it.
  finalWait_.cancel();
  listening_ = false;
  resultListener_ = nullptr;
  soundLevelListener_ = nullptr;
  lastPartial_.reset();
  doneHeld_ = false;
  if (platform_ == nullptr) co_return;
  co_await platform_->cancel();
}

void DiroSpeechFrontEnd::stopBySelf() {
  // The front end is a parameter, not a capture: a coroutine does not keep its lambda's captures
  // alive once the lambda is gone.
  auto stopping = [](DiroSpeechFrontEnd* self) -> Task<void> {
    const platform::LifetimeTicket ticket = self->lifetime_.ticket();
    try {
      co_await self->stop();
    } catch (const std::exception& error) {
      if (ticket.holds()) g_debug("The speech capture could not stop: %s", error.what());
    }
  };
  lifetime_.spawn(stopping(this), "Ending a speech capture");
}

void DiroSpeechFrontEnd::endTimers() {
  pauseTimer_.cancel();
  listenTimer_.cancel();
}

void DiroSpeechFrontEnd::rearmPause() {
  pauseTimer_ = dependencies_.clock->startTimer(pauseFor_, [this] { stopBySelf(); });
}

void DiroSpeechFrontEnd::armFinalWait() {
  // Both stop() and a held "done" arm the wait; the second keeps the first deadline.
  if (finalWait_.active()) return;
  finalWait_ = dependencies_.clock->startTimer(kFinalWait, [this] { finalWaitPassed(); });
}

void DiroSpeechFrontEnd::finalWaitPassed() {
  // Going through deliverResult() also releases a held "done". With nothing to promote, just the
  // status is forwarded.
  if (!finalDelivered_ && lastPartial_ && resultListener_) {
    DiroSpeechRecognition final = *lastPartial_;
    final.finalResult = true;
    deliverResult(final);
  } else if (doneHeld_) {
    doneHeld_ = false;
    forwardStatus("done");
  }
}

void DiroSpeechFrontEnd::handleText(const std::string& json) {
  if (!resultListener_) return;
  DiroSpeechRecognition result;
  try {
    // For {"alternates":[{"recognizedWords":"hi"}],"resultType":2} this gives "hi" as a final
    // result. Another resultType makes it partial, and an empty list is logged and dropped.
    const platform::Json value = platform::parseJson(json, "A speech result");
    const platform::Json& first = value.at("alternates").at(0);
    result.recognizedWords = first.at("recognizedWords").get<std::string>();
    result.finalResult = value.at("resultType").get<int>() == 2;
  } catch (const std::exception& error) {
    g_debug("A speech result was not understood: %s", error.what());
    return;
  }
  // With a pause of 3 seconds, a result at second 2 moves the stop from second 3 to second 5.
  // After stop() the timer is inactive and stays so.
  if (pauseTimer_.active()) rearmPause();
  deliverResult(result);
}

void DiroSpeechFrontEnd::deliverResult(const DiroSpeechRecognition& result) {
  if (result.finalResult) {
    finalDelivered_ = true;
    finalWait_.cancel();
  } else {
    lastPartial_ = result;
  }
  // A copy, since the listener may call cancel() or listen() and replace the member while it runs.
  const ResultListener listener = resultListener_;
  call(listener, result);
  // Read after the listener ran: if it cancelled, doneHeld_ is false and no "done" follows.
  if (result.finalResult && doneHeld_) {
    doneHeld_ = false;
    forwardStatus("done");
  }
}

void DiroSpeechFrontEnd::handleError(const std::string& json) {
  DiroSpeechError error;
  try {
    const platform::Json value = platform::parseJson(json, "A speech error");
    error.message = value.at("errorMsg").get<std::string>();
    error.permanent = value.at("permanent").get<bool>();
  } catch (const std::exception& failure) {
    g_debug("A speech error was not understood: %s", failure.what());
    return;
  }
  // Read before the error listener runs, because that listener may itself cancel and clear
  // resultListener_.
  const bool capturing = static_cast<bool>(resultListener_);
  call(errorListener, error);
  if (!error.permanent || !capturing) return;
  auto cancelling = [](DiroSpeechFrontEnd* self) -> Task<void> {
    try {
      co_await self->cancel();
    } catch (const std::exception& failure) {
      g_debug("The failed speech capture could not be cancelled: %s", failure.what());
    }
  };
  lifetime_.spawn(cancelling(this), "Cancelling a failed speech capture");
}

void DiroSpeechFrontEnd::handleStatus(const std::string& word) {
  // Any word other than "listening" clears the flag, even when the status itself is held back.
  listening_ = word == "listening";
  if (word == "done" || word == "doneNoResult") {
    endTimers();
    // A "done" after a partial result waits for the final one (or for the final wait).
    if (resultListener_ && lastPartial_ && !finalDelivered_) {
      doneHeld_ = true;
      armFinalWait();
      return;
    }
    // "doneNoResult" is passed on as "done", so the status listener has one word to handle for the
    // end.
    forwardStatus("done");
    return;
  }
  forwardStatus(word);
}

void DiroSpeechFrontEnd::forwardStatus(const std::string& word) {
  const StatusListener listener = statusListener;
  call(listener, word);
}

}  // namespace diro::correction
