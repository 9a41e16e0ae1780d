#include <diro/correction/voice_input.h>

#include <diro/correction/wendril_context.h>
#include <diro/correction/wendril_text_editing_adapter.h>
#include <diro/platform/utf16_text.h>

#include "speech_shared_future.h"

#include <cctype>

namespace diro::correction {
namespace {

using platform::Task;
using Phase = DiroOstrelVoicePhase;

std::string trimmed(const std::string& text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && blank(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && blank(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

Task<void> cancelIgnoringFailure(DiroSpeechToTextRecognizer& recognizer) {
  try {
    co_await recognizer.cancel();
  } catch (...) {
  }
}

}  // namespace

DiroOstrelVoiceInput::DiroOstrelVoiceInput(DiroWendrilTextEngine& engine, TextCallback onLearning,
                                           TextCallback onTranscript, std::function<std::string()> readComposer,
                                           DiroSpeechToTextRecognizer& recognizer)
    : ValueNotifier(DiroOstrelVoiceState::idle()),
      engine_(engine),
      onLearning_(std::move(onLearning)),
      onTranscript_(std::move(onTranscript)),
      readComposer_(std::move(readComposer)),
      recognizer_(recognizer) {}

DiroOstrelVoiceInput::~DiroOstrelVoiceInput() { dispose(); }

void DiroOstrelVoiceInput::show(DiroOstrelVoiceState state) {
  if (!disposed_) setValue(std::move(state));
}

void DiroOstrelVoiceInput::keepUntilDone(std::unique_ptr<Future>& slot, const Future& future) {
  if (future.done()) return;
  slot = std::make_unique<Future>(future);
  auto clear = [](DiroOstrelVoiceInput* self, std::unique_ptr<Future>* slot, Future future) -> Task<void> {
    const platform::LifetimeTicket ticket = self->lifetime_.ticket();
    co_await detail::waitIgnoringFailure(future);
    ticket.check();
    if (*slot && **slot == future) slot->reset();
  };
  lifetime_.spawn(clear(this, &slot, future), "Voice input bookkeeping");
}

Task<void> DiroOstrelVoiceInput::toggle() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (pendingCancellation_) {
    const Future cancellation = *pendingCancellation_;
    co_await detail::waitIgnoringFailure(cancellation);
    ticket.check();
  }
  if (disposed_) co_return;
  if (busy_) {
    if (value().phase == Phase::starting) co_await cancel();
    co_return;
  }
  if (value().phase == Phase::listening || recognizer_.isListening()) {
    co_await stop();
    co_return;
  }
  const std::int64_t noted = captureNumber_;
  if (pendingStart_) {
    const Future start = *pendingStart_;
    co_await detail::waitIgnoringFailure(start);
    ticket.check();
  }
  if (pendingStop_) {
    const Future stopping = *pendingStop_;
    co_await detail::waitIgnoringFailure(stopping);
    ticket.check();
  }
  if (disposed_ || captureNumber_ != noted || busy_) co_return;
  const Future start = Future::start(startCapture());
  keepUntilDone(pendingStart_, start);
  co_await start.wait();
}

Task<void> DiroOstrelVoiceInput::startCapture() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::int64_t capture = ++captureNumber_;
  ++revision_;
  lastFinal_.reset();
  lastApplied_.reset();
  finalOnly_ = false;
  capturing_ = false;
  busy_ = true;
  show(DiroOstrelVoiceState::starting());
  auto current = [this, capture] { return !disposed_ && captureNumber_ == capture; };

  std::exception_ptr failure;
  try {
    if (pendingCancellation_) {
      const Future cancellation = *pendingCancellation_;
      co_await detail::waitIgnoringFailure(cancellation);
      ticket.check();
    }
    if (current()) {
      // Events of an older capture are ignored.
      auto onError = [this, ticket, capture](const std::string& message) {
        if (ticket.holds() && captureNumber_ == capture) handleError(message);
      };
      auto onResult = [this, ticket, capture](const DiroSpeechResult& result) {
        if (ticket.holds() && captureNumber_ == capture) handleResult(result);
      };
      auto onStatus = [this, ticket, capture](const std::string& word) {
        if (ticket.holds() && captureNumber_ == capture) handleStatus(word);
      };
      const bool initialized = co_await recognizer_.initialize(onError, onResult, onStatus);
      ticket.check();
      // An error that came during initialisation is already shown.
      if (current() && value().phase != Phase::error) {
        if (!initialized) {
          capturing_ = false;
          show(DiroOstrelVoiceState::unavailable());
        } else {
          capturing_ = true;
          co_await recognizer_.listen();
          ticket.check();
          if (!current()) {
            if (recognizer_.ownsSpeech() && recognizer_.isListening()) co_await recognizer_.cancel();
          } else if (capturing_) {
            if (recognizer_.ownsSpeech() && recognizer_.isListening()) {
              show(DiroOstrelVoiceState::listening());
            } else {
              capturing_ = false;
              ++revision_;
              co_await recognizer_.cancel();
              ticket.check();
              if (current()) show(DiroOstrelVoiceState::error("The microphone did not start. Tap to try again."));
            }
          }
        }
      }
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && current()) {
    capturing_ = false;
    ++revision_;
    co_await cancelIgnoringFailure(recognizer_);
    ticket.check();
    if (current()) show(DiroOstrelVoiceState::error("The microphone could not start. Tap to try again."));
  }
  if (captureNumber_ == capture) busy_ = false;
}

Task<void> DiroOstrelVoiceInput::stop() {
  if (disposed_) co_return;
  if (pendingStop_) {
    const Future stopping = *pendingStop_;
    co_await stopping.wait();
    co_return;
  }
  if (value().phase == Phase::starting) {
    co_await cancel();
    co_return;
  }
  if (busy_ || !capturing_) co_return;
  const Future stopping = Future::start(stopCapture());
  keepUntilDone(pendingStop_, stopping);
  co_await stopping.wait();
}

// The capture number stays: the final result of this capture is still wanted.
Task<void> DiroOstrelVoiceInput::stopCapture() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::int64_t capture = captureNumber_;
  busy_ = true;
  finalOnly_ = true;
  show(DiroOstrelVoiceState::stopping());
  bool failed = false;
  try {
    co_await recognizer_.stop();
  } catch (...) {
    failed = true;
  }
  ticket.check();
  const bool current = !disposed_ && captureNumber_ == capture;
  if (!failed) {
    if (current && value().phase == Phase::stopping) show(DiroOstrelVoiceState::idle());
  } else if (current) {
    capturing_ = false;
    ++revision_;
    co_await cancelIgnoringFailure(recognizer_);
    ticket.check();
    if (!disposed_ && captureNumber_ == capture) show(DiroOstrelVoiceState::error("Voice input could not stop cleanly."));
  }
  if (captureNumber_ == capture) busy_ = false;
}

Task<void> DiroOstrelVoiceInput::cancel() {
  if (disposed_) co_return;
  if (pendingCancel_) {
    const Future cancelling = *pendingCancel_;
    co_await cancelling.wait();
    co_return;
  }
  const Future cancelling = Future::start(cancelCapture());
  keepUntilDone(pendingCancel_, cancelling);
  co_await cancelling.wait();
}

Task<void> DiroOstrelVoiceInput::cancelRecognizerAfter(Future previous) {
  co_await detail::waitIgnoringFailure(previous);
  co_await recognizer_.cancel();
}

Task<void> DiroOstrelVoiceInput::cancelCapture() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  capturing_ = false;
  finalOnly_ = true;
  const std::int64_t capture = ++captureNumber_;
  ++revision_;
  const Future previous = pendingCancellation_ ? *pendingCancellation_ : Future();
  const Future cancellation = Future::start(cancelRecognizerAfter(previous));
  pendingCancellation_ = std::make_unique<Future>(cancellation);
  std::exception_ptr failure;
  try {
    co_await cancellation.wait();
  } catch (...) {
    failure = std::current_exception();
  }
  ticket.check();
  if (pendingCancellation_ && *pendingCancellation_ == cancellation) pendingCancellation_.reset();
  if (!disposed_ && captureNumber_ == capture) {
    busy_ = false;
    show(failure ? DiroOstrelVoiceState::error("Microphone cancellation could not be confirmed.")
                 : DiroOstrelVoiceState::idle());
  }
  if (failure) std::rethrow_exception(failure);
}

Task<void> DiroOstrelVoiceInput::cancelRecognizerQuietly() { co_await cancelIgnoringFailure(recognizer_); }

void DiroOstrelVoiceInput::handleError(const std::string& message) {
  if (disposed_) return;
  capturing_ = false;
  ++revision_;
  const Future cancellation = Future::start(cancelRecognizerQuietly());
  keepUntilDone(pendingCancellation_, cancellation);
  const std::string shown = trimmed(message);
  show(DiroOstrelVoiceState::error(shown.empty() ? "Voice input failed. Tap to try again."
                                                 : "Voice input failed: " + shown));
}

void DiroOstrelVoiceInput::handleStatus(const std::string& word) {
  if (disposed_ || !capturing_) return;
  if (word == "done" || word == "doneNoResult") {
    finalOnly_ = true;
    capturing_ = false;
    show(DiroOstrelVoiceState::idle());
  } else if (word == "notListening") {
    // Capturing stays, so the final result still lands.
    finalOnly_ = true;
    show(DiroOstrelVoiceState::idle());
  }
}

void DiroOstrelVoiceInput::handleResult(const DiroSpeechResult& result) {
  if (disposed_ || !capturing_ || (finalOnly_ && !result.finalResult)) return;
  const std::string text = trimmed(result.recognizedWords);
  if (text.empty()) return;
  if (result.finalResult ? lastFinal_ == text : lastApplied_ == text) return;
  const std::int64_t revision = ++revision_;
  if (lastApplied_ != text) {
    lastApplied_ = text;
    if (onTranscript_) onTranscript_(text);
  }
  if (disposed_ || !capturing_ || revision_ != revision || !result.finalResult) return;
  std::string snapshot = readComposer_ ? readComposer_() : std::string();
  lastFinal_ = text;
  if (onLearning_) onLearning_(text);
  if (disposed_ || !capturing_ || revision_ != revision) return;
  lifetime_.spawn(correctFinalTranscript(text, revision, std::move(snapshot)), "Correcting a dictated transcript");
}

Task<void> DiroOstrelVoiceInput::correctFinalTranscript(std::string text, std::int64_t revision, std::string snapshot) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const platform::TextEditingValue value{text, platform::TextSelection::collapsed(platform::utf16Length(text)),
                                         platform::TextRange::none()};
  DiroWendrilContext context;
  context.conversational = true;
  context.dictated = true;
  context.finalizing = true;
  context.audience = DiroWendrilAudience::unknown;
  const platform::TextEditingValue corrected = co_await DiroWendrilTextEditingAdapter::correct(value, engine_, context);
  ticket.check();
  if (disposed_ || revision_ != revision) co_return;
  if (!readComposer_ || readComposer_() != snapshot || corrected.text == text) co_return;
  if (onTranscript_) onTranscript_(corrected.text);
}

void DiroOstrelVoiceInput::dispose() {
  if (disposed_) return;
  disposed_ = true;
  capturing_ = false;
  ++captureNumber_;
  ++revision_;
  if (busy_ || recognizer_.isListening()) platform::spawn(cancelIgnoringFailure(recognizer_), "Ending voice input");
  ValueNotifier::dispose();
}

}  // namespace diro::correction
