#pragma once

// Small WAV files for the voice recorder's tests: 16-bit PCM with a chosen shape, extra
// chunks before or after the samples, and the samples read back.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound::testing {

inline std::string le32(std::uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
          static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

inline std::string le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// One chunk with its pad byte.
inline std::string chunk(const std::string& id, const std::string& payload) {
  std::string bytes = id + le32(static_cast<std::uint32_t>(payload.size())) + payload;
  if (payload.size() % 2) bytes.push_back('\0');
  return bytes;
}

inline std::string pcm(const std::vector<std::int16_t>& samples) {
  std::string bytes;
  for (std::int16_t sample : samples) bytes += le16(static_cast<std::uint16_t>(sample));
  return bytes;
}

struct WavShape {
  std::uint16_t channels = 1;
  std::uint32_t rate = 48000;
  // Chunks before the format, between the format and the data, and after the data.
  std::string leading;
  std::string before;
  std::string after;
  // A format chunk this much shorter than 16 bytes.
  std::size_t formatCut = 0;
};

inline std::string formatChunk(const WavShape& shape) {
  std::string format = le16(1) + le16(shape.channels) + le32(shape.rate) +
                       le32(shape.rate * shape.channels * 2) + le16(static_cast<std::uint16_t>(shape.channels * 2)) +
                       le16(16);
  return chunk("fmt ", format.substr(0, 16 - shape.formatCut));
}

inline std::string wavFile(const std::vector<std::int16_t>& samples, const WavShape& shape = {}) {
  const std::string body = "WAVE" + shape.leading + formatChunk(shape) + shape.before + chunk("data", pcm(samples)) + shape.after;
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The samples of the data chunk of a WAV file's bytes (none when there is no data chunk).
inline std::vector<std::int16_t> wavSamples(const std::string& bytes) {
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + 4);
    const std::size_t size = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::size_t>(p[3]) << 24);
    if (bytes.compare(at, 4, "data") == 0) {
      std::vector<std::int16_t> samples;
      const std::size_t end = std::min(bytes.size(), at + 8 + size);
      for (std::size_t i = at + 8; i + 1 < end; i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8)));
      }
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace diro::sound::testing
