/*
 * Defines how levels get harder, how saves score, and how spheres move across the field.
 * VezovField::step splits time into small steps that age, move and remove spheres and then spawn
 * new ones, taking lives and combo from the rules on a hit. tap picks the nearest sphere in reach,
 * sends it away and scores it through deflect. Both do nothing to the spheres once the rules say
 * play is over.
 */
#include <diro/games/vezov_rules.h>

#include <algorithm>
#include <random>

namespace diro::games {
namespace {

const char* rankTitleAt(int n) {
  if (n <= 10) return "VEZOV FRIEND";
  if (n <= 25) return "GENTLE GUARDIAN";
  if (n <= 45) return "SPHERE DEFENDER";
  if (n <= 65) return "ELEMENT WARDEN";
  if (n <= 85) return "VEZOV CHAMPION";
  if (n <= 99) return "UNPOPPABLE";
  return "ETERNAL GUARDIAN";
}

// A deflected sphere beyond these bounds has left the world.
constexpr double kWorldMin = -80;
constexpr double kWorldMax = 480;
// A sphere touches Vezov when its centre is this part of its radius from his edge.
constexpr double kCollisionShare = 0.72;
// What is left of a step below this is rounding.
constexpr double kStepRest = 0.0000001;

}  // namespace

int VezovLevel::clampLevel(int n) { return std::clamp(n, 1, kVezovLevels); }

VezovLevel VezovLevel::at(int n) {
  n = clampLevel(n);
  VezovLevel level;
  level.number = n;
  // Integer division, so the target grows every second level: 7 at level 1, 8 at levels 2 and 3,
  // and 57 at level 100.
  level.targetDeflections = n / 2 + 7;
  // One sphere at level 1, two from level 9 (16 / 16 + 1), and the cap of seven from level 89.
  level.maxIncoming = std::min(7, (n + 7) / 16 + 1);
  level.sphereSpeed = 2.15 * n + 105;
  level.spawnInterval = std::max(0.52, 1.55 - 0.009 * n);
  level.lives = n <= 10 ? 3 : n <= 40 ? 2 : 1;
  level.rankTitle = rankTitleAt(n);
  return level;
}

double VezovLevel::warning() const { return std::max(0.34, 0.7 - 0.003 * number); }

double VezovLevel::deflectionSpeed() const { return 1.8 * number + 310; }

const VezovLevel& VezovRules::rules() const {
  const int clamped = VezovLevel::clampLevel(level);
  // The level is recomputed only when its number changes. The returned reference points into this
  // cache, so a later call after a level change overwrites what it shows.
  if (!cached_ || cached_->number != clamped) cached_ = VezovLevel::at(clamped);
  return *cached_;
}

void VezovRules::begin() {
  // Clamped first, because the lives below come from this level. The level itself is kept, not
  // reset to 1.
  level = VezovLevel::clampLevel(level);
  lives = rules().lives;
  deflections = 0;
  bestCombo = 0;
  combo = 0;
  score = 0;
  complete = false;
}

// Each five saves in a row add one: a combo of 4 gives 1, 5 gives 2, and 55 or more gives 12. A
// negative combo counts as 0.
int VezovRules::multiplierFor(int combo) { return std::min(12, std::clamp(combo, 0, 1 << 20) / 5 + 1); }

void VezovRules::deflect() {
  if (!playing()) return;
  combo += 1;
  bestCombo = std::max(bestCombo, combo);
  // The combo is raised before scoring, so the fifth save in a row already earns 200.
  score += 100 * multiplierFor(combo);
  deflections += 1;
  complete = deflections >= rules().targetDeflections;
}

// The timer starts at 65% of the interval, so the first sphere needs only the remaining 35%: about
// 0.54 instead of 1.54 at level 1.
VezovField::VezovField(VezovRules& rules, GameRandom& random)
    : rules_(rules), random_(random), spawnTimer_(0.65 * rules.rules().spawnInterval) {}

void VezovField::step(double dt) {
  if (!rules_.playing()) return;
  // A long gap between frames is cut to kMaxStep, and a negative one counts as zero.
  dt = std::clamp(dt, 0.0, kMaxStep);
  if (dt == 0) {
    // A zero step still checks contacts and the spawn timer, though nothing moves.
    stepOnce(0);
    return;
  }
  while (dt > 0 && rules_.playing()) {
    // Short steps keep a fast sphere from jumping far between two contact checks.
    const double h = std::min(dt, kSubStep);
    stepOnce(h);
    dt -= h;
    // Repeated subtraction can leave a tiny remainder, which would cost one more pass over the
    // field.
    if (dt < kStepRest) dt = 0;
  }
}

void VezovField::stepOnce(double h) {
  // Newest first, so removing the sphere in hand leaves the ones still to visit in place.
  for (std::size_t index = spheres_.size(); index-- > 0;) {
    VezovSphere& sphere = spheres_[index];
    sphere.age += h;
    // While its warning lasts a sphere ages in place and can't hit.
    if (sphere.age < sphere.warning) continue;
    sphere.position = sphere.position + sphere.velocity * h;
    const double reach = kVezovBubbleRadius + kCollisionShare * sphere.radius;
    // A deflected sphere may still be within reach on its way out, and it costs no life.
    if (!sphere.deflected && (sphere.position - kVezovCenter).length() <= reach) {
      // The sphere reference no longer names this sphere after the erase, so this branch must
      // leave without using it.
      spheres_.erase(spheres_.begin() + static_cast<std::ptrdiff_t>(index));
      if (rules_.playing()) {
        rules_.lives -= 1;
        rules_.combo = 0;
      }
      if (rules_.lives < 1) {
        // The last life: the field empties and nothing spawns after it.
        spheres_.clear();
        return;
      }
      continue;
    }
    const VezovPoint p = sphere.position;
    if (p.x < kWorldMin || p.x > kWorldMax || p.y < kWorldMin || p.y > kWorldMax) {
      spheres_.erase(spheres_.begin() + static_cast<std::ptrdiff_t>(index));
    }
  }
  spawnTimer_ += h;
  const VezovLevel& level = rules_.rules();
  // While the field is full the timer keeps counting, so a sphere comes as soon as one leaves.
  if (spawnTimer_ >= level.spawnInterval && static_cast<int>(spheres_.size()) < level.maxIncoming) {
    spawn();
    // Set to zero rather than lowered by the interval, so time counted while the field was full
    // doesn't release several spheres in a row.
    spawnTimer_ = 0;
  }
}

void VezovField::spawn() {
  const VezovLevel& level = rules_.rules();
  std::uniform_int_distribution<int> edge(0, static_cast<int>(kVezovSpawnEdges.size()) - 1);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  const VezovPoint from = kVezovSpawnEdges[static_cast<std::size_t>(edge(random_))];
  // Separate statements fix the order of the draws after the edge, so a repeated random sequence
  // gives the same sphere.
  const double u1 = fraction(random_);
  const double u2 = fraction(random_);
  const double u3 = fraction(random_);
  const VezovPoint towards = kVezovCenter - from;
  VezovSphere sphere;
  sphere.position = from;
  // The first part has length sphereSpeed towards the centre; the second shifts each axis by up to
  // 12 either way.
  sphere.velocity = towards * (level.sphereSpeed / towards.length()) + VezovPoint{(u1 - 0.5) * 24, (u2 - 0.5) * 24};
  sphere.radius = 15 + 6 * u3;
  sphere.warning = level.warning();
  spheres_.push_back(sphere);
}

bool VezovField::tap(VezovPoint point) {
  // Cleared before any return, so a missed tap doesn't leave the previous point behind.
  lastDeflection_.reset();
  if (!rules_.playing()) return false;
  VezovSphere* best = nullptr;
  double bestDistance = 0;
  for (VezovSphere& sphere : spheres_) {
    if (sphere.deflected || !sphere.active()) continue;
    const double distance = (sphere.position - point).lengthSquared();
    const double reach = sphere.radius + kTapReach;
    if (distance > reach * reach) continue;
    // Only a strictly nearer sphere replaces the best: on a tie the older one stays.
    if (!best || distance < bestDistance) {
      best = &sphere;
      bestDistance = distance;
    }
  }
  if (!best) return false;
  // Copied now, because clearing the field below would leave best dangling.
  lastDeflection_ = best->position;
  const VezovPoint away = best->position - kVezovCenter;
  // The sphere flies outwards from Vezov, with a push away from the tap: a tap 4 to its left adds
  // 20 to the right. The lower bound avoids dividing by zero at the exact centre.
  best->velocity = away * (rules_.rules().deflectionSpeed() / std::max(away.length(), 0.0001)) +
                   (best->position - point) * 5;
  best->deflected = true;
  rules_.deflect();
  // Emptied on the winning save, so no sphere is left over from the finished level.
  if (rules_.complete) spheres_.clear();
  return true;
}

const VezovSphere* VezovField::nearestActiveSphere() const {
  const VezovSphere* nearest = nullptr;
  double nearestDistance = 0;
  for (const VezovSphere& sphere : spheres_) {
    if (sphere.deflected || !sphere.active()) continue;
    const double distance = (sphere.position - kVezovCenter).lengthSquared();
    if (!nearest || distance < nearestDistance) {
      // Points into the sphere list, so the result holds only until the field next changes.
      nearest = &sphere;
      nearestDistance = distance;
    }
  }
  return nearest;
}

int VezovField::incoming() const {
  // Spheres still in their warning count, but deflected ones don't, though those do take up room
  // in the spawn limit.
  return static_cast<int>(std::count_if(spheres_.begin(), spheres_.end(), [](const VezovSphere& s) { return !s.deflected; }));
}

}  // namespace diro::games
