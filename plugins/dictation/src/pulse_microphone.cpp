#include "pulse_microphone.h"

namespace dictavox {

PulseMicrophone::PulseMicrophone() : loop_(pa_mainloop_new()) {}

PulseMicrophone::~PulseMicrophone() {
  if (stream_) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_mainloop_free(loop_);
}

int PulseMicrophone::iterate(const std::atomic<bool>& listening) {
  int result = pa_mainloop_prepare(loop_, -1);
  if (result < 0 || !listening.load()) return result;
  result = pa_mainloop_poll(loop_);
  if (result < 0) return result;
  return pa_mainloop_dispatch(loop_);
}

// `state` answers 1 when ready, 0 while still connecting and -1 when failed or terminated.
template <typename StateOf>
PulseMicrophone::OpenResult PulseMicrophone::waitUntilReady(const std::atomic<bool>& listening, StateOf state) {
  while (listening.load()) {
    const int now = state();
    if (now > 0) return OpenResult::ready;
    if (now < 0 || iterate(listening) < 0) return OpenResult::failed;
  }
  return OpenResult::interrupted;
}

PulseMicrophone::OpenResult PulseMicrophone::open(const std::atomic<bool>& listening) {
  if (!loop_) return OpenResult::failed;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "speech_to_text");
  if (!context_) return OpenResult::failed;
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return OpenResult::failed;
  OpenResult result = waitUntilReady(listening, [this] {
    const pa_context_state_t s = pa_context_get_state(context_);
    return s == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(s) ? 0 : -1;
  });
  if (result != OpenResult::ready) return result;

  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kSampleRate, 1};
  stream_ = pa_stream_new(context_, "recognition", &sampleFormat, nullptr);
  if (!stream_) return OpenResult::failed;
  pa_buffer_attr attributes;
  attributes.maxlength = kMaxBufferedBytes;
  attributes.tlength = static_cast<uint32_t>(-1);
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = static_cast<uint32_t>(-1);
  attributes.fragsize = kChunkBytes;
  if (pa_stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
    return OpenResult::failed;
  }
  return waitUntilReady(listening, [this] {
    const pa_stream_state_t s = pa_stream_get_state(stream_);
    return s == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(s) ? 0 : -1;
  });
}

bool PulseMicrophone::ready() const {
  return context_ && stream_ && pa_context_get_state(context_) == PA_CONTEXT_READY &&
         pa_stream_get_state(stream_) == PA_STREAM_READY;
}

}  // namespace dictavox
