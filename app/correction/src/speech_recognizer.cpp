#include <diro/correction/speech_recognizer.h>

#include <diro/platform/errors.h>

#include "speech_shared_future.h"

#include <map>

namespace diro::correction {

using platform::Task;

// Who may use one front end now, and the end of the last initialisation asked of it.
struct DiroSpeechToTextRecognizer::Ownership {
  DiroSpeechToTextRecognizer* owner = nullptr;
  platform::Completer<void> chain;
};

namespace {

using Ownership = DiroSpeechToTextRecognizer::Ownership;

// One record per front end, kept as long as the front end lives.
std::shared_ptr<Ownership> ownershipOf(const std::shared_ptr<DiroSpeechFrontEnd>& frontEnd) {
  static std::map<std::weak_ptr<DiroSpeechFrontEnd>, std::shared_ptr<Ownership>, std::owner_less<>> records;
  std::erase_if(records, [](const auto& entry) { return entry.first.expired(); });
  auto& record = records[frontEnd];
  if (!record) {
    record = std::make_shared<Ownership>();
    record->chain.tryComplete();
  }
  return record;
}

// Completes the chain of an initialisation however it ends.
struct CompleteOnExit {
  platform::Completer<void> completer;
  ~CompleteOnExit() { completer.tryComplete(); }
};

}  // namespace

DiroSpeechToTextRecognizer::DiroSpeechToTextRecognizer(std::shared_ptr<DiroSpeechFrontEnd> frontEnd)
    : frontEnd_(std::move(frontEnd)) {}

DiroSpeechToTextRecognizer::~DiroSpeechToTextRecognizer() {
  const std::shared_ptr<Ownership> record = ownershipOf(frontEnd_);
  if (record->owner != this) return;
  record->owner = nullptr;
  frontEnd_->errorListener = nullptr;
  frontEnd_->statusListener = nullptr;
}

bool DiroSpeechToTextRecognizer::ownsSpeech() const { return ownershipOf(frontEnd_)->owner == this; }

bool DiroSpeechToTextRecognizer::isListening() const { return ownsSpeech() && frontEnd_->isListening(); }

Task<bool> DiroSpeechToTextRecognizer::initialize(ErrorCallback onError, ResultCallback onResult,
                                                  StatusCallback onStatus) {
  const std::shared_ptr<Ownership> record = ownershipOf(frontEnd_);
  const std::int64_t noted = generation_;
  const platform::Completer<void> previous = record->chain;
  const platform::Completer<void> mine;
  record->chain = mine;
  // The turn runs to its end even when the caller stops waiting, so the chain always moves on.
  auto turn = detail::SpeechSharedFuture<bool>::start(
      takeTurn(record, previous, mine, noted, std::move(onError), std::move(onResult), std::move(onStatus)));
  co_return co_await turn.wait();
}

Task<bool> DiroSpeechToTextRecognizer::takeTurn(std::shared_ptr<Ownership> record, platform::Completer<void> previous,
                                                platform::Completer<void> mine, std::int64_t noted,
                                                ErrorCallback onError, ResultCallback onResult,
                                                StatusCallback onStatus) {
  const CompleteOnExit done{mine};
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  co_await previous;
  ticket.check();
  if (generation_ != noted) co_return false;
  if (record->owner != nullptr && record->owner != this) {
    co_await record->owner->cancel();
    ticket.check();
  }
  if (generation_ != noted) co_return false;
  record->owner = this;
  co_return co_await initializeOwned(std::move(onError), std::move(onResult), std::move(onStatus));
}

Task<bool> DiroSpeechToTextRecognizer::initializeOwned(ErrorCallback onError, ResultCallback onResult,
                                                       StatusCallback onStatus) {
  resultCallback_ = std::move(onResult);
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  DiroSpeechFrontEnd::ErrorListener errorListener = [this, ticket, onError](const DiroSpeechError& error) {
    if (!ticket.holds() || !ownsSpeech()) return;
    if (pendingStartup_) pendingStartup_->tryComplete(false);
    if (onError) onError(error.message);
  };
  DiroSpeechFrontEnd::StatusListener statusListener = [this, ticket, onStatus](const std::string& word) {
    if (!ticket.holds() || !ownsSpeech()) return;
    if (pendingStartup_ && !pendingStartup_->isCompleted()) {
      if (word == "listening") {
        pendingStartup_->tryComplete(true);
      } else if (word == "notListening" || word == "done" || word == "doneNoResult") {
        pendingStartup_->tryComplete(false);
      }
    }
    if (onStatus) onStatus(word);
  };
  // The slots take this recognizer's listeners also when the front end is initialised already.
  frontEnd_->errorListener = errorListener;
  frontEnd_->statusListener = statusListener;
  const bool initialized = co_await frontEnd_->initialize(errorListener, statusListener);
  ticket.check();
  co_return initialized;
}

Task<void> DiroSpeechToTextRecognizer::listen() {
  if (!ownsSpeech()) throw StateError("This microphone capture no longer owns the speech service.");
  if (pendingStartup_ || frontEnd_->isListening()) throw StateError("A microphone capture is already active.");
  const std::int64_t noted = ++generation_;
  const auto startup = std::make_shared<platform::Completer<bool>>();
  pendingStartup_ = startup;
  const ResultCallback callback = resultCallback_;
  const platform::LifetimeTicket ticket = lifetime_.ticket();

  DiroSpeechFrontEnd::ListenOptions options;
  options.pauseFor = kPauseFor;
  options.listenFor = kListenFor;
  DiroSpeechFrontEnd::ResultListener onResult = [this, ticket, noted, callback](const DiroSpeechRecognition& result) {
    if (!ticket.holds() || !ownsSpeech() || generation_ != noted || !callback) return;
    callback(DiroSpeechResult{result.recognizedWords, result.finalResult});
  };
  std::exception_ptr failure;
  try {
    co_await frontEnd_->listen(options, onResult);
    ticket.check();
    bool confirmed = generation_ == noted;
    if (confirmed && !frontEnd_->isListening()) {
      const platform::Completer<bool> waiting = *startup;
      confirmed = co_await waiting;
      ticket.check();
    }
    if (!confirmed) throw StateError("Microphone startup was not confirmed.");
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && generation_ == noted) {
    try {
      co_await cancel();
    } catch (...) {
    }
    ticket.check();
  }
  if (pendingStartup_ == startup) pendingStartup_.reset();
  if (failure) std::rethrow_exception(failure);
}

void DiroSpeechToTextRecognizer::finishPendingStartup() {
  if (pendingStartup_) pendingStartup_->tryComplete(false);
}

Task<void> DiroSpeechToTextRecognizer::stop() {
  finishPendingStartup();
  if (ownsSpeech()) co_await frontEnd_->stop();
}

Task<void> DiroSpeechToTextRecognizer::cancel() {
  ++generation_;
  finishPendingStartup();
  if (ownsSpeech()) co_await frontEnd_->cancel();
}

}  // namespace diro::correction
