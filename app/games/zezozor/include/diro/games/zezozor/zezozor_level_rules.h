#pragma once

// The level table of the Zezozor arcade game: 100 levels, each a fixed set of speeds, rates and
// sizes that grow (or shrink) linearly from level 1 to level 100, and the flame's colour tier.
//
//   ZezozorLevelRules rules = ZezozorLevelRules::forLevel(50);
//   double secondsToWin = 2 * M_PI / rules.reserveSpeed;   // one reserve orbit

namespace diro::games {

// The flame's colours; the tier changes nothing else.
enum class ZezozorFlameTier {
  orange,
  red,
  blue,
  violet,
  whiteHot,
};

// orange for levels 1-20, red 21-40, blue 41-60, violet 61-80, white hot 81-100 (clamped).
ZezozorFlameTier zezozorFlameTierForLevel(int level);

struct ZezozorLevelRules {
  int level = 1;
  double orbitSpeed = 0;        // the Zezozor's orbit, radians per second (clockwise)
  double reserveSpeed = 0;      // the reserve's orbit, radians per second (counter-clockwise)
  double startFlameRadius = 0;  // arena units
  double flameGrowth = 0;       // steady growth of the flame radius per second
  double flamePulse = 0;        // amplitude of the breathing growth per second
  double waterCapacity = 100;
  double sprayRate = 0;         // water used per second of spray
  double refillRate = 0;        // water gained per second at the well
  double dropletInterval = 0;   // seconds between the droplets of a spray
  double dropletSpeed = 0;      // arena units per second
  double hitShrink = 0;         // flame radius one hit removes
  ZezozorFlameTier tier = ZezozorFlameTier::orange;

  // The rules of `level`, clamped to 1..100.
  static ZezozorLevelRules forLevel(int level);

  bool operator==(const ZezozorLevelRules&) const = default;
};

}  // namespace diro::games
