#pragma once

// The Zezozor game model: one level in play, simulated in fixed ticks of 1/120 s. A fire burns
// at the centre of a circular arena; the Zezozor circles it on an orbit of radius 145 and spits
// water droplets along his aim; a cash reserve circles on an inner orbit of radius 84 the other
// way. One full reserve orbit wins the level; a fire that grows to radius 72 loses it. No timer,
// drawing, sound or storage: the screen steps the engine once per frame and the painters draw
// its snapshot.
//
//   ZezozorEngine engine(3, 10.0);   // level 3 with 10 s of automatic spray
//   engine.begin();
//   engine.step(1.0 / 60);            // one display frame
//   engine.rotateAim(0.2);
//   bool shot = engine.fireOnce();
//   const ZezozorSnapshot& view = *engine.snapshot();

#include <diro/games/zezozor/zezozor_level_rules.h>

#include <functional>
#include <memory>
#include <vector>

namespace diro::games {

enum class ZezozorOutcome { playing, won, lost };

// One water droplet in flight: position and velocity in arena units.
struct ZezozorDroplet {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  bool operator==(const ZezozorDroplet&) const = default;
};

// The chain of hits since the last miss, its milestone banner and snow mode.
struct ZezozorCombo {
  int hits = 0;
  int milestone = 0;         // 3, 5, 10, 15, 20 or 25; 0 for none
  double snowSeconds = 0;    // 0..10
  double pulse = 0;          // the milestone banner's pulse, 1 at a milestone, falling to 0

  // A hit; the tenth of an unbroken chain starts ten seconds of snow.
  void registerHit();
  // The chain breaks; snow goes on.
  void registerMiss();
  // One tick of `seconds`.
  void step(double seconds);
};

// An immutable copy of the engine's state for the screen and the painters.
struct ZezozorSnapshot {
  double elapsed = 0;
  double orbitAngle = 0;
  double reserveAngle = 0;
  double aimAngle = 0;
  double flameRadius = 0;
  double water = 0;
  double automaticSeconds = 0;
  bool automatic = false;
  bool firing = false;      // held or automatic spray
  bool refilling = false;
  bool running = false;
  ZezozorOutcome outcome = ZezozorOutcome::playing;
  std::vector<ZezozorDroplet> droplets;
  double spitFlash = 0;
  double sputter = 0;
  double progress = 0;      // the reserve's orbit done, 0..1
  int comboHits = 0;
  int comboMilestone = 0;
  double comboPulse = 0;
  double snowSeconds = 0;

  bool snowMode() const { return snowSeconds > 0; }
};

class ZezozorEngine {
 public:
  // Uniform doubles in [0, 1), for the sputter draws.
  using RandomSource = std::function<double()>;

  static constexpr double kTick = 1.0 / 120;
  static constexpr double kMaxStep = 0.1;
  static constexpr double kOrbitRadius = 145;
  static constexpr double kReserveOrbitRadius = 84;
  static constexpr double kMouthOffset = 20;
  static constexpr double kHitMargin = 7;
  static constexpr double kMissDistance = 225;
  static constexpr double kMinFlameRadius = 18;
  static constexpr double kLossRadius = 72;
  static constexpr double kWaterCapacity = 100;
  static constexpr double kAutomaticLimit = 10;

  // A level (clamped to 1..100) with `automaticSeconds` of automatic spray (not finite: 0;
  // clamped to 0..10); not yet running. Without `random`, an unseeded generator.
  explicit ZezozorEngine(int level, double automaticSeconds = 0, RandomSource random = {});

  // Starts the level (once, right after construction).
  void begin();
  // Advances by `dt` seconds of real time, at most 0.1 s of it; what is left of a tick carries
  // to the next call.
  void step(double dt);
  // One shot; true when a droplet left the mouth. With less than 10 water a shot may sputter.
  bool fireOnce();
  void rotateAim(double delta);
  void setSpitting(bool on);
  // Automatic spray, only while automatic seconds remain; it ends held spray.
  void setAutomaticFiring(bool on);
  // Drinking at the well: no spray, no aim; starting it drops the droplets in flight.
  void setRefilling(bool on);

  // The state now; built once per change and shared by every reader.
  std::shared_ptr<const ZezozorSnapshot> snapshot() const;
  const ZezozorLevelRules& rules() const { return rules_; }

 private:
  bool canAct() const { return running_ && outcome_ == ZezozorOutcome::playing; }
  bool snowing() const { return combo_.snowSeconds > 0; }
  void tick();
  void moveDroplets();
  void spawnDroplet();
  void finish(ZezozorOutcome outcome);
  void invalidateSnapshot() { snapshot_.reset(); }

  ZezozorLevelRules rules_;
  RandomSource random_;
  std::vector<ZezozorDroplet> droplets_;
  ZezozorCombo combo_;
  double accumulator_ = 0;
  double elapsed_ = 0;
  double orbitAngle_ = 0;
  double reserveAngle_;
  double reserveTravel_ = 0;
  double aimAngle_;
  double flameRadius_;
  double water_ = kWaterCapacity;
  double automaticSeconds_;
  double sprayCooldown_ = 0;
  double spitFlash_ = 0;
  double sputter_ = 0;
  bool spitting_ = false;
  bool automatic_ = false;
  bool refilling_ = false;
  bool running_ = false;
  ZezozorOutcome outcome_ = ZezozorOutcome::playing;
  mutable std::shared_ptr<const ZezozorSnapshot> snapshot_;
};

}  // namespace diro::games
