/*
 * Walks the RIFF chunks in file order, keeps the byte rate from the format chunk and answers at
 * the first data chunk. A file whose data chunk comes before its format chunk therefore gives
 * none, as does a short read.
 */
#include "wav_duration.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace diro::sound::detail {
namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// int. Bytes 44 AC 00 00 give 44100.
std::uint32_t littleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Chunks before the data chunk are few and small in the files the system plays.
constexpr int kChunkLimit = 64;

}  // namespace

std::optional<std::chrono::milliseconds> wavDuration(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return std::nullopt;
  if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) return std::nullopt;
  std::uint32_t byteRate = 0;
  for (int chunk = 0; chunk < kChunkLimit; ++chunk) {
    std::array<unsigned char, 8> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
    const std::uint32_t size = littleEndian32(header.data() + 4);
    if (std::memcmp(header.data(), "fmt ", 4) == 0) {
      std::array<unsigned char, 16> format{};
      if (size < format.size() || !in.read(reinterpret_cast<char*>(format.data()), format.size())) return std::nullopt;
      byteRate = littleEndian32(format.data() + 8);
      // The size check above keeps this unsigned subtraction from wrapping. An 18-byte chunk skips
      // 2 more bytes, a 17-byte one 1 plus its pad byte.
      in.seekg(size - format.size() + (size & 1), std::ios::cur);
    } else if (std::memcmp(header.data(), "data", 4) == 0) {
      if (byteRate == 0) return std::nullopt;
      // Sizes above 4294967 times 1000 outgrow 32 bits. 88200 bytes at 176400 a second give 500
      // ms.
      return std::chrono::milliseconds(static_cast<std::int64_t>(size) * 1000 / byteRate);
    } else {
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
    }
    if (!in) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace diro::sound::detail
