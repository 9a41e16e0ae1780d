#pragma once

// Types and constants only: the functions are called through PulseApi, so the plug-in does not
// link the sound-server client library (and the libraries it pulls in) at program start.
#include <pulse/pulseaudio.h>

#include <optional>

namespace dictavox {

// The PulseAudio client functions that recording uses, resolved from the client library when
// the microphone is first opened. Each member has the type of the header's declaration.
struct PulseApi {
  decltype(&::pa_mainloop_new) mainloop_new;
  decltype(&::pa_mainloop_free) mainloop_free;
  decltype(&::pa_mainloop_get_api) mainloop_get_api;
  decltype(&::pa_mainloop_prepare) mainloop_prepare;
  decltype(&::pa_mainloop_poll) mainloop_poll;
  decltype(&::pa_mainloop_dispatch) mainloop_dispatch;
  decltype(&::pa_mainloop_wakeup) mainloop_wakeup;
  decltype(&::pa_context_new) context_new;
  decltype(&::pa_context_connect) context_connect;
  decltype(&::pa_context_get_state) context_get_state;
  decltype(&::pa_context_disconnect) context_disconnect;
  decltype(&::pa_context_unref) context_unref;
  decltype(&::pa_stream_new) stream_new;
  decltype(&::pa_stream_connect_record) stream_connect_record;
  decltype(&::pa_stream_get_state) stream_get_state;
  decltype(&::pa_stream_readable_size) stream_readable_size;
  decltype(&::pa_stream_peek) stream_peek;
  decltype(&::pa_stream_drop) stream_drop;
  decltype(&::pa_stream_disconnect) stream_disconnect;
  decltype(&::pa_stream_unref) stream_unref;
};

// The client library's file name, looked up on the library search path.
inline constexpr const char* kPulseLibraryName = "libpulse.so.0";

// Opens `libraryName` and resolves every function; nothing when the library or one of its
// functions is missing (logged as a warning). A library that opened stays loaded for the life
// of the process.
std::optional<PulseApi> OpenPulseApi(const char* libraryName);

using PulseLoader = const PulseApi* (*)();

// OpenPulseApi(kPulseLibraryName) once per process, on whichever thread asks first; null when
// the library cannot be used.
const PulseApi* LoadPulseApi();

}  // namespace dictavox
