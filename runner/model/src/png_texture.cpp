/*
 * Decodes an embedded PNG into tightly packed 8-bit rows by way of a GdkPixbufLoader. The size in
 * the PNG header is checked before the loader sees a byte, and the decoded picture must then match
 * it. A failed step gives an empty optional, and the loader is released on every path.
 */
#include "png_texture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <memory>

namespace diro::model {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kMaxSide = 4096;

// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow a
// signed int.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct LoaderDeleter {
  void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

}  // namespace

std::optional<TextureImage> decode_png_texture(const std::vector<uint8_t>& png) {
  // 24 bytes reach to the end of the height: signature 8, chunk length 4, "IHDR" 4, width 4,
  // height 4.
  if (png.size() < 24 || std::memcmp(png.data(), kPngSignature, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  const uint32_t width = be32(png.data() + 16), height = be32(png.data() + 20);
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return std::nullopt;

  std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return std::nullopt;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr);
  // Closing is needed even after a failed write, and a failed close means a broken file.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!written || !closed) return std::nullopt;
  // The loader owns this pixbuf, so it must live until the rows are copied.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    return std::nullopt;
  }
  TextureImage image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  image.channels = gdk_pixbuf_get_n_channels(pixbuf);
  if (image.width != static_cast<int>(width) || image.height != static_cast<int>(height) ||
      (image.channels != 3 && image.channels != 4)) {
    return std::nullopt;
  }
  // Five RGB pixels pack into 15 bytes, while the decoder's stride may be 16.
  const std::size_t row = std::size_t(image.width) * image.channels;
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.pixels.resize(row * image.height);
  // The decoder pads its rows (and not always the last one), so rows are copied one by one.
  for (int y = 0; y < image.height; ++y) std::memcpy(image.pixels.data() + row * y, pixels + stride * y, row);
  return image;
}

}  // namespace diro::model
