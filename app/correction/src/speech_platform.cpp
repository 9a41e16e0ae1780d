#include <diro/correction/speech_platform.h>

namespace diro::correction {
namespace {

DiroSpeechPlatform*& installed() {
  static DiroSpeechPlatform* platform = nullptr;
  return platform;
}

}  // namespace

DiroSpeechPlatform* DiroSpeechPlatform::instance() { return installed(); }

void DiroSpeechPlatform::setInstance(DiroSpeechPlatform* platform) { installed() = platform; }

}  // namespace diro::correction
