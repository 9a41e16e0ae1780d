/*
 * Holds four fixed colour sets, a day and a night one for each of two looks, and picks one by
 * style and night flag. The label, the string form and the palette lookup all test for cloudWhite
 * alone, so any other style value is treated as linen in all three.
 */
#include <diro/dashboard/dash_palette.h>

namespace diro::dashboard {
namespace {

// The values are positional: each set gives its 14 colours in the same order, so a colour added or
// moved in one must be added or moved in all four.
constexpr DiroDashPalette kLinenDay{0xFFF0EBDD, 0xFFFFFCF3, 0xFFFAF6EA, 0xFF173F99, 0xFF173F99,
                                    0xFFFFFFFF, 0xFF17294B, 0xFF666858, 0xFFD8CBAA, 0xFF967029,
                                    0xFFECE2C7, 0xFFFFFBEE, 0xFFF9F5E8, 0xFF173F99};
constexpr DiroDashPalette kLinenNight{0xFF101A16, 0xFF18231E, 0xFF1F2D26, 0xFF34588C, 0xFFD1B783,
                                      0xFFF3EEDF, 0xFFECECE0, 0xFFB2BCB1, 0xFF3E493B, 0xFFD1B783,
                                      0xFF344234, 0xFF1C2720, 0xFF161E1A, 0xFF1B2B22};
constexpr DiroDashPalette kGlassDay{0xFFEAF2FA, 0xFFFFFFFF, 0xFFF6FAFF, 0xFF1F5898, 0xFF1F5898,
                                    0xFFFFFFFF, 0xFF142C4D, 0xFF576C82, 0xFFCDDEEF, 0xFF3F78B1,
                                    0xFFDDECFB, 0xFFF8FBFF, 0xFFF8FBFF, 0xFFF8FBFF};
constexpr DiroDashPalette kGlassNight{0xFF141E28, 0xFF1C2835, 0xFF202E3C, 0xFF345D8B, 0xFF94BCE6,
                                      0xFFF4F7FC, 0xFFE5EEF8, 0xFFB2C0CF, 0xFF384A5D, 0xFF94BCE6,
                                      0xFF2D4357, 0xFF1B2833, 0xFF17232E, 0xFF182532};

}  // namespace

std::string diroDashVisualStyleLabel(DiroDashVisualStyle style) {
  return style == DiroDashVisualStyle::cloudWhite ? "Royal Glass" : "Blue Linen";
}

std::string toString(DiroDashVisualStyle style) {
  return style == DiroDashVisualStyle::cloudWhite ? "DiroDashVisualStyle.cloudWhite"
                                                  : "DiroDashVisualStyle.royalLinen";
}

// The reference is to a constant with static lifetime, so callers may keep it after the style or
// night flag changes.
const DiroDashPalette& diroDashPaletteOf(DiroDashVisualStyle style, bool night) {
  if (style == DiroDashVisualStyle::cloudWhite) return night ? kGlassNight : kGlassDay;
  return night ? kLinenNight : kLinenDay;
}

}  // namespace diro::dashboard
