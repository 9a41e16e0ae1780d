/*
 * Builds PNG files as byte strings without an image or compression library: a full single-colour
 * picture, or a tiny file whose header merely claims a size. Both join the signature with IHDR,
 * IDAT and IEND chunks. Numbers go through putBig, since PNG fields and the zlib trailer are
 * stored most significant byte first.
 */
#include <diro/testing/test_png.h>

#include <algorithm>
#include <array>

namespace diro::testing {
namespace {

std::uint32_t crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xffffffffu;
  for (unsigned char byte : bytes) c = table[(c ^ byte) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void putBig(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

}  // namespace

std::string pngSignature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string pngHeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
                          std::uint8_t colourType, std::uint8_t compression, std::uint8_t filter,
                          std::uint8_t interlace) {
  std::string header;
  putBig(header, width);
  putBig(header, height);
  for (std::uint8_t field : {bitDepth, colourType, compression, filter, interlace}) {
    header += static_cast<char>(field);
  }
  return header;
}

// The CRC covers type and data but not the length, which counts data alone. An empty IEND chunk is
// thus 12 bytes: four of length, four of type, four of CRC.
std::string pngChunk(const std::string& type, const std::string& data) {
  std::string out;
  putBig(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  putBig(out, crc32(body));
  return out;
}

// The IDAT bytes are the same for any size, so even a huge claimed picture takes 61 bytes.
std::string pngOfSize(std::uint32_t width, std::uint32_t height) {
  return pngSignature() + pngChunk("IHDR", pngHeaderData(width, height)) +
         pngChunk("IDAT", std::string("\x78\x01\x03\x00", 4)) + pngChunk("IEND", "");
}

std::string testPng(int width, int height, std::uint32_t rgba) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) putBig(raw, rgba);
  }
  // zlib stream of stored blocks.
  std::string zlib("\x78\x01", 2);
  std::size_t at = 0;
  // A stored block's length has 16 bits, hence the 65535 limit: 200x100 gives 100 rows of 801
  // bytes, 80100 in all, split into 65535 and 14565. Testing at the end still writes one final
  // block when raw is empty.
  do {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + length == raw.size();
    zlib += static_cast<char>(last ? 1 : 0);
    zlib += static_cast<char>(length & 0xff);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xff);
    zlib += static_cast<char>((~length >> 8) & 0xff);
    zlib.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  // Adler-32 runs over the uncompressed bytes, without the block headers.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBig(zlib, (b << 16) | a);

  return pngSignature() +
         pngChunk("IHDR", pngHeaderData(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) +
         pngChunk("IDAT", zlib) + pngChunk("IEND", "");
}

}  // namespace diro::testing
