#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "pulse_api.h"

namespace dictavox {

// The default PulseAudio source recorded as 16 kHz mono signed 16-bit little-endian, on a
// main loop of its own that the recognition thread iterates. Every wait gives up as soon as
// `listening` is cleared; another thread interrupts a blocking poll with wakeUp().
class PulseMicrophone {
 public:
  static constexpr uint32_t kSampleRate = 16000;
  static constexpr uint32_t kChunkBytes = 3200;        // 100 ms of audio
  static constexpr uint32_t kMaxBufferedBytes = 25600;  // 800 ms

  enum class OpenResult { ready, failed, interrupted };

  // Creates the main loop through `pulse`; with a null `pulse` (the client library is
  // missing), or when the loop cannot be made, the microphone only fails to open.
  explicit PulseMicrophone(const PulseApi* pulse);
  ~PulseMicrophone();
  PulseMicrophone(const PulseMicrophone&) = delete;
  PulseMicrophone& operator=(const PulseMicrophone&) = delete;

  // Connects to the default server and starts the record stream "recognition".
  OpenResult open(const std::atomic<bool>& listening);
  // Context and stream both ready.
  bool ready() const;
  // One pass of the main loop: prepare without a time-out, then poll and dispatch unless
  // listening was cleared meanwhile. Negative on failure.
  int iterate(const std::atomic<bool>& listening);
  // Ends a blocking poll of iterate(); safe from any thread while the microphone exists.
  void wakeUp();

  // The record stream, once open() answered ready: the bytes ready to read ((size_t)-1 on
  // failure), the next fragment (negative on failure) and dropping that fragment.
  std::size_t readableSize() const;
  int peek(const void** data, std::size_t* bytes);
  int drop();

 private:
  template <typename StateOf>
  OpenResult waitUntilReady(const std::atomic<bool>& listening, StateOf state);

  const PulseApi* pulse_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace dictavox
