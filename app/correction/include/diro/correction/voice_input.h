#pragma once

// DiroOstrelVoiceInput: the dictation controller behind a chat composer's microphone button.
// Taps start, stop or cancel one capture at a time over the pane's recognizer; the growing
// transcript goes into the composer as the user speaks, the final transcript to the learning
// callback, and then its corrected form replaces it when the composer was not touched
// meanwhile. Its value (phase and message) is what the composer shows.

#include <diro/correction/speech_recognizer.h>
#include <diro/correction/wendril_result.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/value_notifier.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::correction {

namespace detail {
template <class T>
class SpeechSharedFuture;
}

enum class DiroOstrelVoicePhase { idle, starting, listening, stopping, unavailable, error };

struct DiroOstrelVoiceState {
  DiroOstrelVoicePhase phase = DiroOstrelVoicePhase::idle;
  std::optional<std::string> message;

  static DiroOstrelVoiceState idle() { return {}; }
  static DiroOstrelVoiceState starting() {
    return {DiroOstrelVoicePhase::starting, "Starting microphone\u2026 tap the microphone to cancel."};
  }
  static DiroOstrelVoiceState listening() {
    return {DiroOstrelVoicePhase::listening, "Listening\u2026 tap the microphone to stop."};
  }
  static DiroOstrelVoiceState stopping() { return {DiroOstrelVoicePhase::stopping, std::nullopt}; }
  static DiroOstrelVoiceState unavailable() {
    return {DiroOstrelVoicePhase::unavailable, "Voice input is not available on this device."};
  }
  static DiroOstrelVoiceState error(std::string message) { return {DiroOstrelVoicePhase::error, std::move(message)}; }

  bool operator==(const DiroOstrelVoiceState&) const = default;
};

class DiroOstrelVoiceInput : public platform::ValueNotifier<DiroOstrelVoiceState> {
 public:
  using TextCallback = std::function<void(const std::string& text)>;

  // `engine` corrects final transcripts (the shared adaptive engine); `onLearning` receives
  // each final transcript as recognised; `onTranscript` puts a transcript into the composer;
  // `readComposer` reads the composer's text.
  DiroOstrelVoiceInput(DiroWendrilTextEngine& engine, TextCallback onLearning, TextCallback onTranscript,
                       std::function<std::string()> readComposer, DiroSpeechToTextRecognizer& recognizer);
  ~DiroOstrelVoiceInput() override;

  // The microphone button: starts, stops or cancels; completes when the chosen action has.
  platform::Task<void> toggle();
  // Stops listening; one shared future while a stop runs.
  platform::Task<void> stop();
  // Cancels the capture; one shared future while a cancel runs. Raises the recognizer's
  // failure (the phase then shows it).
  platform::Task<void> cancel();
  // Ends everything; no callback runs and no state is set afterwards. Safe to call twice.
  void dispose();

 private:
  using Future = detail::SpeechSharedFuture<void>;

  platform::Task<void> startCapture();
  platform::Task<void> stopCapture();
  platform::Task<void> cancelCapture();
  platform::Task<void> cancelRecognizerAfter(Future previous);
  platform::Task<void> cancelRecognizerQuietly();
  void handleError(const std::string& message);
  void handleStatus(const std::string& word);
  void handleResult(const DiroSpeechResult& result);
  platform::Task<void> correctFinalTranscript(std::string text, std::int64_t revision, std::string snapshot);
  void show(DiroOstrelVoiceState state);
  // Keeps `future` in `slot` until it completes.
  void keepUntilDone(std::unique_ptr<Future>& slot, const Future& future);

  DiroWendrilTextEngine& engine_;
  TextCallback onLearning_;
  TextCallback onTranscript_;
  std::function<std::string()> readComposer_;
  DiroSpeechToTextRecognizer& recognizer_;
  std::optional<std::string> lastFinal_;
  std::optional<std::string> lastApplied_;
  bool finalOnly_ = false;
  bool capturing_ = false;
  std::int64_t captureNumber_ = 0;
  std::int64_t revision_ = 0;
  std::unique_ptr<Future> pendingCancellation_;
  std::unique_ptr<Future> pendingStart_;
  std::unique_ptr<Future> pendingStop_;
  std::unique_ptr<Future> pendingCancel_;
  bool busy_ = false;
  bool disposed_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace diro::correction
