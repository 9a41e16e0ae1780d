#pragma once

// Paintings drawn into images the tests read pixel by pixel.

#include <diro/paint/freehand_canvas_painter.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace diro::paint::test {

struct Image {
  std::shared_ptr<cairo_surface_t> surface;
  int width() const { return cairo_image_surface_get_width(surface.get()); }
  int height() const { return cairo_image_surface_get_height(surface.get()); }
  // 0xAARRGGBB, premultiplied as cairo keeps it (opaque pixels are the plain colour).
  std::uint32_t at(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
};

inline Image blankImage(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  return {std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy)};
}

// `strokes` drawn by the freehand painter at their own scale into width x height pixels.
inline Image painted(const std::vector<PaintStroke>& strokes, PaintColor canvas, bool glossyBrush, bool frame,
                     int width, int height) {
  Image image = blankImage(width, height);
  cairo_t* cr = cairo_create(image.surface.get());
  DiroFreehandCanvasPainter(strokes, canvas, glossyBrush, frame).paint(cr, {double(width), double(height)});
  cairo_destroy(cr);
  cairo_surface_flush(image.surface.get());
  return image;
}

// An image read back from PNG bytes.
inline Image decodedPng(const std::string& bytes) {
  struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
  } reader{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->bytes->data() + r->at, length, data);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  return {std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy)};
}

inline int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace diro::paint::test
