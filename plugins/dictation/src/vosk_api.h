#pragma once

namespace dictavox {

// Opaque objects of the Vosk C API.
struct VoskModel;
struct VoskRecognizer;

// The few Vosk functions that dictation uses, resolved from libvosk.so at run time (there is
// no Vosk header or package to build against).
struct VoskApi {
  void (*set_log_level)(int level);
  VoskModel* (*model_new)(const char* path);
  void (*model_free)(VoskModel* model);
  VoskRecognizer* (*recognizer_new)(VoskModel* model, float sample_rate);
  void (*recognizer_free)(VoskRecognizer* recognizer);
  void (*recognizer_set_words)(VoskRecognizer* recognizer, int words);
  int (*recognizer_accept_waveform)(VoskRecognizer* recognizer, const char* data, int length);
  const char* (*recognizer_result)(VoskRecognizer* recognizer);
  const char* (*recognizer_partial_result)(VoskRecognizer* recognizer);
  const char* (*recognizer_final_result)(VoskRecognizer* recognizer);
};

// The library's file name, looked up on the library search path (and beside this plug-in).
inline constexpr const char* kVoskLibraryName = "libvosk.so";

using VoskLoader = const VoskApi* (*)();

// Loads the library once per process; null when it or one of its functions is missing (logged
// once as a warning). The library stays loaded for the life of the process.
const VoskApi* LoadVoskApi();

}  // namespace dictavox
