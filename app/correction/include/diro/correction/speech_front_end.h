#pragma once

// DiroSpeechFrontEnd: the application's one speech recognition front end over the speech
// platform (Dictavox). It parses the platform's events into results, errors and status words,
// keeps the error and status listener slots that the owning recognizer fills, ends a capture by
// itself after 30 s without a new result or 120 s in all, delivers the last partial result as
// final when no final result follows a stop within 2 s, holds a "done" that follows a partial
// result back until the final result has been delivered, and cancels a capture after a
// permanent error.

#include <diro/correction/speech_platform.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::correction {

struct DiroSpeechError {
  std::string message;
  bool permanent = false;
};

struct DiroSpeechRecognition {
  std::string recognizedWords;
  bool finalResult = false;
};

class DiroSpeechFrontEnd {
 public:
  static constexpr platform::Milliseconds kFinalWait{2000};

  using ErrorListener = std::function<void(const DiroSpeechError& error)>;
  using StatusListener = std::function<void(const std::string& word)>;
  using ResultListener = std::function<void(const DiroSpeechRecognition& result)>;

  struct Dependencies {
    // DiroSpeechPlatform::instance() (looked up at initialisation) when null.
    DiroSpeechPlatform* platform = nullptr;
    platform::Clock* clock = &platform::systemClock();
  };

  struct ListenOptions {
    DiroSpeechListenOptions platform;
    // The capture stops by itself after this long without a new result, or this long in all.
    platform::Milliseconds pauseFor{30000};
    platform::Milliseconds listenFor{120000};
    // Levels of the captured sound (dB); nobody else hears them.
    std::function<void(double level)> onSoundLevel;
  };

  // The application's front end over the installed speech platform.
  static std::shared_ptr<DiroSpeechFrontEnd> shared();

  DiroSpeechFrontEnd();
  explicit DiroSpeechFrontEnd(Dependencies dependencies);
  ~DiroSpeechFrontEnd();
  DiroSpeechFrontEnd(const DiroSpeechFrontEnd&) = delete;
  DiroSpeechFrontEnd& operator=(const DiroSpeechFrontEnd&) = delete;

  // The two listener slots; whoever owns the front end puts its listeners here.
  ErrorListener errorListener;
  StatusListener statusListener;

  // True once the platform initialised; from then on true at once, without asking it again
  // (and without touching the listener slots).
  platform::Task<bool> initialize(ErrorListener onError, StatusListener onStatus, bool debugLogging = false);
  // Starts a capture; the platform's refusal is raised. StateError before initialisation.
  platform::Task<void> listen(ListenOptions options, ResultListener onResult);
  // Ends the capture keeping its final result.
  platform::Task<void> stop();
  // Ends the capture discarding its result.
  platform::Task<void> cancel();

  // From the status "listening" until the next status word, a stop or a cancel.
  bool isListening() const { return listening_; }
  bool isInitialized() const { return initialized_; }

 private:
  void handleText(const std::string& json);
  void handleError(const std::string& json);
  void handleStatus(const std::string& word);
  void deliverResult(const DiroSpeechRecognition& result);
  void forwardStatus(const std::string& word);
  void endTimers();
  void armFinalWait();
  void finalWaitPassed();
  void rearmPause();
  void stopBySelf();

  Dependencies dependencies_;
  DiroSpeechPlatform* platform_ = nullptr;
  bool initialized_ = false;
  bool listening_ = false;
  // The capture under way: its result listener (none once cancelled), the last partial result
  // it delivered, whether its final result came and whether a "done" waits for it.
  ResultListener resultListener_;
  std::function<void(double)> soundLevelListener_;
  std::optional<DiroSpeechRecognition> lastPartial_;
  bool finalDelivered_ = false;
  bool doneHeld_ = false;
  platform::Milliseconds pauseFor_{0};
  platform::TimerHandle pauseTimer_;
  platform::TimerHandle listenTimer_;
  platform::TimerHandle finalWait_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::correction
