#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "diro_engine/method_channel.h"
#include "pulse_api.h"
#include "speech_event_delivery.h"
#include "vosk_api.h"

namespace dictavox {

class PulseMicrophone;

inline constexpr char kChannelName[] = "dictavox";
inline constexpr char kNotifyStatus[] = "notifyStatus";
inline constexpr char kSoundLevelChange[] = "soundLevelChange";
inline constexpr char kTextRecognition[] = "textRecognition";
inline constexpr char kNotifyError[] = "notifyError";
inline constexpr char kStatusListening[] = "listening";
inline constexpr char kStatusNotListening[] = "notListening";
inline constexpr char kStatusDone[] = "done";
inline constexpr char kStatusDoneNoResult[] = "doneNoResult";

// The offline dictation engine: loads a Vosk model, records the default PulseAudio source on
// a recognition thread of its own and reports status, level, text and errors as events on
// the channel.
//
// Operations carry tickets: every accepted initialise, stop, cancel, disposal and listening
// start advances the operation counter, and an operation whose ticket is no longer the
// counter has been overtaken. Lock order: lifecycle, then state. The lifecycle lock is held
// across model loading and thread joins; the state lock only for short flag and counter
// updates. Initialize, Listen and FinishStop run on worker threads, never on the main loop.
class SttEngine {
 public:
  static constexpr uint64_t kNoTicket = ~uint64_t{0};

  // Starts the recognition thread on the engine's Run; throws std::system_error when no
  // thread can be started.
  using ThreadStarter = std::thread (*)(SttEngine* engine);
  static std::thread StartRecognitionThread(SttEngine* engine);

  // `loadVosk` is called on the first Initialize (on a worker thread); when it gives null, the
  // library is missing and loading a model fails. `loadPulse` is called by each listening run
  // on the recognition thread; when it gives null, the microphone cannot be opened.
  SttEngine(std::shared_ptr<diro::engine::MethodChannel> channel, VoskLoader loadVosk,
            ThreadStarter startThread = StartRecognitionThread, PulseLoader loadPulse = LoadPulseApi);
  ~SttEngine();
  SttEngine(const SttEngine&) = delete;
  SttEngine& operator=(const SttEngine&) = delete;

  bool Initialize(const std::string& modelPath, bool debugLogging, uint64_t ticket);
  bool Listen(bool partialResults, uint64_t ticket);
  void FinishStop(bool deliverFinal, uint64_t ticket);

  // The quick halves that the channel handler runs on the main loop.
  // For "initialize": advances gate and counter and returns the new ticket, or kNoTicket
  // while listening, stopping or disposed.
  uint64_t TakeInitializeTicket();
  // The counter as it stands (the ticket of "listen", and of "stop" and "cancel" after
  // RequestStop).
  uint64_t CurrentTicket() const { return counter_.load(); }
  const std::string& LocaleId() const { return localeId_; }
  // Ends the listening run promptly; a cancel also drops the run's final result and every
  // event still queued.
  void RequestStop(bool cancel);
  // Closes the gate for good and ends any run; nothing is sent from now on.
  void Dispose();

 private:
  void Run();
  // Sets the stop flags and wakes the capture thread; the caller holds the state lock.
  void StopLocked(bool dropFinal);
  void JoinFinishedThread();
  void Emit(const char* name, diro::engine::EncodableValue value);
  void EmitStatus(const char* word);
  void EmitSoundLevel(double level);
  void EmitText(const std::string& json);
  void EmitError(const std::string& message, bool permanent);

  std::shared_ptr<SpeechEventGate> gate_;
  std::atomic<uint64_t> eventGeneration_{0};
  uint64_t runNumber_ = 0;
  std::mutex lifecycleMutex_;
  std::mutex stateMutex_;
  PulseMicrophone* runningMicrophone_ = nullptr;  // the run's, while it may block in a poll
  std::atomic<bool> disposed_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<uint64_t> counter_{0};
  std::string modelPath_;
  std::shared_ptr<diro::engine::MethodChannel> channel_;
  VoskLoader loadVosk_;
  ThreadStarter startThread_;
  PulseLoader loadPulse_;
  const VoskApi* vosk_ = nullptr;  // set under the lifecycle lock before the first model
  VoskModel* model_ = nullptr;
  const std::string localeId_ = "en_US";
  std::atomic<bool> listening_{false};
  std::atomic<bool> deliverFinal_{true};
  bool partialResults_ = true;
  std::thread thread_;
};

}  // namespace dictavox
