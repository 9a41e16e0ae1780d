#pragma once

// DiroSpeechToTextRecognizer: one dictation client's private view of the shared speech front
// end. Several exist at once (one per chat pane) but the front end captures for one at a time:
// a recognizer that initialises takes ownership and first cancels the previous owner's
// capture; initialisations of one front end run one after another; events reach a recognizer
// only while it owns the front end, and results only for its current capture; a start counts
// only once the front end reports "listening".

#include <diro/correction/speech_front_end.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace diro::correction {

struct DiroSpeechResult {
  std::string recognizedWords;
  bool finalResult = false;

  bool operator==(const DiroSpeechResult&) const = default;
};

class DiroSpeechToTextRecognizer {
 public:
  static constexpr platform::Milliseconds kPauseFor{30000};
  static constexpr platform::Milliseconds kListenFor{120000};

  using ErrorCallback = std::function<void(const std::string& message)>;
  using ResultCallback = std::function<void(const DiroSpeechResult& result)>;
  using StatusCallback = std::function<void(const std::string& word)>;

  explicit DiroSpeechToTextRecognizer(std::shared_ptr<DiroSpeechFrontEnd> frontEnd);
  ~DiroSpeechToTextRecognizer();
  DiroSpeechToTextRecognizer(const DiroSpeechToTextRecognizer&) = delete;
  DiroSpeechToTextRecognizer& operator=(const DiroSpeechToTextRecognizer&) = delete;

  // True when this recognizer owns the front end and the front end is initialised; false when
  // it was cancelled or started listening while it waited for its turn.
  platform::Task<bool> initialize(ErrorCallback onError, ResultCallback onResult, StatusCallback onStatus);
  // Completes once the capture is confirmed; StateError "This microphone capture no longer owns
  // the speech service.", "A microphone capture is already active." or "Microphone startup was
  // not confirmed." (the capture is then cancelled); the platform's refusal is raised as it came.
  platform::Task<void> listen();
  // Ends the capture keeping its final result (nothing when not owning).
  platform::Task<void> stop();
  // Ends the capture dropping its results (nothing when not owning).
  platform::Task<void> cancel();

  bool isListening() const;
  bool ownsSpeech() const;

  struct Ownership;

 private:
  platform::Task<bool> takeTurn(std::shared_ptr<Ownership> record, platform::Completer<void> previous,
                                platform::Completer<void> mine, std::int64_t noted, ErrorCallback onError,
                                ResultCallback onResult, StatusCallback onStatus);
  platform::Task<bool> initializeOwned(ErrorCallback onError, ResultCallback onResult, StatusCallback onStatus);
  void finishPendingStartup();

  std::shared_ptr<DiroSpeechFrontEnd> frontEnd_;
  ResultCallback resultCallback_;
  std::shared_ptr<platform::Completer<bool>> pendingStartup_;
  std::int64_t generation_ = 0;
  platform::Lifetime lifetime_;
};

}  // namespace diro::correction
