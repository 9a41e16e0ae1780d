/*
 * Paints a document onto an in-memory cairo surface and returns it as PNG bytes. The public task
 * moves the document to a worker, which sizes the surface in device pixels, paints in logical
 * units and then encodes. Failures of sizing, surface creation and encoding are thrown as
 * StateError.
 */
#include <diro/paint/paint_png.h>

#include <diro/paint/freehand_canvas_painter.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>

#include <cairo.h>

#include <cmath>
#include <memory>

namespace diro::paint {
namespace detail {
namespace {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Cairo hands over the PNG in pieces, so this adds to the bytes rather than replacing them.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

int devicePixels(double logical, double ratio) {
  // Rounded up so that a partial pixel keeps its place: 100.5 at ratio 1.5 is 150.75, made 151.
  // The negated test below also catches NaN.
  const double pixels = std::ceil(logical * ratio);
  if (!(pixels >= 1) || pixels > 32767) {
    throw StateError("A painting of " + std::to_string(pixels) + " pixels on a side cannot be made into an image.");
  }
  return static_cast<int>(pixels);
}

}  // namespace

std::string renderPaintPng(const DiroPaintDocument& document, const PngEncoder& encoder) {
  const int width = devicePixels(document.canvasSize.width, document.pixelRatio);
  const int height = devicePixels(document.canvasSize.height, document.pixelRatio);
  std::unique_ptr<cairo_surface_t, SurfaceRelease> image(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Cairo reports a failed creation through the surface's status, not through a null pointer.
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    throw StateError(std::string("The painting's image could not be made: ") +
                     cairo_status_to_string(cairo_surface_status(image.get())));
  }
  {
    // The context is released at the end of this block, before the surface is flushed and read.
    std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(image.get()));
    cairo_scale(cr.get(), document.pixelRatio, document.pixelRatio);
    DiroFreehandCanvasPainter(document.strokes, document.canvasColor, document.glossyBrush, document.canvasFrame)
        .paint(cr.get(), document.canvasSize);
  }
  cairo_surface_flush(image.get());
  std::string bytes;
  const cairo_status_t written =
      encoder ? encoder(image.get(), bytes) : cairo_surface_write_to_png_stream(image.get(), &append, &bytes);
  // An encoder that reports success but gives no bytes still counts as failed.
  if (written != CAIRO_STATUS_SUCCESS || bytes.empty()) throw StateError("PNG encoding failed");
  return bytes;
}

}  // namespace detail

platform::Task<std::string> diroOstrelPaintPng(DiroPaintDocument document) {
  platform::Task<std::string> rendering =
      platform::runOnWorker([document = std::move(document)] { return detail::renderPaintPng(document); });
  std::string bytes = co_await std::move(rendering);
  co_return bytes;
}

}  // namespace diro::paint
