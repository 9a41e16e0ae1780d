#pragma once

// The bytes of a WAV file of `milliseconds` of a quiet 440 Hz tone (8 kHz, mono, 16-bit PCM),
// for tests that play audio through the real media tools.

#include <string>

namespace diro::testing {

std::string toneWav(int milliseconds);

}  // namespace diro::testing
