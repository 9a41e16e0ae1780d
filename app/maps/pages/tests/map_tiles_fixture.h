/*
 * Makes map tiles in memory for the tests and the settings that point a loader at their loopback
 * server. tilePng() draws a tile in one colour, paddedPng() brings such a tile to an exact byte
 * size for testing size limits, and testTileSettings() uses the same kTileHost that the tests give
 * their servers.
 */
#pragma once

// A loopback tile server for map tests: 256 x 256 PNGs drawn with cairo, one colour a tile.

#include <diro/maps/pages/map_tile_loader.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/temporary_directory.h>

#include <cairomm/surface.h>
#include <cairomm/context.h>

#include <cstdint>
#include <string>

namespace diro::maps::test {

constexpr const char* kTileHost = "tiles.example.test";

inline std::string tilePng(double red, double green, double blue) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 256, 256);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(red, green, blue);
  cr->paint();
  std::string bytes;
  // Cairo may hand over the image in several pieces, so each piece is appended.
  surface->write_to_png_stream([&bytes](const unsigned char* data, unsigned int length) {
    bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  });
  return bytes;
}

// `png` grown to exactly `size` bytes by a private ancillary chunk before its end, which
// decoders skip.
inline std::string paddedPng(const std::string& png, std::size_t size) {
  const auto crc32 = [](const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
      crc ^= byte;
      // The subtraction gives a mask of ones when the low bit is set and zero when it is not,
      // which applies the polynomial without a branch.
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  const auto bigEndian = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
  };
  // A PNG chunk costs 12 bytes besides its data: 4 each for length, type and checksum. An 800-byte
  // tile grown to 1048576 needs 1047764 bytes of data. The size must be at least png.size() + 12,
  // or this unsigned subtraction wraps round.
  const std::size_t length = size - png.size() - 12;
  const std::string typeAndData = "prVt" + std::string(length, 'x');
  // The last 12 bytes of the tile are its empty end chunk, which must stay last, so the new chunk
  // goes in front of it. The checksum covers type and data but not the length.
  return png.substr(0, png.size() - 12) + bigEndian(static_cast<std::uint32_t>(length)) + typeAndData +
         bigEndian(crc32(typeAndData)) + png.substr(png.size() - 12);
}

inline DiroMapTileSettings testTileSettings() {
  return DiroMapTileSettings{std::string("https://") + kTileHost, "https://maker.example.test/contact",
                             "\u00a9 Test tile makers", "https://tiles.example.test/copyright"};
}

}  // namespace diro::maps::test
