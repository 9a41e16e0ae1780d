/*
 * Synthesises a 440 Hz sine tone in memory as a mono 16-bit PCM WAV file.
 */
#include <diro/testing/tone_wav.h>

#include <cmath>
#include <cstdint>

namespace diro::testing {

std::string toneWav(int milliseconds) {
  const std::uint32_t rate = 8000;
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
  std::string wav;
  auto put = [&wav](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  wav += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 250 ms is 2000 samples, so 4000 data bytes and
  // 4036 here.
  put(36 + samples * 2, 4);
  wav += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  wav += "data";
  put(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double sample = 2000 * std::sin(2 * M_PI * 440 * i / rate);
    // Goes through int16_t because converting a negative double straight to unsigned is undefined.
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)), 2);
  }
  return wav;
}

}  // namespace diro::testing
