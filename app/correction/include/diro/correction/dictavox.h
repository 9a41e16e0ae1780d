#pragma once

// Dictavox: the application's client of the dictation plug-in and the speech platform behind
// the speech front end. It makes sure an offline model is present (speech_model_cache.h),
// initialises the native engine with it, strictly one native initialisation at a time and
// dropping any that a later initialise, stop or cancel superseded, starts, stops and cancels
// captures, and hands the native events to the front end. It is the only code that talks to
// the channel "dictavox".

#include <diro/correction/speech_model_cache.h>
#include <diro/correction/speech_platform.h>
#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::correction {

namespace detail {
template <class T>
class SpeechSharedFuture;
}

// What one initialisation asks for.
struct DiroSpeechModelRequest {
  static constexpr const char* kModelName = "vosk-model-small-en-us-0.15";

  std::optional<std::string> modelPath;  // a model to load unchanged; never given here
  bool downloadAllowed = true;
  std::string modelName = kModelName;
  std::string archiveUrl;
  engine::EncodableMap options;

  // The only request used: the cached default model, with "debugLogging".
  static DiroSpeechModelRequest fromOptions(bool debugLogging, std::string archiveUrl);
  bool sameAs(const DiroSpeechModelRequest* other) const;
};

class Dictavox : public DiroSpeechPlatform {
 public:
  static constexpr const char* kChannel = "dictavox";

  struct Dependencies {
    DiroSpeechModelCache::Setup cache;
    // The model archive's address (the build setting DIRO_SPEECH_MODEL_ARCHIVE_URL).
    std::string archiveUrl = defaultArchiveUrl();
  };

  // Creates the client on the application's side of `messenger` and installs it as the speech
  // platform. The application's entry calls it once.
  static Dictavox& registerWith(engine::MessengerEndpoint messenger);
  static Dictavox& registerWith(engine::MessengerEndpoint messenger, Dependencies dependencies);

  Dictavox(engine::MessengerEndpoint messenger, Dependencies dependencies);
  ~Dictavox() override;

  platform::Task<bool> initialize(bool debugLogging) override;
  platform::Task<bool> listen(DiroSpeechListenOptions options) override;
  platform::Task<void> stop() override;
  platform::Task<void> cancel() override;

  static std::string defaultArchiveUrl();

 private:
  platform::Task<bool> initializeFor(DiroSpeechModelRequest request, std::int64_t generation);
  platform::Task<engine::MethodResponse> call(std::string method, engine::EncodableValue arguments);
  platform::Task<void> endCapture(std::string method);
  void handleEvent(const engine::MethodCall& call);

  engine::MethodChannel channel_;
  Dependencies dependencies_;
  std::unique_ptr<detail::SpeechSharedFuture<bool>> pendingInitialization_;
  std::optional<DiroSpeechModelRequest> pendingRequest_;
  std::shared_ptr<int> pendingToken_;  // identifies the pending initialisation
  std::int64_t generation_ = 0;
  std::int64_t startedGeneration_ = 0;
};

}  // namespace diro::correction
