/*
 * Derives the numbers for a level by moving each one in a straight line from level 1 to level 100,
 * with the flame tier changing every 20 levels.
 */
#include <diro/games/zezozor/zezozor_level_rules.h>

#include <algorithm>

namespace diro::games {

ZezozorFlameTier zezozorFlameTierForLevel(int level) {
  // Levels outside 1 to 100 use the nearest end, here and in forLevel().
  const int clamped = std::clamp(level, 1, 100);
  if (clamped <= 20) return ZezozorFlameTier::orange;
  if (clamped <= 40) return ZezozorFlameTier::red;
  if (clamped <= 60) return ZezozorFlameTier::blue;
  if (clamped <= 80) return ZezozorFlameTier::violet;
  return ZezozorFlameTier::whiteHot;
}

ZezozorLevelRules ZezozorLevelRules::forLevel(int level) {
  const int clamped = std::clamp(level, 1, 100);
  // 0 at level 1, 1 at level 100.
  const double t = (clamped - 1) / 99.0;
  ZezozorLevelRules rules;
  rules.level = clamped;
  rules.orbitSpeed = 0.42 + 1.42 * t;
  // Falls as the level rises, so the full orbit needed to win takes longer: about 16.5 s at level
  // 1 and 44.9 s at level 100.
  rules.reserveSpeed = 0.38 - 0.24 * t;
  rules.startFlameRadius = 25 + 9 * t;
  rules.flameGrowth = 2.3 + 5.5 * t;
  rules.flamePulse = 1.8 + 6.2 * t;
  rules.waterCapacity = 100;
  rules.sprayRate = 17 + 5 * t;
  rules.refillRate = 30 - 7 * t;
  rules.dropletInterval = 0.13 - 0.035 * t;
  rules.dropletSpeed = 235 + 55 * t;
  rules.hitShrink = 4.8 - 0.8 * t;
  rules.tier = zezozorFlameTierForLevel(clamped);
  return rules;
}

}  // namespace diro::games
