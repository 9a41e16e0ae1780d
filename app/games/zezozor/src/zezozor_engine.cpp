/*
 * Runs one level as a simulation in fixed ticks, so the result does not depend on the frame rate.
 * step() collects frame time and spends it in whole ticks, each of which turns the orbits, grows
 * the fire, handles water and spraying, moves the droplets and then decides the outcome. The input
 * methods change flags, water or aim between ticks, and most do nothing unless canAct() holds.
 * Readers get the state through a cached snapshot, so a method that changes state must also call
 * invalidateSnapshot().
 */
#include <diro/games/zezozor/zezozor_engine.h>

#include <diro/games/zezozor/zezozor_aim.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace diro::games {
namespace {

// Checks whether a tick fits what is left, allowing for sums of 1/120 that fall just short.
constexpr double kTickTolerance = 1e-10;

bool isMilestone(int hits) {
  for (int milestone : {3, 5, 10, 15, 20, 25}) {
    if (hits == milestone) return true;
  }
  return false;
}

ZezozorEngine::RandomSource unseededSource() {
  // Held by a shared pointer, so copies of the returned function draw from one sequence instead of
  // repeating each other.
  auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); };
}

}  // namespace

// ---- Combo -----------------------------------------------------------------------------------

void ZezozorCombo::registerHit() {
  ++hits;
  if (isMilestone(hits)) {
    milestone = hits;
    pulse = 1;
  }
  // Equality, not >=, so a run of hits starts the snow once; after a miss has zeroed the count,
  // ten new hits can start it again.
  if (hits == 10) snowSeconds = 10;
}

// Snow already falling goes on: a miss leaves snowSeconds alone.
void ZezozorCombo::registerMiss() {
  hits = 0;
  milestone = 0;
  pulse = 0;
}

void ZezozorCombo::step(double seconds) {
  snowSeconds = std::max(0.0, snowSeconds - seconds);
  pulse = std::max(0.0, pulse - 1.4 * seconds);
}

// ---- Engine ----------------------------------------------------------------------------------

ZezozorEngine::ZezozorEngine(int level, double automaticSeconds, RandomSource random)
    : rules_(ZezozorLevelRules::forLevel(level)),
      random_(random ? std::move(random) : unseededSource()),
      reserveAngle_(M_PI),
      aimAngle_(M_PI),
      flameRadius_(std::max(kMinFlameRadius, rules_.startFlameRadius)),
      automaticSeconds_(zezozorBoundedSeconds(automaticSeconds, kAutomaticLimit)) {}

void ZezozorEngine::begin() {
  // A finished level cannot be started again, because finish() leaves an outcome other than
  // playing.
  if (running_ || outcome_ != ZezozorOutcome::playing) return;
  running_ = true;
  invalidateSnapshot();
}

void ZezozorEngine::step(double dt) {
  if (!canAct() || !std::isfinite(dt) || dt <= 0) return;
  // The cap keeps a long stall from being replayed as a burst of ticks.
  accumulator_ += zezozorBoundedSeconds(dt, kMaxStep);
  while (accumulator_ + kTickTolerance >= kTick) {
    tick();
    invalidateSnapshot();
    // The tolerance can let a tick run on slightly too little time, so the remainder is kept from
    // going below 0.
    accumulator_ = std::max(0.0, accumulator_ - kTick);
    if (outcome_ != ZezozorOutcome::playing) {
      accumulator_ = 0;
      break;
    }
  }
}

void ZezozorEngine::tick() {
  const double h = kTick;
  elapsed_ += h;
  orbitAngle_ = zezozorNormalizedAngle(orbitAngle_ + rules_.orbitSpeed * h);
  reserveAngle_ = zezozorNormalizedAngle(reserveAngle_ - rules_.reserveSpeed * h);
  // Kept apart from reserveAngle_, which wraps at 2π and so cannot tell when a full orbit is done.
  reserveTravel_ += rules_.reserveSpeed * h;
  combo_.step(h);

  // The fire grows and breathes; snow slows it.
  const double growth = snowing() ? 0.35 : 1.0;
  // The sine changes the rate of growth, not the radius itself. At level 1 the rate swings between
  // 2.3 − 1.8 = 0.5 and 2.3 + 1.8 = 4.1 units per second, and snow scales both parts.
  flameRadius_ = std::max(kMinFlameRadius, flameRadius_ + rules_.flameGrowth * growth * h +
                                               std::sin(4.2 * elapsed_) * rules_.flamePulse * growth * h);
  spitFlash_ = std::max(0.0, spitFlash_ - 7 * h);
  sputter_ = std::max(0.0, sputter_ - 3.5 * h);

  // Refilling comes first, so no water is sprayed while the tank fills, and it ends by itself at
  // capacity.
  if (refilling_) {
    water_ = std::min(kWaterCapacity, water_ + rules_.refillRate * h);
    if (water_ >= kWaterCapacity) refilling_ = false;
  } else if ((spitting_ || automatic_) && water_ > 0) {
    if (automatic_) {
      automaticSeconds_ = std::max(0.0, automaticSeconds_ - h);
      // This tick still sprays.
      if (automaticSeconds_ <= 0) automatic_ = false;
    }
    water_ = std::max(0.0, water_ - rules_.sprayRate * h);
    // The tick that empties the tank releases no droplet and ends both kinds of spraying.
    if (water_ > 0) {
      sprayCooldown_ -= h;
      if (sprayCooldown_ <= 0) {
        spawnDroplet();
        // Set afresh rather than added to, so any overshoot is dropped. With ticks of 1/120 s, the
        // 0.13 s of level 1 means a droplet on every 16th tick.
        sprayCooldown_ = rules_.dropletInterval;
        spitFlash_ = 1;
      }
    } else {
      spitting_ = false;
      automatic_ = false;
    }
  }

  // Runs before the outcome is decided, so hits in this tick can still pull the fire back below
  // the loss radius.
  moveDroplets();

  // Loss first: a tick that both cooks the cash and completes the orbit is lost.
  if (flameRadius_ >= kLossRadius) {
    finish(ZezozorOutcome::lost);
  } else if (reserveTravel_ >= kZezozorTau) {
    finish(ZezozorOutcome::won);
  }
}

void ZezozorEngine::moveDroplets() {
  const double h = kTick;
  // Newest first, so each hit sees the radius the hits before it in this tick left.
  for (std::size_t i = droplets_.size(); i-- > 0;) {
    // Refers into the vector, so the moved copy is made before the entry is overwritten or erased.
    // Going down from the end, an erase shifts only entries already handled.
    const ZezozorDroplet& old = droplets_[i];
    const ZezozorDroplet moved{old.x + old.vx * h, old.y + old.vy * h, old.vx, old.vy};
    const double distance = std::hypot(moved.x, moved.y);
    if (distance <= flameRadius_ + kHitMargin) {
      // Read before registerHit(), so a tenth hit that starts the snow still counts at the old
      // strength. At level 1 snow raises the shrink from 4.8 to 8.64.
      const double strength = snowing() ? 1.8 : 1.0;
      flameRadius_ = std::max(kMinFlameRadius, flameRadius_ - rules_.hitShrink * strength);
      combo_.registerHit();
      droplets_.erase(droplets_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (distance > kMissDistance) {
      combo_.registerMiss();
      droplets_.erase(droplets_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      droplets_[i] = moved;
    }
  }
}

void ZezozorEngine::spawnDroplet() {
  // The aim is absolute: it does not turn with the orbit.
  const double ux = std::cos(aimAngle_);
  const double uy = std::sin(aimAngle_);
  const double sx = std::cos(orbitAngle_) * kOrbitRadius;
  const double sy = std::sin(orbitAngle_) * kOrbitRadius;
  // Starts kMouthOffset from the Zezozor's place on the orbit, along the aim, and flies on in that
  // direction.
  droplets_.push_back({sx + ux * kMouthOffset, sy + uy * kMouthOffset, ux * rules_.dropletSpeed,
                       uy * rules_.dropletSpeed});
}

// Does not drop the cached snapshot itself; step() does so after the tick.
void ZezozorEngine::finish(ZezozorOutcome outcome) {
  outcome_ = outcome;
  running_ = false;
  spitting_ = false;
  automatic_ = false;
  refilling_ = false;
}

bool ZezozorEngine::fireOnce() {
  if (!canAct() || refilling_) return false;
  if (water_ <= 0) return false;
  if (water_ < 10) {
    // With w water left a shot succeeds with probability w / 10.
    const double draw = random_();
    // With 4 water left, a draw of 0.3 fires and 0.5 sputters. A sputter costs no water but breaks
    // the combo.
    if (draw > water_ / 10) {
      sputter_ = 1;
      combo_.registerMiss();
      invalidateSnapshot();
      return false;
    }
  }
  // A single shot costs what spraying uses in one droplet interval, 17 × 0.13 = 2.21 at level 1.
  // With less than that left, the shot still leaves and empties the tank.
  water_ = std::max(0.0, water_ - rules_.sprayRate * rules_.dropletInterval);
  spawnDroplet();
  spitFlash_ = 1;
  sputter_ = 0;
  invalidateSnapshot();
  return true;
}

void ZezozorEngine::rotateAim(double delta) {
  if (!canAct() || refilling_) return;
  aimAngle_ = zezozorNormalizedAngle(aimAngle_ + zezozorFiniteOr(delta));
  invalidateSnapshot();
}

void ZezozorEngine::setSpitting(bool on) {
  if (on) {
    if (!canAct() || refilling_ || spitting_) return;
    spitting_ = true;
  } else {
    // Turning off works even when canAct() is false.
    if (!spitting_) return;
    spitting_ = false;
  }
  invalidateSnapshot();
}

void ZezozorEngine::setAutomaticFiring(bool on) {
  if (on) {
    if (!canAct() || refilling_) return;
    // With no automatic seconds left, turning on has no effect beyond leaving automatic fire off,
    // and held spraying goes on.
    automatic_ = automaticSeconds_ > 0;
    if (automatic_) {
      spitting_ = false;
      // The first droplet leaves on the next tick.
      sprayCooldown_ = 0;
    }
  } else {
    if (!automatic_) return;
    automatic_ = false;
  }
  invalidateSnapshot();
}

void ZezozorEngine::setRefilling(bool on) {
  if (!canAct()) return;
  refilling_ = on;
  if (on) {
    spitting_ = false;
    automatic_ = false;
    // Neither hits nor misses.
    droplets_.clear();
  }
  invalidateSnapshot();
}

std::shared_ptr<const ZezozorSnapshot> ZezozorEngine::snapshot() const {
  // Repeated calls without a change share one object. A holder of an older snapshot keeps it
  // unchanged, since a new one is built rather than the old one edited.
  if (snapshot_) return snapshot_;
  auto view = std::make_shared<ZezozorSnapshot>();
  view->elapsed = elapsed_;
  view->orbitAngle = orbitAngle_;
  view->reserveAngle = reserveAngle_;
  view->aimAngle = aimAngle_;
  view->flameRadius = flameRadius_;
  view->water = water_;
  view->automaticSeconds = automaticSeconds_;
  view->automatic = automatic_;
  view->firing = spitting_ || automatic_;
  view->refilling = refilling_;
  view->running = running_;
  view->outcome = outcome_;
  view->droplets = droplets_;
  view->spitFlash = spitFlash_;
  view->sputter = sputter_;
  // The last tick can carry the reserve slightly past a full orbit.
  view->progress = std::clamp(reserveTravel_ / kZezozorTau, 0.0, 1.0);
  view->comboHits = combo_.hits;
  view->comboMilestone = combo_.milestone;
  view->comboPulse = combo_.pulse;
  view->snowSeconds = combo_.snowSeconds;
  snapshot_ = std::move(view);
  return snapshot_;
}

}  // namespace diro::games
