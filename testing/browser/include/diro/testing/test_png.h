#pragma once

#include <cstdint>
#include <string>

namespace diro::testing {

// A valid PNG of width x height RGBA pixels, all of one colour (stored, uncompressed), so a
// test can make frame pictures of any size and tell them apart by colour.
std::string testPng(int width, int height, std::uint32_t rgba = 0x336699ff);

}  // namespace diro::testing
