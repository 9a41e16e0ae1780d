/*
 * Derives a full colour scheme from one seed colour, and looks up and compares the extensions a
 * theme carries. The seed gives only its hue: fixed chromas turn that hue into palettes, and each
 * role is then one tone of a palette, chosen by brightness. Extensions are identified by their
 * runtime type, both when one is looked up and when two lists are compared.
 */
#include <diro/ui/theme_data.h>

#include "material/hct.h"

#include <cmath>

namespace diro::ui {
namespace {

// One hue and chroma at every tone.
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  Argb tone(double t) const { return material::solveHct(hue_, chroma_, t); }

 private:
  double hue_;
  double chroma_;
};

}  // namespace

ColorScheme ColorScheme::fromSeed(Argb seed, Brightness brightness) {
  // The seed's own chroma and tone are dropped, so two seeds of equal hue give the same scheme.
  const double hue = material::hueChromaOf(seed).hue;
  // The palettes of the "tonal spot" variant.
  const TonalPalette primary(hue, 36.0);
  const TonalPalette secondary(hue, 16.0);
  // The hue is an angle and wraps: 330 + 60 = 390 becomes 30.
  const TonalPalette tertiary(std::fmod(hue + 60.0, 360.0), 24.0);
  const TonalPalette neutral(hue, 6.0);
  const TonalPalette neutralVariant(hue, 8.0);
  // Errors keep a fixed hue, whatever the seed.
  const TonalPalette error(25.0, 84.0);

  const bool dark = brightness == Brightness::dark;
  // Each role is one tone of its palette: (light, dark).
  auto pick = [dark](const TonalPalette& palette, double light, double night) {
    return palette.tone(dark ? night : light);
  };
  ColorScheme s;
  s.brightness = brightness;
  // Light takes tone 40 and dark 80; the ink on it takes 100 or 20, so both stay 60 tones apart.
  s.primary = pick(primary, 40, 80);
  s.onPrimary = pick(primary, 100, 20);
  s.primaryContainer = pick(primary, 90, 30);
  s.onPrimaryContainer = pick(primary, 10, 90);
  s.secondary = pick(secondary, 40, 80);
  s.onSecondary = pick(secondary, 100, 20);
  s.secondaryContainer = pick(secondary, 90, 30);
  s.onSecondaryContainer = pick(secondary, 10, 90);
  s.tertiary = pick(tertiary, 40, 80);
  s.onTertiary = pick(tertiary, 100, 20);
  s.tertiaryContainer = pick(tertiary, 90, 30);
  s.onTertiaryContainer = pick(tertiary, 10, 90);
  s.error = pick(error, 40, 80);
  s.onError = pick(error, 100, 20);
  s.errorContainer = pick(error, 90, 30);
  s.onErrorContainer = pick(error, 10, 90);
  s.surface = pick(neutral, 98, 6);
  s.onSurface = pick(neutral, 10, 90);
  s.surfaceVariant = pick(neutralVariant, 90, 30);
  s.onSurfaceVariant = pick(neutralVariant, 30, 80);
  s.surfaceContainerHighest = pick(neutral, 90, 22);
  s.outline = pick(neutralVariant, 50, 60);
  s.outlineVariant = pick(neutralVariant, 80, 30);
  s.shadow = kBlack;
  s.scrim = kBlack;
  s.inverseSurface = pick(neutral, 20, 90);
  s.onInverseSurface = pick(neutral, 95, 20);
  s.inversePrimary = pick(primary, 80, 40);
  // Copies a role set above, so it must come after primary.
  s.surfaceTint = s.primary;
  return s;
}

std::shared_ptr<const ThemeExtension> ThemeData::extensionOfType(std::type_index type) const {
  for (const auto& e : extensions) {
    // Empty entries are skipped, and the first match wins.
    if (e && e->type() == type) return e;
  }
  return nullptr;
}

bool ThemeExtensionList::operator==(const ThemeExtensionList& o) const {
  if (size() != o.size()) return false;
  for (const auto& e : *this) {
    const ThemeExtension* other = nullptr;
    for (const auto& candidate : o) {
      if (candidate && e && candidate->type() == e->type()) other = candidate.get();
    }
    // Entries are paired by type, not position; an empty entry or a type missing from the other
    // list makes the lists unequal.
    if (!e || !other || !e->equals(*other)) return false;
  }
  return true;
}

}  // namespace diro::ui
