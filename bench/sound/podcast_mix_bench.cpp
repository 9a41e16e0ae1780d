// The podcast mix at the end of a long capture: ten 60 ms effects mixed into a ten-minute
// recording (57.6 MB of 48 kHz mono samples, streamed through a work file and renamed over it),
// against the yardstick of copying the same file in 64 KiB chunks.

#include <diro/platform/task.h>
#include <diro/sound/podcast_mix.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string le32(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>(v >> 24)};
}

void writeWav(const fs::path& path, std::size_t samples, double frequency) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(48000) + le32(96000) + std::string("\x02\x00\x10\x00", 4);
  out << "RIFF" << le32(static_cast<std::uint32_t>(36 + samples * 2)) << "WAVE" << "fmt " << le32(16) << fmt << "data"
      << le32(static_cast<std::uint32_t>(samples * 2));
  std::string block;
  block.reserve(65536);
  for (std::size_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * frequency * i / 48000.0));
    block.push_back(static_cast<char>(value & 0xFF));
    block.push_back(static_cast<char>((value >> 8) & 0xFF));
    if (block.size() >= 65536) {
      out << block;
      block.clear();
    }
  }
  out << block;
}

// What the mix must at least do: read the recording once and write a durable copy beside it,
// renamed over the target.
void copyInChunks(const fs::path& from, const fs::path& to) {
  const fs::path work = to.string() + ".copy";
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  std::vector<char> chunk(65536);
  ssize_t n = 0;
  while ((n = ::read(in, chunk.data(), chunk.size())) > 0) {
    if (::write(out, chunk.data(), static_cast<std::size_t>(n)) != n) break;
  }
  ::fsync(out);
  ::close(out);
  ::close(in);
  fs::rename(work, to);
}

struct Files {
  Files() {
    dir = fs::temp_directory_path() / ("diro-podcast-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    original = dir / "original.wav";
    writeWav(original, 48000 * 600, 220);
    for (int i = 0; i < 10; ++i) {
      const fs::path effect = dir / ("effect-" + std::to_string(i) + ".wav");
      writeWav(effect, 2880, 440 + 110 * i);
      effects.push_back({effect.string(), 0.8, std::chrono::microseconds(std::chrono::seconds(55 * i + 5))});
    }
  }
  ~Files() { fs::remove_all(dir); }
  fs::path dir, original;
  std::vector<diro::sound::DiroPodcastSoundEffect> effects;
};

Files& files() {
  static Files shared;
  return shared;
}

void BM_MixTenEffectsIntoTenMinutes(benchmark::State& state) {
  const fs::path target = files().dir / "take.wav";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(files().original, target, fs::copy_options::overwrite_existing);
    // The setup's own writes are not the mix's to flush.
    ::sync();
    state.ResumeTiming();
    diro::platform::runUntilComplete(diro::sound::mixDiroPodcastSoundEffects(target.string(), files().effects),
                                     60s);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(files().original)));
}
BENCHMARK(BM_MixTenEffectsIntoTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YardstickCopyTenMinutes(benchmark::State& state) {
  const fs::path target = files().dir / "copy.wav";
  for (auto _ : state) {
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
    copyInChunks(files().original, target);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(files().original)));
}
BENCHMARK(BM_YardstickCopyTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
