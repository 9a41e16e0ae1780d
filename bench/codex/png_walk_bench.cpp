// The texture check's chunk walk over a 16-megapixel texture (4096 x 4096, its image data in
// 64 KiB chunks, 16 MiB in all), and the yardstick: zlib's crc32 over the same bytes in one
// call. The walk computes one CRC per chunk through its table, so the ratio shows what the
// walk costs beyond the checksum arithmetic itself.

#include <diro/codex/codex_png.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

void putBig(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// One chunk, its checksum from zlib (benchmarks are built without the test kit).
std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  putBig(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  putBig(out, static_cast<std::uint32_t>(
                  ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

const std::string& texture() {
  static const std::string png = [] {
    std::string header;
    putBig(header, 4096);
    putBig(header, 4096);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, not interlaced
    std::string made = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    std::string data(64 * 1024, '\0');
    unsigned seed = 11;
    for (int piece = 0; piece < 256; ++piece) {
      for (char& byte : data) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
      made += chunk("IDAT", data);
    }
    return made + chunk("IEND", "");
  }();
  return png;
}

void BM_CodexPngChunkWalk(benchmark::State& state) {
  const diro::platform::ByteView bytes = diro::platform::asBytes(texture());
  for (auto _ : state) diro::codex::validateCodexPngChunks(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CodexPngChunkWalk)->Unit(benchmark::kMillisecond);

void BM_YardstickZlibCrc32(benchmark::State& state) {
  const std::string& bytes = texture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_YardstickZlibCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
