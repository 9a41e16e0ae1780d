#pragma once

// Colours as 32-bit ARGB values (0xAARRGGBB), the form in which the themes and palettes are
// written, and the few operations the themes and painters use on them.

#include <cstdint>
#include <string>

namespace diro::ui {

using Argb = std::uint32_t;

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;

constexpr int alphaOf(Argb colour) { return static_cast<int>((colour >> 24) & 0xFF); }
constexpr int redOf(Argb colour) { return static_cast<int>((colour >> 16) & 0xFF); }
constexpr int greenOf(Argb colour) { return static_cast<int>((colour >> 8) & 0xFF); }
constexpr int blueOf(Argb colour) { return static_cast<int>(colour & 0xFF); }

// `colour` with its alpha replaced by `opacity` (0..1), rounded to the nearest step.
Argb withOpacity(Argb colour, double opacity);
// The straight interpolation from `from` (t = 0) to `to` (t = 1), alpha included, each channel
// rounded to the nearest step.
Argb mix(Argb from, Argb to, double t);
// WCAG 2 relative luminance: linearised sRGB components weighted 0.2126, 0.7152, 0.0722.
double relativeLuminance(Argb colour);
// WCAG 2 contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white); the
// order does not matter. Alpha is ignored.
double contrastRatio(Argb a, Argb b);
// "rgba(r,g,b,a)" for GTK CSS.
std::string cssColor(Argb colour);

}  // namespace diro::ui
