/*
 * Records from PulseAudio by driving a private main loop by hand. open() connects a context and
 * then a record stream, and each connection advances inside iterate(), which waitUntilReady
 * repeats until the state settles or listening is cleared. After that the caller alternates
 * between reading fragments and further iterate() passes.
 */
#include "pulse_microphone.h"

namespace dictavox {

PulseMicrophone::PulseMicrophone(const PulseApi* pulse)
    : pulse_(pulse), loop_(pulse ? pulse->mainloop_new() : nullptr) {}

// Handles go in reverse order of creation, since the stream belongs to the context and the context
// uses the loop. A handle that is not null implies that pulse_ is not null either.
PulseMicrophone::~PulseMicrophone() {
  if (stream_) {
    pulse_->stream_disconnect(stream_);
    pulse_->stream_unref(stream_);
  }
  if (context_) {
    pulse_->context_disconnect(context_);
    pulse_->context_unref(context_);
  }
  if (loop_) pulse_->mainloop_free(loop_);
}

int PulseMicrophone::iterate(const std::atomic<bool>& listening) {
  int result = pulse_->mainloop_prepare(loop_, -1);
  // The flag is read again after prepare, because prepare discards a wake-up that arrived before
  // it; without this check such a stop would leave the poll blocked.
  if (result < 0 || !listening.load()) return result;
  result = pulse_->mainloop_poll(loop_);
  if (result < 0) return result;
  return pulse_->mainloop_dispatch(loop_);
}

void PulseMicrophone::wakeUp() {
  if (loop_) pulse_->mainloop_wakeup(loop_);
}

// `state` answers 1 when ready, 0 while still connecting and -1 when failed or terminated.
template <typename StateOf>
PulseMicrophone::OpenResult PulseMicrophone::waitUntilReady(const std::atomic<bool>& listening, StateOf state) {
  // The state is read before each pass, so a connection that is already ready never waits for
  // another event. A cleared flag ends as interrupted, which callers can tell from a failure.
  while (listening.load()) {
    const int now = state();
    if (now > 0) return OpenResult::ready;
    if (now < 0 || iterate(listening) < 0) return OpenResult::failed;
  }
  return OpenResult::interrupted;
}

// Failure returns leave the handles made so far in their members, and the destructor releases
// them.
PulseMicrophone::OpenResult PulseMicrophone::open(const std::atomic<bool>& listening) {
  if (!loop_) return OpenResult::failed;
  context_ = pulse_->context_new(pulse_->mainloop_get_api(loop_), "speech_to_text");
  if (!context_) return OpenResult::failed;
  if (pulse_->context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return OpenResult::failed;
  OpenResult result = waitUntilReady(listening, [this] {
    const pa_context_state_t s = pulse_->context_get_state(context_);
    // PA_CONTEXT_IS_GOOD also holds for the ready state, so ready has to be tested first.
    return s == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(s) ? 0 : -1;
  });
  if (result != OpenResult::ready) return result;

  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kSampleRate, 1};
  stream_ = pulse_->stream_new(context_, "recognition", &sampleFormat, nullptr);
  if (!stream_) return OpenResult::failed;
  pa_buffer_attr attributes;
  attributes.maxlength = kMaxBufferedBytes;
  // The value -1 leaves a setting to the server; tlength, prebuf and minreq matter for playback
  // only.
  attributes.tlength = static_cast<uint32_t>(-1);
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = static_cast<uint32_t>(-1);
  // Asks for fragments of 100 ms: 16000 samples/s * 2 bytes * 0.1 s = 3200 bytes.
  attributes.fragsize = kChunkBytes;
  if (pulse_->stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
    return OpenResult::failed;
  }
  return waitUntilReady(listening, [this] {
    const pa_stream_state_t s = pulse_->stream_get_state(stream_);
    return s == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(s) ? 0 : -1;
  });
}

bool PulseMicrophone::ready() const {
  return context_ && stream_ && pulse_->context_get_state(context_) == PA_CONTEXT_READY &&
         pulse_->stream_get_state(stream_) == PA_STREAM_READY;
}

std::size_t PulseMicrophone::readableSize() const { return pulse_->stream_readable_size(stream_); }

int PulseMicrophone::peek(const void** data, std::size_t* bytes) { return pulse_->stream_peek(stream_, data, bytes); }

int PulseMicrophone::drop() { return pulse_->stream_drop(stream_); }

}  // namespace dictavox
