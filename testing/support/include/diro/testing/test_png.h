#pragma once

#include <cstdint>
#include <string>

namespace diro::testing {

// A valid PNG of width x height RGBA pixels, all of one colour (stored, uncompressed), so a
// test can make frame pictures of any size and tell them apart by colour.
std::string testPng(int width, int height, std::uint32_t rgba = 0x336699ff);

// The pieces of a PNG, for files a test shapes chunk by chunk (odd orders, bad fields):
// the 8-byte signature, a header chunk's 13 data bytes and one chunk (length, type, data and
// its CRC-32, computed here).
std::string pngSignature();
std::string pngHeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth = 8,
                          std::uint8_t colourType = 6, std::uint8_t compression = 0,
                          std::uint8_t filter = 0, std::uint8_t interlace = 0);
std::string pngChunk(const std::string& type, const std::string& data);

// Signature, header chunk, one image-data chunk of a few bytes and the end chunk: a file whose
// structure is sound and that claims width x height without holding their pixels (its data is
// not a picture).
std::string pngOfSize(std::uint32_t width, std::uint32_t height);

}  // namespace diro::testing
