#pragma once

// A speech front end over the dictation client and a scripted plug-in, with a ready model in a
// temporary cache and a manual clock.

#include <diro/correction/speech_front_end.h>
#include <diro/correction/speech_recognizer.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/temporary_directory.h>

#include "scripted_dictation.h"
#include "speech_archives.h"

#include <fstream>

namespace diro::correction::testing {

inline Dictavox::Dependencies readyModelIn(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / kModelName / "am");
  std::ofstream(root / kModelName / "am/final.mdl") << "model";
  Dictavox::Dependencies dependencies;
  dependencies.cache.root = root;
  return dependencies;
}

// The JSON texts the plug-in sends.
inline std::string resultJson(const std::string& words, bool final) {
  return R"({"alternates":[{"recognizedWords":")" + words + R"(","confidence":1.0}],"resultType":)" +
         (final ? "2" : "0") + "}";
}
inline std::string errorJson(const std::string& message, bool permanent) {
  return R"({"errorMsg":")" + message + R"(","permanent":)" + (permanent ? "true" : "false") + "}";
}

struct SpeechFixture {
  // Lets everything posted so far run.
  void settle() { platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20)); }
  void emit(const std::string& method, engine::EncodableValue value) {
    dictation.emit(method, std::move(value));
    settle();
  }
  std::size_t count(const std::string& method) const {
    const auto methods = dictation.methods();
    return static_cast<std::size_t>(std::count(methods.begin(), methods.end(), method));
  }

  diro::testing::TemporaryDirectory home{"speech-home"};
  platform::ManualClock clock;
  ScriptedDictation dictation{readyModelIn(home / "dictavox")};
  std::shared_ptr<DiroSpeechFrontEnd> frontEnd =
      std::make_shared<DiroSpeechFrontEnd>(DiroSpeechFrontEnd::Dependencies{&dictation.client, &clock});
};

}  // namespace diro::correction::testing
