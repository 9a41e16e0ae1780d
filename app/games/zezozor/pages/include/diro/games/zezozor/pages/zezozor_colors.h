/*
 * Holds the screen's colours as compile-time constants, each a literal with alpha in the top byte,
 * then red, green and blue. None is computed from another, so a hue that recurs, such as the cyan
 * 21E6FF, has to be changed in each constant that repeats it. Many Snow and Ice entries are
 * counterparts of a plain one and are best adjusted as a pair.
 */
#pragma once

// The Zezozor screen's own palette: a near-black bank vault lit in cyan and gold, turning icy in
// snow mode. The game keeps its look in every presentation, so these colours are its theme.

#include <diro/ui/color.h>

namespace diro::games::zezozor_colors {

using ui::Argb;

// The screen.
inline constexpr Argb kBackground = 0xFF03060C;
// Alpha E6 is 230 of 255, about 90 percent, so a little of what lies behind still shows through.
inline constexpr Argb kPanel = 0xE60B1628;
inline constexpr Argb kSnowPanel = 0xE6173A52;
// The RGB of kCyan at alpha 55, 85 of 255 or one third.
inline constexpr Argb kPanelBorder = 0x5521E6FF;
inline constexpr Argb kSnowPanelBorder = 0x99DDF6FF;
inline constexpr Argb kText = 0xFFF2F8FF;
inline constexpr Argb kMutedText = 0xFFA9C4D9;
inline constexpr Argb kCyan = 0xFF21E6FF;
inline constexpr Argb kGold = 0xFFFFC83D;
inline constexpr Argb kPaleGold = 0xFFFFE9A8;
inline constexpr Argb kOrange = 0xFFFF8A2A;
inline constexpr Argb kIce = 0xFFBDEBFF;
inline constexpr Argb kIceWhite = 0xE6F2FCFF;
// White at 20 percent takes its tone from whatever is beneath it, so one value serves both the
// normal and the snow panel.
inline constexpr Argb kMeterTrack = 0x33FFFFFF;
inline constexpr Argb kWater = 0xFF25CFFF;
inline constexpr Argb kBillions = 0xFF41D97A;
inline constexpr Argb kWellButton = 0xFF0E4C8A;
inline constexpr Argb kSnowWellButton = 0xFF5F9FC8;
inline constexpr Argb kSpitButton = 0xFF05505F;
inline constexpr Argb kSpitButtonLit = 0xFF21E6FF;
inline constexpr Argb kSpitGolden = 0xFFC98A00;
inline constexpr Argb kSpitSputter = 0xFFB5541A;
inline constexpr Argb kSpitIcy = 0xFF6FB6D8;
inline constexpr Argb kOverlayScrim = 0xD9000000;
inline constexpr Argb kCard = 0xF20B1628;
inline constexpr Argb kButtonText = 0xFF03060C;
inline constexpr Argb kDisabledButton = 0xFF3B4756;
// Edge and middle share one RGB and differ only in alpha (8C is about 55 percent, 14 about 8), so
// a blend between them changes strength but not hue. The snow pair below keeps the same rule.
inline constexpr Argb kShadeEdge = 0x8C000000;
inline constexpr Argb kShadeMiddle = 0x14000000;
inline constexpr Argb kSnowShadeEdge = 0x731E4A78;
inline constexpr Argb kSnowShadeMiddle = 0x141E4A78;
inline constexpr Argb kArenaBorder = 0x6621E6FF;
inline constexpr Argb kSnowArenaBorder = 0xCCDDF6FF;

// The arena.
inline constexpr Argb kSkyInner = 0xFF14244A;
inline constexpr Argb kSkyOuter = 0xFF040917;
inline constexpr Argb kSnowSkyInner = 0xFF6A8FB5;
inline constexpr Argb kSnowSkyOuter = 0xFF263F5E;
inline constexpr Argb kZezozorOrbit = 0x4021E6FF;
// The RGB of kGold at alpha 40, about 25 percent.
inline constexpr Argb kReserveOrbit = 0x40FFC83D;
inline constexpr Argb kIceOrbit = 0x66E8F8FF;
inline constexpr Argb kFrostRim = 0x99F2FCFF;
inline constexpr Argb kMoneyGreen = 0xFF2E8B57;
inline constexpr Argb kBundleOutline = 0xFFFFE066;
inline constexpr Argb kAimLine = 0x73FFFFFF;
inline constexpr Argb kIceAimLine = 0x99DDF6FF;
inline constexpr Argb kAimArrow = 0xFFFFD75E;
inline constexpr Argb kSnowTint = 0xFFBFEFFF;
inline constexpr Argb kIceRing = 0xB3DDF6FF;
inline constexpr Argb kBodyHighlight = 0xFF8CFAFF;
inline constexpr Argb kBodyFiring = 0xFFFF53DB;
inline constexpr Argb kBodyDark = 0xFF0B2A6B;
inline constexpr Argb kBodyOutline = 0xFFB8F6FF;
inline constexpr Argb kFeatureDark = 0xFF0A1020;

// The AIM dial.
inline constexpr Argb kDialCentre = 0xFF16263F;
inline constexpr Argb kDialSnowCentre = 0xFFD8F2FF;
inline constexpr Argb kDialOuter = 0xFF070D18;
// Equal to kIce, but a separate literal.
inline constexpr Argb kIceNeedle = 0xFFBDEBFF;

// The vault backdrop.
inline constexpr Argb kVaultLight = 0xFF0C2140;
inline constexpr Argb kVaultDark = 0xFF02060E;
inline constexpr Argb kSnowVaultLight = 0xFF1F6275;
inline constexpr Argb kSnowVaultDark = 0xFF0A2231;
// Alpha 0D is 13 of 255, about 5 percent; small steps here change the visible strength a lot.
inline constexpr Argb kVaultGrid = 0x0D21E6FF;
inline constexpr Argb kVaultRing = 0x1421E6FF;
inline constexpr Argb kVaultRivet = 0x1FFFFFFF;

}  // namespace diro::games::zezozor_colors
