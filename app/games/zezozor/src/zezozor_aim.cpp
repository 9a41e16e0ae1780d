/*
 * Turns raw angles, times and pointer positions into bounded values for the engine and the
 * controls, mostly by reading what is not finite as 0 or as no answer.
 */
#include <diro/games/zezozor/zezozor_aim.h>

#include <algorithm>
#include <cmath>

namespace diro::games {

double zezozorFiniteOr(double value) { return std::isfinite(value) ? value : 0.0; }

// The result lies in [0, 2π): −π/2 becomes 3π/2. NaN and infinity come out as NaN, so callers
// filter them first.
double zezozorNormalizedAngle(double angle) {
  double result = std::fmod(angle, kZezozorTau);
  if (result < 0) result += kZezozorTau;
  // fmod of a tiny negative value can round up to exactly 2π.
  return result >= kZezozorTau ? 0.0 : result;
}

// Infinity reads as 0, not as max.
double zezozorBoundedSeconds(double value, double max) {
  return std::clamp(zezozorFiniteOr(value), 0.0, max);
}

// The shorter way round, within ±π: from 0.1 to 6.2 gives about −0.18, not 6.1.
double signedAngleDelta(double from, double to) {
  if (!std::isfinite(from) || !std::isfinite(to)) return 0;
  double delta = zezozorNormalizedAngle(to) - zezozorNormalizedAngle(from);
  if (delta > M_PI) delta -= kZezozorTau;
  if (delta < -M_PI) delta += kZezozorTau;
  return delta;
}

double smoothedAimDelta(double previous, double raw) {
  return std::clamp(0.35 * zezozorFiniteOr(previous) + 0.65 * zezozorFiniteOr(raw), -0.32, 0.32);
}

std::optional<double> zezozorCursorTargetAngle(double pointerX, double pointerY, double originX,
                                               double originY) {
  const double dx = pointerX - originX;
  const double dy = pointerY - originY;
  // dx and dy are checked too, since subtracting huge finite values can overflow.
  for (double value : {pointerX, pointerY, originX, originY, dx, dy}) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  // Within 4 units of the origin the direction is too jumpy to use.
  if (dx * dx + dy * dy < 16) return std::nullopt;
  return std::atan2(dy, dx);
}

double zezozorSmoothedAimDelta(double currentAim, double dt, double targetAngle) {
  if (!std::isfinite(currentAim) || !std::isfinite(dt) || !std::isfinite(targetAngle) || dt <= 0) {
    return 0;
  }
  // Closes about 63% of the gap in 0.025 s, however that time is split into frames.
  return signedAngleDelta(currentAim, targetAngle) * (1 - std::exp(-dt / 0.025));
}

}  // namespace diro::games
