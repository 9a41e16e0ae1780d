#pragma once

// The aim arithmetic of the Zezozor game: pure functions that the screen uses to turn a mouse
// position or a finger circling the AIM dial into turns of the Zezozor's mouth. Angles are
// radians from +x towards +y (clockwise on screen).

#include <optional>

namespace diro::games {

inline constexpr double kZezozorTau = 6.283185307179586;

// The value when it is finite, else 0.
double zezozorFiniteOr(double value);
// `angle` in [0, 2π).
double zezozorNormalizedAngle(double angle);
// `value` read as 0 when not finite, then clamped to 0..max.
double zezozorBoundedSeconds(double value, double max);

// The shortest signed turn from `from` to `to`, in (−π, π]; 0 when either is not finite.
double signedAngleDelta(double from, double to);
// The trackpad's smoothing: clamp(0.35·previous + 0.65·raw, −0.32, 0.32).
double smoothedAimDelta(double previous, double raw);
// The direction from the origin (the Zezozor on screen) to the pointer; nothing when an input
// is not finite or the pointer is closer than 4 pixels to the origin.
std::optional<double> zezozorCursorTargetAngle(double pointerX, double pointerY, double originX,
                                               double originY);
// The turn that brings `currentAim` towards `targetAngle` in `dt` seconds with a time constant
// of 25 ms, so the aim follows the pointer at the same pace at any frame rate; 0 for an input
// that is not finite or dt ≤ 0.
double zezozorSmoothedAimDelta(double currentAim, double dt, double targetAngle);

}  // namespace diro::games
