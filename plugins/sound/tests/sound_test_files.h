#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace diro::sound_test {

// A fresh directory under the system temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output, bytes as written
  std::string errors;  // standard error
};

// Runs a program by absolute path with the given arguments and waits for it.
ToolRun runTool(const std::vector<std::string>& argv);

// Writes a 16-bit stereo WAV with a sine at `frequency` Hz and `amplitude` (0..1), made by sox.
void writeSineWav(const std::filesystem::path& path, double frequency, double amplitude, double seconds,
                  int rate = 44100);

// The interleaved 16-bit samples of a WAV file, decoded by sox.
std::vector<int16_t> wavSamples(const std::filesystem::path& path);

// Peak magnitude of the samples after the first `skip` values, relative to full scale.
double peakFrom(const std::vector<int16_t>& samples, std::size_t skip);

}  // namespace diro::sound_test
