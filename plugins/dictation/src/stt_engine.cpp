/*
 * Runs speech recognition on a worker thread that feeds microphone audio to a Vosk recogniser and
 * posts its events to the main loop. Initialize loads the model, Listen starts Run on a new
 * thread, and a stop clears listening_ so that Run winds down. Stops, initialise tickets and new
 * runs each advance counter_, which lets a late call notice that its ticket is outdated.
 * lifecycleMutex_ covers loading, starting and joining and can be held for long; stateMutex_
 * guards short state changes and is taken second where both are held.
 */
#include "stt_engine.h"

#include "fragment_chunks.h"
#include "pulse_microphone.h"
#include "speech_payloads.h"

namespace dictavox {
namespace {

constexpr char kMissingModelPath[] = "A Vosk model path must be supplied via the 'modelPath' option";
constexpr char kModelLoadFailed[] = "Failed to load Vosk model";
constexpr char kWorkerStartFailed[] = "Unable to start microphone worker";
constexpr char kRecognizerFailed[] = "Failed to create Vosk recognizer";
constexpr char kMicrophoneOpenFailed[] = "Unable to open microphone";
constexpr char kMicrophoneReadFailed[] = "Microphone read failed";

}  // namespace

SttEngine::SttEngine(std::shared_ptr<diro::engine::MethodChannel> channel, VoskLoader loadVosk,
                     ThreadStarter startThread, PulseLoader loadPulse)
    : gate_(std::make_shared<SpeechEventGate>()),
      channel_(std::move(channel)),
      loadVosk_(loadVosk),
      startThread_(startThread),
      loadPulse_(loadPulse) {}

std::thread SttEngine::StartRecognitionThread(SttEngine* engine) { return std::thread(&SttEngine::Run, engine); }

SttEngine::~SttEngine() {
  // Joins the worker first, because its recogniser still uses the model that is freed next.
  FinishStop(false, kNoTicket);
  if (model_) vosk_->model_free(model_);
  ReleaseSpeechChannel(std::move(channel_));
}

void SttEngine::JoinFinishedThread() {
  if (thread_.joinable()) thread_.join();
}

// The caller must hold stateMutex_. Dropping the final result also advances the gate, which
// discards queued events and those the ending run still posts, closing statuses included, since
// they carry the older eventGeneration_.
void SttEngine::StopLocked(bool dropFinal) {
  stopRequested_ = true;
  if (dropFinal) {
    deliverFinal_ = false;
    ++gate_->generation;
  }
  ++counter_;
  listening_ = false;
  // listening_ is cleared before the wake-up, so the woken loop finds it false. Run resets this
  // pointer under the same mutex before it destroys the microphone.
  if (runningMicrophone_) runningMicrophone_->wakeUp();
}

uint64_t SttEngine::TakeInitializeTicket() {
  std::lock_guard state(stateMutex_);
  if (disposed_ || stopRequested_ || listening_) return kNoTicket;
  // Events queued by earlier work lose their validity here, before the model load begins.
  ++gate_->generation;
  return ++counter_;
}

void SttEngine::RequestStop(bool cancel) {
  std::lock_guard state(stateMutex_);
  StopLocked(cancel);
}

void SttEngine::Dispose() {
  // The gate closes before the lock is requested, so queued events are refused even while this
  // call waits.
  gate_->open = false;
  disposed_ = true;
  std::lock_guard state(stateMutex_);
  StopLocked(true);
}

bool SttEngine::Initialize(const std::string& modelPath, bool debugLogging, uint64_t ticket) {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (listening_) return false;
  // Without a ticket the call adopts the current count, so a stop during the load is still
  // noticed.
  if (ticket == kNoTicket) ticket = counter_;
  const auto refused = [&] { return stopRequested_ || disposed_ || ticket != counter_; };
  if (refused()) return false;
  JoinFinishedThread();
  {
    // The old run has been joined by now; changing eventGeneration_ earlier would let its last
    // events pass as current. The refusal test is repeated because the join can take time.
    std::lock_guard state(stateMutex_);
    if (refused()) return false;
    eventGeneration_ = gate_->generation.load();
  }
  if (!vosk_) vosk_ = loadVosk_();
  if (vosk_) vosk_->set_log_level(debugLogging ? 0 : -1);
  if (modelPath.empty()) {
    EmitError(kMissingModelPath, true);
    return false;
  }
  if (model_ && modelPath == modelPath_) {
    std::lock_guard state(stateMutex_);
    return !refused();
  }
  // Loading runs without stateMutex_, so a stop or disposal can get through meanwhile.
  VoskModel* loaded = vosk_ ? vosk_->model_new(modelPath.c_str()) : nullptr;
  if (!loaded) {
    EmitError(kModelLoadFailed, true);
    return false;
  }
  VoskModel* previous = nullptr;
  {
    std::lock_guard state(stateMutex_);
    // A stop or newer ticket during the load has changed counter_, and the fresh model is then
    // freed while the earlier one stays in place.
    if (disposed_ || ticket != counter_) {
      vosk_->model_free(loaded);
      return false;
    }
    previous = model_;
    model_ = loaded;
    modelPath_ = modelPath;
  }
  // No run can be using the old model: the worker was joined above, and Listen cannot start
  // another while lifecycleMutex_ is held.
  if (previous) vosk_->model_free(previous);
  return true;
}

bool SttEngine::Listen(bool partialResults, uint64_t ticket) {
  std::lock_guard lifecycle(lifecycleMutex_);
  const auto refused = [&] {
    return disposed_ || stopRequested_ || !model_ || listening_ || (ticket != kNoTicket && ticket != counter_);
  };
  if (refused()) return false;
  JoinFinishedThread();
  {
    std::lock_guard state(stateMutex_);
    if (refused()) return false;
    // The run takes its number from the same counter as the tickets, so FinishStop can tell by
    // comparison whether a stop came before or after it.
    runNumber_ = ++counter_;
    eventGeneration_ = ++gate_->generation;
    partialResults_ = partialResults;
    deliverFinal_ = true;
    // Set before the thread starts, because Run skips the microphone when it finds the flag false.
    listening_ = true;
  }
  try {
    thread_ = startThread_(this);
  } catch (...) {
    // Whatever kept the thread from starting (no thread resource, no memory for its state),
    // no run exists: the engine must not stay marked as listening.
    listening_ = false;
    EmitError(kWorkerStartFailed, false);
    return false;
  }
  return true;
}

void SttEngine::FinishStop(bool deliverFinal, uint64_t ticket) {
  if (ticket == kNoTicket) {
    std::lock_guard state(stateMutex_);
    StopLocked(!deliverFinal);
    ticket = counter_;
  }
  {
    std::lock_guard lifecycle(lifecycleMutex_);
    // With runNumber_ 8, ticket 6 belongs to an earlier stop and leaves the thread alone, while
    // ticket 9 joins it. stateMutex_ must not be held here: Run locks it on its way out, and the
    // join would never return.
    if (thread_.joinable() && ticket >= runNumber_) thread_.join();
  }
  std::lock_guard state(stateMutex_);
  // A newer stop has moved counter_ on, and then new work stays refused until that stop finishes
  // too.
  if (ticket == counter_) stopRequested_ = false;
}

void SttEngine::Run() {
  VoskRecognizer* recognizer = vosk_->recognizer_new(model_, static_cast<float>(PulseMicrophone::kSampleRate));
  if (!recognizer) {
    EmitError(kRecognizerFailed, true);
    listening_ = false;
    EmitStatus(kStatusNotListening);
    EmitStatus(kStatusDoneNoResult);
    return;
  }

  std::string transcript;
  std::string lastSent;
  bool sentText = false;
  bool openFailed = false;
  bool failed = false;
  std::unique_ptr<PulseMicrophone> microphone;
  bool capturing = false;
  if (listening_) {
    vosk_->recognizer_set_words(recognizer, 1);
    microphone = std::make_unique<PulseMicrophone>(loadPulse_());
    {
      // Published before open(), so that a stop can interrupt the wait for the connection. A stop
      // that came earlier has already cleared listening_, and open() then gives up without
      // polling.
      std::lock_guard state(stateMutex_);
      runningMicrophone_ = microphone.get();
    }
    const PulseMicrophone::OpenResult opened = microphone->open(listening_);
    if (opened == PulseMicrophone::OpenResult::failed) {
      openFailed = true;
      EmitError(kMicrophoneOpenFailed, true);
    } else if (opened == PulseMicrophone::OpenResult::ready && listening_) {
      capturing = true;
      EmitStatus(kStatusListening);
    }
  }

  while (capturing && !failed && listening_) {
    if (!microphone->ready()) {
      failed = true;
      break;
    }
    const std::size_t readable = microphone->readableSize();
    if (readable == static_cast<std::size_t>(-1)) {
      failed = true;
      break;
    }
    // Nothing is buffered, so one pass of the loop waits for more audio or for a wake-up.
    if (readable == 0) {
      if (microphone->iterate(listening_) < 0) failed = true;
      continue;
    }
    const void* data = nullptr;
    std::size_t size = 0;
    if (microphone->peek(&data, &size) < 0) {
      failed = true;
      break;
    }
    // An empty peek leaves no fragment to drop. A hole has a size but null data, so it goes on to
    // be processed and dropped.
    if (size == 0) continue;

    ForEachChunk(data, size, listening_, [&](const char* bytes, std::size_t chunk) {
      EmitSoundLevel(SoundLevel(bytes, chunk));
      const bool utteranceEnded =
          vosk_->recognizer_accept_waveform(recognizer, bytes, static_cast<int>(chunk)) != 0;
      // A finished utterance moves into the transcript, and partial results then cover the next
      // one. With "hello there" finished and a partial "how", the candidate is "hello there how";
      // repeats of the last text sent are skipped.
      if (utteranceEnded) AppendText(transcript, ExtractRawString(vosk_->recognizer_result(recognizer), "text"));
      if (partialResults_) {
        std::string candidate = transcript;
        if (!utteranceEnded) {
          AppendText(candidate, ExtractRawString(vosk_->recognizer_partial_result(recognizer), "partial"));
        }
        if (!candidate.empty() && candidate != lastSent && listening_) {
          lastSent = candidate;
          EmitText(BuildResultJson(candidate, false));
          sentText = true;
        }
      }
    });
    // The drop follows the chunks, because data points into the fragment until then.
    if (microphone->drop() < 0) failed = true;
  }

  // Errors that appear once a stop has cleared listening_ are part of winding down and are not
  // reported.
  if (failed && listening_ && !openFailed && !disposed_) EmitError(kMicrophoneReadFailed, true);
  // Fetches the words of an utterance that was still open when capture ended; a cancel has cleared
  // deliverFinal_ and skips this.
  if (deliverFinal_ && !disposed_) {
    AppendText(transcript, ExtractRawString(vosk_->recognizer_final_result(recognizer), "text"));
  }
  {
    // Unpublished under the lock before the microphone is destroyed, so that StopLocked cannot
    // wake a freed object.
    std::lock_guard state(stateMutex_);
    runningMicrophone_ = nullptr;
  }
  microphone.reset();
  vosk_->recognizer_free(recognizer);
  if (deliverFinal_ && !disposed_ && !transcript.empty()) {
    EmitText(BuildResultJson(transcript, true));
    sentText = true;
  }
  // Cleared before the statuses go out, so a Listen made in response is not refused as already
  // listening; it joins this thread first.
  listening_ = false;
  EmitStatus(kStatusNotListening);
  EmitStatus(deliverFinal_ && sentText ? kStatusDone : kStatusDoneNoResult);
}

void SttEngine::Emit(const char* name, diro::engine::EncodableValue value) {
  PostInvoke(channel_, name, std::move(value), gate_, eventGeneration_.load());
}

void SttEngine::EmitStatus(const char* word) { Emit(kNotifyStatus, std::string(word)); }

void SttEngine::EmitSoundLevel(double level) { Emit(kSoundLevelChange, level); }

void SttEngine::EmitText(const std::string& json) { Emit(kTextRecognition, json); }

void SttEngine::EmitError(const std::string& message, bool permanent) {
  Emit(kNotifyError, BuildErrorJson(message, permanent));
}

}  // namespace dictavox
