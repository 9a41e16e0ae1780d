#pragma once

// A painting as PNG bytes: the freehand renderer draws the document's canvas, scaled by its
// pixel ratio, into an image of ceil(width x ratio) by ceil(height x ratio) pixels. The title
// and palette name do not enter the image.

#include <diro/paint/paint_document.h>
#include <diro/platform/task.h>

#include <cairo.h>

#include <functional>
#include <string>

namespace diro::paint {

// Rendered on a worker from a copy taken at the call, so later changes of the document do not
// reach the image. Fails with StateError "PNG encoding failed" when the encoder gives nothing,
// and with the image's own StateError when it cannot be made (too large, out of memory); the
// image is released on every path.
platform::Task<std::string> diroOstrelPaintPng(DiroPaintDocument document);

namespace detail {
// Encodes an image into the bytes; answers the encoder's status.
using PngEncoder = std::function<cairo_status_t(cairo_surface_t* image, std::string& bytes)>;
// The worker's part, with the encoder replaceable for tests (cairo's PNG writer when empty).
std::string renderPaintPng(const DiroPaintDocument& document, const PngEncoder& encoder = {});
}  // namespace detail

}  // namespace diro::paint
