#pragma once

// Vezov, the defence game of the seven-game page, as a pure model: the 100-level table, the
// rules state of the level being played (lives, level score, combo, deflections) and the field
// of one play of a level (the file spheres, their spawning at the eight edge points, warning,
// movement and collision, and the choice of the tapped sphere). No timer, drawing or storage:
// the page steps the field by a fixed time and feeds it taps.
//
//   rules.level = 5;
//   rules.begin();
//   VezovField field(rules, random);
//   field.step(1.0 / 30);            // on every tick
//   if (field.tap({120, 80})) ...    // a sphere was turned away
//
// The world is a 400 x 400 square, x to the right and y downwards; Vezov rests at its centre.
// Speeds are in world units per second, times in seconds.

#include <diro/games/game_random.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace diro::games {

struct VezovPoint {
  double x = 0;
  double y = 0;

  VezovPoint operator+(VezovPoint other) const { return {x + other.x, y + other.y}; }
  VezovPoint operator-(VezovPoint other) const { return {x - other.x, y - other.y}; }
  VezovPoint operator*(double factor) const { return {x * factor, y * factor}; }
  double length() const { return std::hypot(x, y); }
  double lengthSquared() const { return x * x + y * y; }
  bool operator==(const VezovPoint&) const = default;
};

inline constexpr double kVezovWorldSize = 400;
inline constexpr VezovPoint kVezovCenter{200, 200};
inline constexpr double kVezovBubbleRadius = 50;
inline constexpr int kVezovLevels = 100;
// Where spheres appear, 22 units outside the square; a spawn picks one by its index.
inline constexpr std::array<VezovPoint, 8> kVezovSpawnEdges = {{{-22, -22},
                                                                {200, -22},
                                                                {422, -22},
                                                                {422, 200},
                                                                {422, 422},
                                                                {200, 422},
                                                                {-22, 422},
                                                                {-22, 200}}};

// The parameters of one level.
struct VezovLevel {
  int number = 1;
  int targetDeflections = 7;
  // Most spheres on the field (deflected ones still flying out count) before another spawns.
  int maxIncoming = 1;
  double sphereSpeed = 0;
  double spawnInterval = 0;
  int lives = 3;
  std::string rankTitle;

  // Level n, n first clamped to 1..100.
  static VezovLevel at(int n);
  static int clampLevel(int n);
  // How long a new sphere waits behind its warning ring.
  double warning() const;
  // The speed a tapped sphere flies away from Vezov with.
  double deflectionSpeed() const;

  bool operator==(const VezovLevel&) const = default;
};

// The state of the level being played. The page keeps one for its whole life (level 1, every
// counter 0); begin() starts the current level again.
class VezovRules {
 public:
  int level = 1;
  int lives = 0;
  // Points earned in this level only.
  int score = 0;
  // Deflections since the last hit.
  int combo = 0;
  int bestCombo = 0;
  int deflections = 0;
  bool complete = false;

  // The parameters of the current level, built again only when the level changed.
  const VezovLevel& rules() const;
  // Neither lost nor won.
  bool playing() const { return lives > 0 && !complete; }

  // Starts the current level (clamped and stored): its lives, every counter 0.
  void begin();
  // One deflection: the combo grows and scores 100 x its multiplier; reaching the target
  // completes the level. Nothing once the level is lost or won.
  void deflect();
  // The score multiplier of a combo: 1 for 0-4, 2 for 5-9, ... at most 12.
  static int multiplierFor(int combo);

 private:
  mutable std::optional<VezovLevel> cached_;
};

// One attacker.
struct VezovSphere {
  VezovPoint position;
  VezovPoint velocity;
  double radius = 15;
  // Seconds it waits, shown as a warning ring, before it moves and can be tapped.
  double warning = 0;
  double age = 0;
  // Turned away by the player: it no longer threatens Vezov.
  bool deflected = false;

  bool active() const { return age >= warning; }
};

// The world of one play of a level, over the page's rules and random generator (both outlive
// it). A new field is made at every start of a level.
class VezovField {
 public:
  // The longest step taken at once, and the sub-step it is cut into.
  static constexpr double kMaxStep = 4.0 / 30;
  static constexpr double kSubStep = 1.0 / 30;
  // How far from a sphere's edge a tap still reaches it.
  static constexpr double kTapReach = 24;

  VezovField(VezovRules& rules, GameRandom& random);

  // Advances the world by dt seconds (clamped to 0..4/30; 0 only lets a due sphere spawn). A
  // lost or won level stays as it is.
  void step(double dt);
  // A tap at a world point: turns the nearest active, undeflected sphere within its radius +
  // 24 away from Vezov (the older one on a tie); true when one was turned.
  bool tap(VezovPoint point);
  // The active, undeflected sphere nearest to Vezov (the older one on a tie), or null.
  const VezovSphere* nearestActiveSphere() const;

  const std::vector<VezovSphere>& spheres() const { return spheres_; }
  // Where the sphere turned away by the last successful tap was.
  const std::optional<VezovPoint>& lastDeflection() const { return lastDeflection_; }
  double spawnTimer() const { return spawnTimer_; }
  // Spheres still threatening Vezov (warning rings included).
  int incoming() const;

  // For tests that set a scene up: the spheres as they are now.
  std::vector<VezovSphere>& spheresForTesting() { return spheres_; }
  void setSpawnTimerForTesting(double seconds) { spawnTimer_ = seconds; }

 private:
  void stepOnce(double h);
  void spawn();

  VezovRules& rules_;
  GameRandom& random_;
  std::vector<VezovSphere> spheres_;
  std::optional<VezovPoint> lastDeflection_;
  double spawnTimer_ = 0;
};

}  // namespace diro::games
