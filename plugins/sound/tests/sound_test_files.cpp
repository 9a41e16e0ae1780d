/*
 * Creates and decodes WAV files by running sox, and measures peaks in the result. A sox failure
 * becomes an exception carrying its error text, so a test stops there instead of measuring bad
 * data.
 */
#include "sound_test_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace diro::sound_test {
void writeSineWav(const std::filesystem::path& path, double frequency, double amplitude, double seconds, int rate) {
  const ToolRun run = runTool({"/usr/bin/sox", "-n", "-r", std::to_string(rate), "-c", "2", "-b", "16",
                               path.string(), "synth", std::to_string(seconds), "sine", std::to_string(frequency),
                               "vol", std::to_string(amplitude)});
  if (run.exitCode != 0) throw std::runtime_error("sox failed: " + run.errors);
}

std::vector<int16_t> wavSamples(const std::filesystem::path& path) {
  const ToolRun run = runTool({"/usr/bin/sox", path.string(), "-t", "raw", "-e", "signed-integer", "-b", "16",
                               "-L", "-"});
  if (run.exitCode != 0) throw std::runtime_error("sox failed: " + run.errors);
  std::vector<int16_t> samples(run.output.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Without the unsigned cast a byte such as 0xFF could extend to -1 and overwrite the high
    // byte.
    const auto lo = static_cast<unsigned char>(run.output[2 * i]);
    const auto hi = static_cast<unsigned char>(run.output[2 * i + 1]);
    // Low byte first, as requested with -L: 0x00 and 0xC0 give 0xC000, which is -16384.
    samples[i] = static_cast<int16_t>(lo | hi << 8);
  }
  return samples;
}

double peakFrom(const std::vector<int16_t>& samples, std::size_t skip) {
  // Stays 0 when skip reaches past the end.
  double peak = 0.0;
  for (std::size_t i = skip; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i] / 32768.0));
  return peak;
}

}  // namespace diro::sound_test
