/*
 * Works out the sizes of the controls and the arena from the page size, and finds and scales the
 * frames of the sprite sheet. Sizes that are not finite and positive give empty results.
 */
#include <diro/games/zezozor/zezozor_geometry.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace diro::games {
namespace {

// Edges as left, top, right and bottom on the nominal sheet. The last two boxes overlap between x
// 1538 and 1547.
constexpr std::array<ZezozorRect, 4> kNominalFrames{{
    {10, 84, 490, 624},
    {522, 104, 1022, 624},
    {1032, 102, 1547, 632},
    {1538, 108, 2079, 648},
}};

}  // namespace

bool zezozorUsableSize(ZezozorSize size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

ZezozorResponsiveGeometry zezozorResponsiveGeometry(ZezozorSize size) {
  const double w = size.width;
  const double h = size.height;
  if (!zezozorUsableSize(size) || w < 164 || h < 240) return {};
  const bool compact = h < 480;
  ZezozorResponsiveGeometry geometry;
  geometry.buttonSize = !compact && w >= 350 ? 82 : 56;
  geometry.gap = w >= 360 ? 8 : 4;
  // The trackpad takes the width left by two buttons and two gaps. At the smallest width, 164,
  // that is 164 − 112 − 8 = 44, exactly the floor; at 360 by 640 it is 180, cut to 154.
  geometry.trackpadSize =
      std::max(44.0, std::min(compact ? 72.0 : 154.0, w - 2 * geometry.buttonSize - 2 * geometry.gap));
  geometry.arenaSize = std::max(1.0, std::min(w - 16, h - (compact ? 172 : 226)));
  return geometry;
}

ZezozorRect zezozorFrameSourceRect(ZezozorSize imageSize, int frame) {
  if (!zezozorUsableSize(imageSize)) return {};
  const ZezozorRect& nominal = kNominalFrames[static_cast<std::size_t>(std::clamp(frame, 0, 3))];
  const double sx = imageSize.width / kZezozorNominalSheet.width;
  const double sy = imageSize.height / kZezozorNominalSheet.height;
  return {nominal.left * sx, nominal.top * sy, nominal.right * sx, nominal.bottom * sy};
}

ZezozorSize zezozorFrameRenderSize(ZezozorSize frameSize, double height) {
  if (!zezozorUsableSize(frameSize) || !std::isfinite(height) || height <= 0) return {};
  // Keeps the proportions: the first frame, 480 by 540, drawn 90 high is 80 wide.
  return {height * frameSize.width / frameSize.height, height};
}

}  // namespace diro::games
