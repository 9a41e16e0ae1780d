#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace diro::model {

// A decoded texture image, rows packed tightly.
struct TextureImage {
  int width = 0;
  int height = 0;
  int channels = 0;  // 3 (RGB) or 4 (RGBA)
  std::vector<uint8_t> pixels;
};

// Decodes an embedded PNG with the platform image loader. Nothing when its header is not a
// PNG header with sides of 1 .. 4096, when it does not decode, when the decoded size differs
// from the header's, or when it has other than 3 or 4 channels.
std::optional<TextureImage> decode_png_texture(const std::vector<uint8_t>& png);

}  // namespace diro::model
