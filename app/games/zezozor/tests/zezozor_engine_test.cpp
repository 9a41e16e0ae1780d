/*
 * Checks the engine, its level rules, the combo counter and the aiming arithmetic through their
 * public calls. Most engine tests start with begun(), steer with the aim helpers, advance by
 * single ticks and compare snapshots taken before and after. Stepping by exactly kTick matters,
 * because expected radii, water amounts and times are worked out per tick. Where chance plays a
 * part, the test supplies a seeded random source.
 */
#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/games/zezozor/zezozor_engine.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace diro::games {
namespace {

constexpr double kTick = ZezozorEngine::kTick;

// An engine ignores steps, turns and shots until begin() is called. Loops that wait for an
// outcome, as in playIdle(), would not end without it.
ZezozorEngine begun(int level, double automaticSeconds = 0, ZezozorEngine::RandomSource random = {}) {
  ZezozorEngine engine(level, automaticSeconds, std::move(random));
  engine.begin();
  return engine;
}

// Turns the mouth towards the centre of the arena, where the fire burns.
void aimAtFire(ZezozorEngine& engine) {
  const auto state = engine.snapshot();
  // The mouth sits at orbitAngle seen from the centre, so the centre lies half a turn from that.
  // rotateAim() takes a relative turn, hence the difference from the current aim.
  engine.rotateAim(signedAngleDelta(state->aimAngle, state->orbitAngle + M_PI));
}

// Turns the mouth straight away from the fire.
void aimOutwards(ZezozorEngine& engine) {
  const auto state = engine.snapshot();
  engine.rotateAim(signedAngleDelta(state->aimAngle, state->orbitAngle));
}

// Runs idle ticks until the level ends; the seconds it took.
double playIdle(ZezozorEngine& engine) {
  while (engine.snapshot()->outcome == ZezozorOutcome::playing) engine.step(kTick);
  return engine.snapshot()->elapsed;
}

// The rules run linearly from level 1 to level 100, so level 50 lies 49/99 of the way: orbit speed
// is 0.42 + 1.42 * 49/99 = 1.1228.
TEST(ZezozorLevelRulesTest, TellingRowsAndTiers) {
  struct Row {
    int level;
    double orbit, reserve, startRadius, growth, pulse, spray, refill, interval, speed, shrink;
  };
  const Row rows[] = {
      {1, 0.42, 0.38, 25, 2.3, 1.8, 17, 30, 0.13, 235, 4.8},
      {50, 1.1228, 0.2612, 29.4545, 5.0222, 4.8687, 19.4747, 26.5354, 0.1127, 262.2222, 4.4040},
      {100, 1.84, 0.14, 34, 7.8, 8.0, 22, 23, 0.095, 290, 4.0},
  };
  for (const Row& row : rows) {
    const ZezozorLevelRules rules = ZezozorLevelRules::forLevel(row.level);
    EXPECT_NEAR(rules.orbitSpeed, row.orbit, 1e-3) << row.level;
    EXPECT_NEAR(rules.reserveSpeed, row.reserve, 1e-3) << row.level;
    EXPECT_NEAR(rules.startFlameRadius, row.startRadius, 1e-3) << row.level;
    EXPECT_NEAR(rules.flameGrowth, row.growth, 1e-3) << row.level;
    EXPECT_NEAR(rules.flamePulse, row.pulse, 1e-3) << row.level;
    EXPECT_NEAR(rules.sprayRate, row.spray, 1e-3) << row.level;
    EXPECT_NEAR(rules.refillRate, row.refill, 1e-3) << row.level;
    EXPECT_NEAR(rules.dropletInterval, row.interval, 1e-3) << row.level;
    EXPECT_NEAR(rules.dropletSpeed, row.speed, 1e-3) << row.level;
    EXPECT_NEAR(rules.hitShrink, row.shrink, 1e-3) << row.level;
  }
  // Levels outside 1 to 100 take the rules of the nearest end.
  EXPECT_EQ(ZezozorLevelRules::forLevel(0), ZezozorLevelRules::forLevel(1));
  EXPECT_EQ(ZezozorLevelRules::forLevel(250), ZezozorLevelRules::forLevel(100));

  struct Tier {
    int level;
    ZezozorFlameTier tier;
  };
  // Pairs such as 20 and 21 sit on either side of a tier change, and the first and last rows show
  // that levels out of range take the end tiers.
  const Tier tiers[] = {{-4, ZezozorFlameTier::orange}, {20, ZezozorFlameTier::orange},
                        {21, ZezozorFlameTier::red},    {40, ZezozorFlameTier::red},
                        {41, ZezozorFlameTier::blue},   {61, ZezozorFlameTier::violet},
                        {80, ZezozorFlameTier::violet}, {81, ZezozorFlameTier::whiteHot},
                        {400, ZezozorFlameTier::whiteHot}};
  for (const Tier& tier : tiers) EXPECT_EQ(zezozorFlameTierForLevel(tier.level), tier.tier) << tier.level;
}

TEST(ZezozorEngineTest, StepsInFixedTicksOfAtMostATenthOfASecondPerCall) {
  // One call advances at most 0.1 s, which is 12 ticks of 1/120 s; the remaining 0.4 s is dropped,
  // not saved for later calls.
  ZezozorEngine slow = begun(1);
  slow.step(0.5);
  EXPECT_NEAR(slow.snapshot()->elapsed, 12 * kTick, 1e-12) << "0.5 s runs 12 ticks, not 60";

  ZezozorEngine one = begun(1);
  one.step(1.0 / 120);
  EXPECT_NEAR(one.snapshot()->elapsed, kTick, 1e-12);

  // Nine ninths of a tick add up to one although their sum falls just short.
  ZezozorEngine ninths = begun(1);
  for (int i = 0; i < 9; ++i) ninths.step(kTick / 9);
  EXPECT_NEAR(ninths.snapshot()->elapsed, kTick, 1e-12);

  ZezozorEngine odd = begun(1);
  // Infinity counts as no time at all, rather than as a long step cut to a tenth of a second.
  for (double dt : {std::nan(""), -1.0, 0.0, std::numeric_limits<double>::infinity()}) odd.step(dt);
  EXPECT_EQ(odd.snapshot()->elapsed, 0);

  ZezozorEngine unstarted(1);
  unstarted.step(0.05);
  unstarted.rotateAim(1);
  EXPECT_FALSE(unstarted.fireOnce());
  EXPECT_EQ(unstarted.snapshot()->elapsed, 0);
  EXPECT_EQ(unstarted.snapshot()->aimAngle, M_PI);
}

TEST(ZezozorEngineTest, WithoutInputLevelsOneToSevenAreWonAndLaterOnesLost) {
  for (int level = 1; level <= 10; ++level) {
    ZezozorEngine engine = begun(level);
    const double seconds = playIdle(engine);
    const auto state = engine.snapshot();
    EXPECT_EQ(state->outcome, level <= 7 ? ZezozorOutcome::won : ZezozorOutcome::lost) << "level " << level;
    EXPECT_FALSE(state->running);
    // A full turn at level 1's reserve speed of 0.38 takes 2π / 0.38, about 16.53 s, which fits
    // this bound.
    if (level == 1) EXPECT_NEAR(seconds, 16.5, 0.1);
    if (level == 10) EXPECT_NEAR(seconds, 16.5, 0.5);
  }
  ZezozorEngine last = begun(100);
  EXPECT_NEAR(playIdle(last), 4.75, 0.1);
  EXPECT_EQ(last.snapshot()->outcome, ZezozorOutcome::lost);

  // An ended level never changes again.
  const auto ended = last.snapshot();
  last.step(0.1);
  last.rotateAim(1);
  last.setRefilling(true);
  EXPECT_FALSE(last.fireOnce());
  // Compares the snapshot handles, not just their contents: the ignored calls must not even
  // produce a new snapshot.
  EXPECT_EQ(last.snapshot(), ended);
}

TEST(ZezozorEngineTest, ASingleShotNeedsWaterAndSputtersAboutHalfTheTimeWithFiveLeft) {
  // The fixed seed makes runs repeatable. The lambda refers to this generator, so copies given to
  // several engines draw from one sequence, and the generator has to outlive them.
  std::mt19937_64 seeded(1234);
  auto random = [&seeded] { return std::uniform_real_distribution<double>(0, 1)(seeded); };

  // Dry: nothing happens.
  ZezozorEngine dry = begun(1, 0, random);
  dry.setSpitting(true);
  while (dry.snapshot()->water > 0) dry.step(kTick);
  EXPECT_FALSE(dry.snapshot()->firing) << "running dry ends the spray";
  const int hitsBefore = dry.snapshot()->comboHits;
  EXPECT_FALSE(dry.fireOnce());
  EXPECT_EQ(dry.snapshot()->comboHits, hitsBefore);
  // An empty tank is a plain refusal; sputtering belongs to low water that is not yet used up.
  EXPECT_EQ(dry.snapshot()->sputter, 0);

  int failures = 0;
  int brokenChains = 0;
  constexpr int kTrials = 300;
  for (int trial = 0; trial < kTrials; ++trial) {
    ZezozorEngine engine = begun(1, 0, random);
    aimAtFire(engine);
    engine.setSpitting(true);
    // A tick of spray uses 17 / 120, about 0.14 water, so the loop stops between 4.85 and 5, which
    // the assertion on 4.8 below confirms. Aiming again after each tick keeps up with the orbit
    // and keeps the chain alive.
    while (engine.snapshot()->water > 5) {
      engine.step(kTick);
      aimAtFire(engine);
    }
    engine.setSpitting(false);
    const auto before = engine.snapshot();
    ASSERT_GT(before->water, 4.8);
    if (!engine.fireOnce()) {
      ++failures;
      const auto after = engine.snapshot();
      EXPECT_EQ(after->sputter, 1);
      EXPECT_EQ(after->water, before->water) << "a sputter uses no water";
      // Counts only chains that were running before the shot. Equality with failures below
      // therefore also requires that each sputtering trial had built up a chain.
      if (before->comboHits > 0 && after->comboHits == 0) ++brokenChains;
    }
  }
  // The bounds are 120 and 180 of 300. At a chance of one half the standard deviation is about
  // 8.7, so they lie roughly 3.5 deviations from 150.
  EXPECT_GT(failures, kTrials * 0.4);
  EXPECT_LT(failures, kTrials * 0.6);
  EXPECT_EQ(brokenChains, failures) << "every sputter breaks the chain";

  // Full water: a shot always leaves and uses one droplet's worth.
  ZezozorEngine full = begun(1);
  EXPECT_TRUE(full.fireOnce());
  // One droplet costs the spray rate times the droplet interval: 17 * 0.13 = 2.21, leaving 97.79.
  EXPECT_NEAR(full.snapshot()->water, 100 - 17 * 0.13, 1e-9);
  EXPECT_EQ(full.snapshot()->droplets.size(), 1u);
  EXPECT_EQ(full.snapshot()->spitFlash, 1);
}

TEST(ZezozorEngineTest, TenHitsInARowStartTenSecondsOfSnowWithSlowerFireAndStrongerHits) {
  // The counter is tested alone first, where hits and time can be set exactly.
  ZezozorCombo combo;
  for (int i = 1; i <= 9; ++i) combo.registerHit();
  EXPECT_EQ(combo.milestone, 5);
  EXPECT_EQ(combo.snowSeconds, 0);
  combo.registerHit();
  EXPECT_EQ(combo.milestone, 10);
  EXPECT_EQ(combo.pulse, 1);
  EXPECT_EQ(combo.snowSeconds, 10);
  // Leaves 6 of the 10 seconds. The five hits that follow bring the chain to 15, past the snow
  // threshold, and the remaining time must stay as it is.
  combo.step(4);
  for (int i = 0; i < 5; ++i) combo.registerHit();
  EXPECT_EQ(combo.snowSeconds, 6) << "later hits of the chain do not extend snow";
  combo.registerMiss();
  EXPECT_EQ(combo.hits, 0);
  EXPECT_EQ(combo.milestone, 0);
  EXPECT_EQ(combo.snowSeconds, 6) << "a miss leaves snow on";

  // In play: each tick with exactly one hit changes the radius by the growth and one hit. The
  // fastest fire regrows enough in snow for hits that stay clear of the floor.
  const ZezozorLevelRules rules = ZezozorLevelRules::forLevel(100);
  ZezozorEngine engine = begun(100);
  int normalHits = 0;
  int snowHits = 0;
  bool snowStarted = false;
  // The limit bounds the test if snow hits fail to come; the refill ticks inside are not counted
  // in it.
  for (int tick = 0; tick < 4000 && snowHits < 3; ++tick) {
    if (engine.snapshot()->water < 20) {
      engine.setRefilling(true);
      while (engine.snapshot()->refilling) engine.step(kTick);
    }
    aimAtFire(engine);
    // Once snow has begun, spray pauses at a radius of 30 or less. A snow hit removes 4.0 * 1.8 =
    // 7.2, so shots at a small flame would soon meet the floor of 18 and hide the exact shrink.
    engine.setSpitting(!snowStarted || engine.snapshot()->flameRadius > 30);
    const auto before = engine.snapshot();
    engine.step(kTick);
    const auto after = engine.snapshot();
    if (after->comboHits == 10 && before->comboHits == 9) {
      EXPECT_EQ(after->snowSeconds, 10);
      snowStarted = true;
    }
    // Leaves out ticks without exactly one new hit, and ticks on which snow starts or ends, since
    // one pair of factors would not describe those.
    if (after->comboHits != before->comboHits + 1 || before->snowMode() != after->snowMode()) continue;
    const double snow = after->snowMode() ? 0.35 : 1.0;
    const double strength = after->snowMode() ? 1.8 : 1.0;
    // Repeats the engine's sum for one tick: steady growth plus a pulse, both scaled by snow. The
    // pulse uses the elapsed time after the step. At level 100 steady growth is 7.8 / 120 = 0.065
    // per tick, or 0.02275 in snow.
    const double grown = before->flameRadius + rules.flameGrowth * snow * kTick +
                         std::sin(4.2 * after->elapsed) * rules.flamePulse * snow * kTick;
    if (grown - rules.hitShrink * strength <= 18) continue;  // the floor took part
    EXPECT_NEAR(after->flameRadius, grown - rules.hitShrink * strength, 1e-9);
    ++(after->snowMode() ? snowHits : normalHits);
  }
  EXPECT_TRUE(snowStarted);
  EXPECT_GT(normalHits, 0);
  EXPECT_GT(snowHits, 0);
}

TEST(ZezozorEngineTest, ADropletMissesOnlyBeyondTwoHundredTwentyFive) {
  ZezozorEngine engine = begun(1);
  aimAtFire(engine);
  // Builds a chain of one first, because a miss can only be seen by the chain falling back to 0.
  ASSERT_TRUE(engine.fireOnce());
  while (engine.snapshot()->comboHits == 0) engine.step(kTick);
  ASSERT_EQ(engine.snapshot()->comboHits, 1);

  aimOutwards(engine);
  ASSERT_TRUE(engine.fireOnce());
  bool seenPastTheVisibleCircle = false;
  while (!engine.snapshot()->droplets.empty()) {
    // Copied, because step() below replaces the snapshot it comes from.
    const ZezozorDroplet droplet = engine.snapshot()->droplets.front();
    const double distance = std::hypot(droplet.x, droplet.y);
    EXPECT_LE(distance, 225);
    EXPECT_EQ(engine.snapshot()->comboHits, 1) << "still in flight at " << distance;
    // A droplet beyond 170 is still in flight and must not yet count as a miss. At 235 / 120,
    // about 1.96 per tick, the loop samples many positions between 170 and 225.
    seenPastTheVisibleCircle = seenPastTheVisibleCircle || distance > 170;
    engine.step(kTick);
  }
  EXPECT_TRUE(seenPastTheVisibleCircle);
  EXPECT_EQ(engine.snapshot()->comboHits, 0) << "the miss broke the chain";
}

TEST(ZezozorEngineTest, RefillingDropsTheDropletsInFlightAndLocksAimAndShots) {
  ZezozorEngine engine = begun(1);
  aimOutwards(engine);
  ASSERT_TRUE(engine.fireOnce());
  ASSERT_TRUE(engine.fireOnce());
  engine.setSpitting(true);
  // Called with two droplets in flight and spray held, so one call has to clear both.
  engine.setRefilling(true);
  auto state = engine.snapshot();
  EXPECT_TRUE(state->droplets.empty());
  EXPECT_FALSE(state->firing);
  EXPECT_EQ(state->comboHits, 0);
  const double aim = state->aimAngle;
  engine.rotateAim(1);
  EXPECT_FALSE(engine.fireOnce());
  engine.setSpitting(true);
  EXPECT_EQ(engine.snapshot()->aimAngle, aim);
  EXPECT_FALSE(engine.snapshot()->firing);

  // The well stops by itself at full water.
  while (engine.snapshot()->refilling) engine.step(kTick);
  // Exact equality needs a cap: two shots leave 95.58, and 18 ticks of 30 / 120 = 0.25 would reach
  // 100.08.
  EXPECT_EQ(engine.snapshot()->water, 100);
}

TEST(ZezozorEngineTest, AutomaticSprayEndsByItselfWhenItsSecondsRunOut) {
  ZezozorEngine none = begun(1, 0);
  none.setAutomaticFiring(true);
  EXPECT_FALSE(none.snapshot()->automatic) << "no automatic seconds: nothing";

  // Less than one tick of 1/120 s, about 0.0083, so the time runs out within the first step.
  ZezozorEngine engine = begun(1, 0.004);
  engine.setSpitting(true);
  engine.setAutomaticFiring(true);
  auto state = engine.snapshot();
  EXPECT_TRUE(state->automatic);
  EXPECT_TRUE(state->firing);
  // Automatic spray has replaced the held spray, so letting go of the button has nothing left to
  // stop.
  engine.setSpitting(false);
  EXPECT_TRUE(engine.snapshot()->automatic) << "automatic spray ended held spray";
  engine.step(kTick);
  state = engine.snapshot();
  EXPECT_FALSE(state->automatic);
  EXPECT_EQ(state->automaticSeconds, 0);
  EXPECT_LT(state->water, 100) << "the last tick still sprayed";
  EXPECT_EQ(state->droplets.size(), 1u) << "the first droplet leaves on the next tick";
  engine.step(kTick);
  // Equal water shows that spray stopped together with the automatic seconds and did not fall back
  // to held spray.
  EXPECT_EQ(engine.snapshot()->water, state->water);

  // The starting seconds are limited to 0 to 10, and a value that is not a number counts as 0.
  EXPECT_EQ(begun(1, 42).snapshot()->automaticSeconds, 10);
  EXPECT_EQ(begun(1, -3).snapshot()->automaticSeconds, 0);
  EXPECT_EQ(begun(1, std::nan("")).snapshot()->automaticSeconds, 0);
}

TEST(ZezozorEngineTest, TheFlameNeverDropsBelowEighteen) {
  ZezozorEngine engine = begun(1, 10);
  // Starts above level 1's initial radius of 25, so the first tick already replaces it.
  double smallest = 100;
  for (int tick = 0; tick < 1500 && engine.snapshot()->outcome == ZezozorOutcome::playing; ++tick) {
    if (engine.snapshot()->water < 15) {
      engine.setRefilling(true);
      while (engine.snapshot()->refilling) engine.step(kTick);
    }
    aimAtFire(engine);
    engine.setSpitting(true);
    engine.step(kTick);
    smallest = std::min(smallest, engine.snapshot()->flameRadius);
  }
  // Equality tests two things: the flame was driven down to the floor, and the floor is exactly
  // 18.
  EXPECT_EQ(smallest, 18);
}

TEST(ZezozorEngineTest, TheSnapshotIsSharedUntilTheStateChanges) {
  ZezozorEngine engine = begun(1);
  const auto first = engine.snapshot();
  EXPECT_EQ(engine.snapshot(), first);
  // A quarter tick is only stored towards the next one. The state is unchanged, so the same
  // snapshot is handed out.
  engine.step(kTick / 4);
  EXPECT_EQ(engine.snapshot(), first) << "no tick ran";
  engine.rotateAim(std::nan(""));
  const auto turned = engine.snapshot();
  // Even a turn of zero produces a new snapshot, so a different handle does not prove that a value
  // changed.
  EXPECT_NE(turned, first);
  EXPECT_EQ(turned->aimAngle, M_PI) << "a turn that is not finite counts as 0";
  engine.fireOnce();
  const auto shot = engine.snapshot();
  engine.step(kTick);
  EXPECT_EQ(shot->droplets.size(), 1u);
  EXPECT_NE(shot->droplets.front(), engine.snapshot()->droplets.front()) << "a snapshot keeps its copy";
}

TEST(ZezozorAimTest, AngleArithmetic) {
  struct Delta {
    double from, to, expected;
  };
  // The result is the shorter way round: from 0.1 to just below a full turn is -0.2. An exact half
  // turn comes out as -π, and an angle that is not finite gives 0.
  const Delta deltas[] = {
      {0, M_PI / 2, M_PI / 2},
      {0.1, kZezozorTau - 0.1, -0.2},
      {kZezozorTau - 0.1, 0.1, 0.2},
      {-M_PI / 2, M_PI / 2, -M_PI},
      {3 * kZezozorTau + 1, 1.5, 0.5},
      {std::nan(""), 1, 0},
      {1, std::numeric_limits<double>::infinity(), 0},
  };
  for (const Delta& d : deltas) EXPECT_NEAR(signedAngleDelta(d.from, d.to), d.expected, 1e-9) << d.from << "→" << d.to;

  // The new delta weighs 0.65 and the previous one 0.35: 0.35 * 0.1 + 0.65 * 0.2 = 0.165. From 0
  // to 1 that would be 0.65, which the limit of 0.32 cuts in both directions.
  EXPECT_NEAR(smoothedAimDelta(0.1, 0.2), 0.165, 1e-12);
  EXPECT_EQ(smoothedAimDelta(0, 1), 0.32);
  EXPECT_EQ(smoothedAimDelta(0, -1), -0.32);
  EXPECT_NEAR(smoothedAimDelta(std::nan(""), 0.2), 0.13, 1e-12);

  EXPECT_FALSE(zezozorCursorTargetAngle(3.9, 0, 0, 0).has_value()) << "closer than 4 pixels";
  // The distance is what counts, not each axis: 2.8 on both is about 3.96, still inside 4. Exactly
  // 4 is accepted.
  EXPECT_FALSE(zezozorCursorTargetAngle(2.8, 2.8, 0, 0).has_value());
  EXPECT_NEAR(*zezozorCursorTargetAngle(4, 0, 0, 0), 0, 1e-12);
  EXPECT_NEAR(*zezozorCursorTargetAngle(10, 20, 10, 10), M_PI / 2, 1e-12);
  EXPECT_FALSE(zezozorCursorTargetAngle(std::nan(""), 0, 0, 0).has_value());
  // Both inputs are finite, but 2e308 exceeds the range of double, so the difference has to be
  // checked too.
  EXPECT_FALSE(zezozorCursorTargetAngle(1e308, 0, -1e308, 0).has_value()) << "the difference overflows";

  // A time constant of 25 ms, whatever the frame rate.
  EXPECT_NEAR(zezozorSmoothedAimDelta(0, 0.025, 1), 1 - std::exp(-1), 1e-12);
  // Each quarter step leaves exp(-0.25) of the gap, and four of them leave exp(-1), the same as
  // the single 25 ms step above.
  double stepped = 0;
  for (int i = 0; i < 4; ++i) stepped += zezozorSmoothedAimDelta(stepped, 0.025 / 4, 1);
  EXPECT_NEAR(stepped, 1 - std::exp(-1), 1e-9);
  // No time or negative time moves nothing, so a clock that stands still or runs backwards cannot
  // turn the aim.
  EXPECT_EQ(zezozorSmoothedAimDelta(0, 0, 1), 0);
  EXPECT_EQ(zezozorSmoothedAimDelta(0, -1, 1), 0);
  EXPECT_EQ(zezozorSmoothedAimDelta(std::nan(""), 0.1, 1), 0);
}

}  // namespace
}  // namespace diro::games
