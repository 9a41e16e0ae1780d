// The camera's stream cut into frames: one second of the preview (10 JPEG pictures of a
// 480 x 640 frame's usual size, about 36 KB each, their entropy data byte-stuffed as an encoder
// writes it) arriving in uneven chunks as pipe reads deliver them (from a few hundred bytes to
// 64 KiB), through DiroJpegFrameDecoder::add, against the yardstick: copying the same chunks
// into a buffer, the least any reader of the stream does.

#include <diro/devices/diro_jpeg_frame_decoder.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFramesPerSecond = 10;
constexpr std::size_t kFrameBytes = 36 * 1024;

// A picture: start marker, a header-like run, entropy data where every 0xFF is followed by a
// stuffed 0x00 (so no end marker inside), end marker.
std::string picture(std::mt19937& random) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  bytes.append(600, '\x11');
  std::uniform_int_distribution<int> byte(0, 255);
  while (bytes.size() < kFrameBytes) {
    const char value = static_cast<char>(byte(random));
    bytes.push_back(value);
    if (value == '\xFF') bytes.push_back('\x00');
  }
  bytes.append("\xFF\xD9");
  return bytes;
}

struct Stream {
  std::string bytes;
  std::vector<std::string_view> chunks;

  Stream() {
    std::mt19937 random(7);
    for (int i = 0; i < kFramesPerSecond; ++i) bytes += picture(random);
    const std::size_t sizes[] = {65536, 4096, 731, 20480, 65536, 12000, 333, 50000};
    for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
      const std::size_t size = std::min(sizes[i % std::size(sizes)], bytes.size() - at);
      chunks.emplace_back(bytes.data() + at, size);
      at += size;
    }
  }
};

const Stream& stream() {
  static const Stream s;
  return s;
}

void BM_SplitterOneSecondOfPreview(benchmark::State& state) {
  diro::devices::DiroJpegFrameDecoder decoder;
  std::size_t frames = 0;
  for (auto _ : state) {
    for (std::string_view chunk : stream().chunks) frames += decoder.add(chunk).size();
    benchmark::DoNotOptimize(frames);
  }
  if (frames != static_cast<std::size_t>(kFramesPerSecond) * state.iterations()) state.SkipWithError("frames lost");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream().bytes.size()));
}
BENCHMARK(BM_SplitterOneSecondOfPreview);

void BM_CopyingTheSameBytes(benchmark::State& state) {
  std::vector<std::uint8_t> buffer;
  buffer.reserve(stream().bytes.size());
  for (auto _ : state) {
    buffer.clear();
    for (std::string_view chunk : stream().chunks) {
      buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream().bytes.size()));
}
BENCHMARK(BM_CopyingTheSameBytes);

}  // namespace
