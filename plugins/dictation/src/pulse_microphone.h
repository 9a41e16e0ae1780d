#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>

namespace dictavox {

// The default PulseAudio source recorded as 16 kHz mono signed 16-bit little-endian, on a
// main loop of its own that the recognition thread iterates. Every wait gives up as soon as
// `listening` is cleared; another thread interrupts a blocking poll with pa_mainloop_wakeup.
class PulseMicrophone {
 public:
  static constexpr uint32_t kSampleRate = 16000;
  static constexpr uint32_t kChunkBytes = 3200;        // 100 ms of audio
  static constexpr uint32_t kMaxBufferedBytes = 25600;  // 800 ms

  enum class OpenResult { ready, failed, interrupted };

  PulseMicrophone();  // creates the main loop (null when that failed)
  ~PulseMicrophone();
  PulseMicrophone(const PulseMicrophone&) = delete;
  PulseMicrophone& operator=(const PulseMicrophone&) = delete;

  pa_mainloop* mainLoop() const { return loop_; }
  pa_stream* stream() const { return stream_; }

  // Connects to the default server and starts the record stream "recognition".
  OpenResult open(const std::atomic<bool>& listening);
  // Context and stream both ready.
  bool ready() const;
  // One pass of the main loop: prepare without a time-out, then poll and dispatch unless
  // listening was cleared meanwhile. Negative on failure.
  int iterate(const std::atomic<bool>& listening);

 private:
  template <typename StateOf>
  OpenResult waitUntilReady(const std::atomic<bool>& listening, StateOf state);

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace dictavox
