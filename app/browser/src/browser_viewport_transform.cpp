/*
 * Fits a frame into a screen area without distortion, centred, and maps points of the area back to
 * frame pixels. Geometry that cannot be drawn gives a default transform.
 */
#include <diro/browser/browser_frame_identity.h>

#include <algorithm>
#include <cmath>

namespace diro::browser {

OstrelBrowserViewportTransform OstrelBrowserViewportTransform::fromGeometry(int frameWidth,
                                                                           int frameHeight,
                                                                           double areaWidth,
                                                                           double areaHeight) {
  const OstrelBrowserViewportTransform zero;
  if (!std::isfinite(areaWidth) || !std::isfinite(areaHeight) || areaWidth <= 0 ||
      areaHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) {
    return zero;
  }
  // The smaller ratio keeps the whole frame inside. A 400 by 700 frame in an 800 by 700 area gets
  // min(2, 1) = 1 and is drawn 400 wide with left at 200.
  const double scale = std::min(areaWidth / frameWidth, areaHeight / frameHeight);
  if (!std::isfinite(scale) || scale <= 0) return zero;
  const double drawnWidth = frameWidth * scale;
  const double drawnHeight = frameHeight * scale;
  if (!std::isfinite(drawnWidth) || !std::isfinite(drawnHeight)) return zero;
  OstrelBrowserViewportTransform transform;
  transform.areaWidth = areaWidth;
  transform.areaHeight = areaHeight;
  transform.scale = scale;
  transform.frameWidth = frameWidth;
  transform.frameHeight = frameHeight;
  transform.drawRect.left = (areaWidth - drawnWidth) / 2;
  transform.drawRect.top = (areaHeight - drawnHeight) / 2;
  transform.drawRect.right = transform.drawRect.left + drawnWidth;
  transform.drawRect.bottom = transform.drawRect.top + drawnHeight;
  return transform;
}

std::optional<std::pair<int, int>> OstrelBrowserViewportTransform::mapPoint(double x,
                                                                            double y) const {
  // Written as !(scale > 0) so that NaN is refused as well.
  if (!(scale > 0) || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  const double px = (x - drawRect.left) / scale;
  const double py = (y - drawRect.top) / scale;
  // Right and bottom edges are exclusive: in that example x = 250 gives column 50, while x = 600
  // gives 400, one past the last column.
  if (px < 0 || py < 0 || px >= frameWidth || py >= frameHeight) return std::nullopt;
  return std::make_pair(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
}

}  // namespace diro::browser
