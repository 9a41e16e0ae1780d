#pragma once

#include <diro/testing/temporary_directory.h>
#include <diro/testing/tool_run.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace diro::sound_test {

using TempDir = diro::testing::TemporaryDirectory;
using diro::testing::runTool;
using diro::testing::ToolRun;

// Writes a 16-bit stereo WAV with a sine at `frequency` Hz and `amplitude` (0..1), made by sox.
void writeSineWav(const std::filesystem::path& path, double frequency, double amplitude, double seconds,
                  int rate = 44100);

// The interleaved 16-bit samples of a WAV file, decoded by sox.
std::vector<int16_t> wavSamples(const std::filesystem::path& path);

// Peak magnitude of the samples after the first `skip` values, relative to full scale.
double peakFrom(const std::vector<int16_t>& samples, std::size_t skip);

}  // namespace diro::sound_test
