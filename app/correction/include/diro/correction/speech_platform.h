#pragma once

// The speech platform interface: what the speech front end (speech_front_end.h) drives, and
// what the dictation client (Dictavox, dictavox.h) implements over the native plug-in. The
// front end sets the four event callbacks; the platform calls them on the main loop with the
// native event's argument as it came (the JSON texts are parsed by the front end).

#include <diro/platform/task.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace diro::correction {

// What the front end asks of a capture. The dictation client sends fixed options whatever it
// is given (it dictates on the device, with partial results, and cancels on an error).
struct DiroSpeechListenOptions {
  std::optional<std::string> localeId;
  bool partialResults = true;
  bool onDevice = true;
  int listenMode = 1;  // dictation
  int sampleRate = 0;  // the platform's default
  bool autoPunctuation = false;
  bool enableHapticFeedback = false;
  bool cancelOnError = true;
};

// A failure the platform reported with a code of its own (a native error reply, or a capture
// that was not accepted: "capture_not_started").
class DiroSpeechPlatformError : public std::runtime_error {
 public:
  DiroSpeechPlatformError(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

class DiroSpeechPlatform {
 public:
  virtual ~DiroSpeechPlatform() = default;

  // True when the native engine has a model loaded. Never fails.
  virtual platform::Task<bool> initialize(bool debugLogging) = 0;
  // True, or fails (DiroSpeechPlatformError "capture_not_started" when refused).
  virtual platform::Task<bool> listen(DiroSpeechListenOptions options) = 0;
  // End the capture keeping (stop) or discarding (cancel) its final result; a native failure
  // is raised as DiroSpeechPlatformError.
  virtual platform::Task<void> stop() = 0;
  virtual platform::Task<void> cancel() = 0;

  // Set by the front end; each receives the argument of its native event.
  std::function<void(const std::string& json)> onTextRecognition;
  std::function<void(const std::string& json)> onError;
  std::function<void(const std::string& word)> onStatus;
  std::function<void(double level)> onSoundLevelChange;

  // The application's implementation, installed once at start (none until then).
  static DiroSpeechPlatform* instance();
  static void setInstance(DiroSpeechPlatform* platform);
};

}  // namespace diro::correction
