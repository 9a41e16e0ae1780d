/*
 * Loads the PulseAudio client library at run time and fills a table of function pointers from it.
 * LoadPulseApi runs OpenPulseApi once and keeps the outcome; OpenPulseApi passes each name through
 * resolve, which stores the address in the matching member. The table is handed out complete or
 * not at all, so a caller checks the table pointer once and not the single members.
 */
#include "pulse_api.h"

#include <dlfcn.h>
#include <glib.h>

#include <mutex>

namespace dictavox {
namespace {

template <typename Function>
bool resolve(void* library, const char* libraryName, const char* name, Function& target) {
  // The target's type is deduced from the PulseApi member, so the cast gives the address the
  // signature that the header declares.
  target = reinterpret_cast<Function>(dlsym(library, name));
  if (!target) g_warning("dictavox: %s has no function %s", libraryName, name);
  return target != nullptr;
}

}  // namespace

std::optional<PulseApi> OpenPulseApi(const char* libraryName) {
  void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    g_warning("dictavox: the sound-server client library could not be loaded: %s", dlerror());
    return std::nullopt;
  }
  PulseApi api{};
  const auto found = [&](const char* name, auto& target) { return resolve(library, libraryName, name, target); };
  // Each member under its library name, so that the two cannot drift apart.
#define DICTAVOX_PULSE_FUNCTION(member) found("pa_" #member, api.member)
  // The macro turns mainloop_new into the name "pa_mainloop_new" and the member api.mainloop_new.
  // The && chain ends at the first missing function, so one warning is logged and the later
  // members stay null.
  const bool complete = DICTAVOX_PULSE_FUNCTION(mainloop_new) &&
                        DICTAVOX_PULSE_FUNCTION(mainloop_free) &&
                        DICTAVOX_PULSE_FUNCTION(mainloop_get_api) &&
                        DICTAVOX_PULSE_FUNCTION(mainloop_prepare) &&
                        DICTAVOX_PULSE_FUNCTION(mainloop_poll) &&
                        DICTAVOX_PULSE_FUNCTION(mainloop_dispatch) &&
                        DICTAVOX_PULSE_FUNCTION(mainloop_wakeup) &&
                        DICTAVOX_PULSE_FUNCTION(context_new) &&
                        DICTAVOX_PULSE_FUNCTION(context_connect) &&
                        DICTAVOX_PULSE_FUNCTION(context_get_state) &&
                        DICTAVOX_PULSE_FUNCTION(context_disconnect) &&
                        DICTAVOX_PULSE_FUNCTION(context_unref) &&
                        DICTAVOX_PULSE_FUNCTION(stream_new) &&
                        DICTAVOX_PULSE_FUNCTION(stream_connect_record) &&
                        DICTAVOX_PULSE_FUNCTION(stream_get_state) &&
                        DICTAVOX_PULSE_FUNCTION(stream_readable_size) &&
                        DICTAVOX_PULSE_FUNCTION(stream_peek) &&
                        DICTAVOX_PULSE_FUNCTION(stream_drop) &&
                        DICTAVOX_PULSE_FUNCTION(stream_disconnect) &&
                        DICTAVOX_PULSE_FUNCTION(stream_unref);
#undef DICTAVOX_PULSE_FUNCTION
  // The library is closed on this path alone: the pointers in a returned table lead into it and
  // would dangle after dlclose.
  if (!complete) {
    dlclose(library);
    return std::nullopt;
  }
  return api;
}

const PulseApi* LoadPulseApi() {
  static std::once_flag once;
  static std::optional<PulseApi> api;
  // A failed load is remembered as well, so later calls answer null without trying again.
  std::call_once(once, [] { api = OpenPulseApi(kPulseLibraryName); });
  return api ? &*api : nullptr;
}

}  // namespace dictavox
