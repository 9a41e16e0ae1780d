#include "vosk_api.h"

#include <dlfcn.h>
#include <glib.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace dictavox {
namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& target) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  if (!target) g_warning("dictavox: %s has no function %s", kVoskLibraryName, name);
  return target != nullptr;
}

// The directory of the object that holds this code (the plug-in library), or empty.
std::filesystem::path ownDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadVoskApi), &info) == 0 || !info.dli_fname) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

// The library search path first; then the plug-in's own directory, where the bundle keeps
// libvosk.so. The second look is needed where dlopen does not see the plug-in's run path
// (a sanitizer's dlopen interceptor makes the runtime the caller).
void* openLibrary() {
  void* library = dlopen(kVoskLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library) return library;
  const std::string searchError = dlerror();
  const std::filesystem::path beside = ownDirectory() / kVoskLibraryName;
  if (!ownDirectory().empty() && std::filesystem::exists(beside)) {
    library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library) return library;
    g_warning("dictavox: the Vosk library could not be loaded: %s", dlerror());
    return nullptr;
  }
  g_warning("dictavox: the Vosk library could not be loaded: %s", searchError.c_str());
  return nullptr;
}

const VoskApi* loadOnce() {
  void* library = openLibrary();
  if (!library) return nullptr;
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
