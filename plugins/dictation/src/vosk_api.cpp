#include "vosk_api.h"

#include <dlfcn.h>
#include <glib.h>

#include <mutex>

namespace dictavox {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& target) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  if (!target) g_warning("dictavox: %s has no function %s", kVoskLibraryName, name);
  return target != nullptr;
}

const VoskApi* loadOnce() {
  void* library = dlopen(kVoskLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    g_warning("dictavox: the Vosk library could not be loaded: %s", dlerror());
    return nullptr;
  }
  static VoskApi api;
  const bool complete = resolve(library, "vosk_set_log_level", api.set_log_level) &&
                        resolve(library, "vosk_model_new", api.model_new) &&
                        resolve(library, "vosk_model_free", api.model_free) &&
                        resolve(library, "vosk_recognizer_new", api.recognizer_new) &&
                        resolve(library, "vosk_recognizer_free", api.recognizer_free) &&
                        resolve(library, "vosk_recognizer_set_words", api.recognizer_set_words) &&
                        resolve(library, "vosk_recognizer_accept_waveform", api.recognizer_accept_waveform) &&
                        resolve(library, "vosk_recognizer_result", api.recognizer_result) &&
                        resolve(library, "vosk_recognizer_partial_result", api.recognizer_partial_result) &&
                        resolve(library, "vosk_recognizer_final_result", api.recognizer_final_result);
  if (!complete) {
    dlclose(library);
    return nullptr;
  }
  return &api;
}

}  // namespace

const VoskApi* LoadVoskApi() {
  static std::once_flag once;
  static const VoskApi* api = nullptr;
  std::call_once(once, [] { api = loadOnce(); });
  return api;
}

}  // namespace dictavox
