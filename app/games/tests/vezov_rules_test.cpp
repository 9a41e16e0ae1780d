// Vezov's level table, scoring, spawning, movement, collision and the choice of the tapped
// sphere, on scenes set up by hand and on a seeded generator.

#include <diro/games/vezov_rules.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::games {
namespace {

TEST(VezovLevelTest, TheTableFollowsItsTellingRowsAndClampsTheLevel) {
  struct Row {
    int level, target, maxIncoming;
    double speed, interval;
    int lives;
    double warning, deflectionSpeed;
    const char* rank;
  };
  const Row rows[] = {
      {1, 7, 1, 107.15, 1.541, 3, 0.697, 311.8, "VEZOV FRIEND"},
      {8, 11, 1, 122.2, 1.478, 3, 0.676, 324.4, "VEZOV FRIEND"},
      {9, 11, 2, 124.35, 1.469, 3, 0.673, 326.2, "VEZOV FRIEND"},
      {10, 12, 2, 126.5, 1.46, 3, 0.67, 328, "VEZOV FRIEND"},
      {11, 12, 2, 128.65, 1.451, 2, 0.667, 329.8, "GENTLE GUARDIAN"},
      {25, 19, 3, 158.75, 1.325, 2, 0.625, 355.0, "GENTLE GUARDIAN"},
      {26, 20, 3, 160.9, 1.316, 2, 0.622, 356.8, "SPHERE DEFENDER"},
      {40, 27, 3, 191, 1.19, 2, 0.58, 382, "SPHERE DEFENDER"},
      {41, 27, 4, 193.15, 1.181, 1, 0.577, 383.8, "SPHERE DEFENDER"},
      {46, 30, 4, 203.9, 1.136, 1, 0.562, 392.8, "ELEMENT WARDEN"},
      {57, 35, 5, 227.55, 1.037, 1, 0.529, 412.6, "ELEMENT WARDEN"},
      {66, 40, 5, 246.9, 0.956, 1, 0.502, 428.8, "VEZOV CHAMPION"},
      {73, 43, 6, 261.95, 0.893, 1, 0.481, 441.4, "VEZOV CHAMPION"},
      {86, 50, 6, 289.9, 0.776, 1, 0.442, 464.8, "UNPOPPABLE"},
      {89, 51, 7, 296.35, 0.749, 1, 0.433, 470.2, "UNPOPPABLE"},
      {99, 56, 7, 317.85, 0.659, 1, 0.403, 488.2, "UNPOPPABLE"},
      {100, 57, 7, 320.0, 0.650, 1, 0.400, 490.0, "ETERNAL GUARDIAN"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    const VezovLevel level = VezovLevel::at(row.level);
    EXPECT_EQ(level.number, row.level);
    EXPECT_EQ(level.targetDeflections, row.target);
    EXPECT_EQ(level.maxIncoming, row.maxIncoming);
    EXPECT_NEAR(level.sphereSpeed, row.speed, 1e-9);
    EXPECT_NEAR(level.spawnInterval, row.interval, 1e-9);
    EXPECT_EQ(level.lives, row.lives);
    EXPECT_NEAR(level.warning(), row.warning, 1e-9);
    EXPECT_NEAR(level.deflectionSpeed(), row.deflectionSpeed, 1e-9);
    EXPECT_EQ(level.rankTitle, row.rank);
  }
  EXPECT_EQ(VezovLevel::at(0), VezovLevel::at(1));
  EXPECT_EQ(VezovLevel::at(-5), VezovLevel::at(1));
  EXPECT_EQ(VezovLevel::at(150), VezovLevel::at(100));

  VezovRules rules;
  rules.level = 150;
  rules.begin();
  EXPECT_EQ(rules.level, 100);
  EXPECT_EQ(rules.lives, 1);
  rules.level = 0;
  rules.begin();
  EXPECT_EQ(rules.level, 1);
  EXPECT_EQ(rules.lives, 3);
  // The cached parameters follow a changed level.
  rules.level = 41;
  EXPECT_EQ(rules.rules().number, 41);
}

// A field over rules of `level` with no sphere yet and no spawn due.
class VezovFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { startLevel(1); }

  void startLevel(int level) {
    rules.level = level;
    rules.begin();
    field.emplace(rules, random);
    field->setSpawnTimerForTesting(-1000);
  }

  VezovSphere& place(VezovPoint at, double radius = 16, bool active = true) {
    VezovSphere sphere;
    sphere.position = at;
    sphere.velocity = (kVezovCenter - at) * 0;  // still unless a test moves it
    sphere.radius = radius;
    sphere.warning = 0.5;
    sphere.age = active ? 0.5 : 0.2;
    field->spheresForTesting().push_back(sphere);
    return field->spheresForTesting().back();
  }

  GameRandom random{7};
  VezovRules rules;
  std::optional<VezovField> field;
};

TEST_F(VezovFieldTest, ATapReachesTheNearestActiveSphereWithinItsRadiusAndTwentyFourUnits) {
  // A warning ring cannot be tapped, even on its centre, and the tap changes nothing.
  place({100, 100}, 16, false);
  EXPECT_FALSE(field->tap({100, 100}));
  EXPECT_FALSE(field->lastDeflection());
  EXPECT_EQ(rules.deflections, 0);
  EXPECT_EQ(rules.score, 0);
  EXPECT_FALSE(field->spheres()[0].deflected);

  // Exactly radius + 24 away counts; a hair farther does not.
  field->spheresForTesting().clear();
  place({100, 100}, 16);
  EXPECT_FALSE(field->tap({140.001, 100}));
  EXPECT_FALSE(field->spheres()[0].deflected);
  EXPECT_TRUE(field->tap({140, 100}));
  EXPECT_TRUE(field->spheres()[0].deflected);
  EXPECT_EQ(field->lastDeflection(), (VezovPoint{100, 100}));
  // Away from Vezov at the level's deflection speed, pushed 5 per unit away from the tap.
  const VezovPoint away = (VezovPoint{100, 100} - kVezovCenter) * (311.8 / std::sqrt(20000.0));
  EXPECT_NEAR(field->spheres()[0].velocity.x, away.x - 200, 1e-9);
  EXPECT_NEAR(field->spheres()[0].velocity.y, away.y, 1e-9);
  // A deflected sphere is not tapped again.
  EXPECT_FALSE(field->tap({100, 100}));
  EXPECT_FALSE(field->lastDeflection());

  // Of two spheres at the same distance from the tap, the older one is taken; a nearer newer
  // one wins.
  field->spheresForTesting().clear();
  place({100, 100});
  place({120, 100});
  EXPECT_TRUE(field->tap({110, 100}));
  EXPECT_TRUE(field->spheres()[0].deflected);
  EXPECT_FALSE(field->spheres()[1].deflected);
  field->spheresForTesting().clear();
  place({100, 100});
  place({120, 100});
  EXPECT_TRUE(field->tap({111, 100}));
  EXPECT_FALSE(field->spheres()[0].deflected);
  EXPECT_TRUE(field->spheres()[1].deflected);
}

TEST_F(VezovFieldTest, CombosScoreByTheirMultiplierAndAHitClearsOnlyTheCombo) {
  startLevel(100);  // a target of 57, so the 55th deflection does not end the level
  rules.lives = 5;
  auto deflectOne = [&] {
    place({100, 100});
    ASSERT_TRUE(field->tap({100, 100}));
    field->spheresForTesting().clear();
  };
  std::vector<int> gained;
  for (int combo = 1; combo <= 56; ++combo) {
    const int before = rules.score;
    deflectOne();
    gained.push_back(rules.score - before);
  }
  EXPECT_EQ(gained[3], 100);    // the 4th
  EXPECT_EQ(gained[4], 200);    // the 5th
  EXPECT_EQ(gained[9], 300);    // the 10th
  EXPECT_EQ(gained[53], 1100);  // the 54th
  EXPECT_EQ(gained[54], 1200);  // the 55th
  EXPECT_EQ(gained[55], 1200);  // and every later one
  EXPECT_EQ(VezovRules::multiplierFor(1000), 12);
  EXPECT_EQ(rules.combo, 56);
  EXPECT_EQ(rules.bestCombo, 56);

  // A sphere reaching Vezov: one life and the combo go, score and best combo stay.
  const int score = rules.score;
  VezovSphere& attacker = place({200, 262});
  attacker.velocity = {0, -60};
  field->step(1.0 / 30);
  EXPECT_TRUE(field->spheres().empty());
  EXPECT_EQ(rules.lives, 4);
  EXPECT_EQ(rules.combo, 0);
  EXPECT_EQ(rules.score, score);
  EXPECT_EQ(rules.bestCombo, 56);
  // The next deflection starts the combo over at 100.
  deflectOne();
  EXPECT_EQ(rules.score, score + 100);
}

TEST_F(VezovFieldTest, TheDeflectionThatReachesTheTargetEmptiesTheFieldAndFreezesIt) {
  rules.deflections = 6;  // level 1 asks for 7
  VezovSphere& leaving = place({30, 30});
  leaving.deflected = true;
  leaving.velocity = {-300, 0};
  place({100, 100});
  EXPECT_TRUE(field->tap({100, 100}));
  EXPECT_TRUE(rules.complete);
  EXPECT_TRUE(field->spheres().empty());
  // Neither taps nor steps change a won level; deflect() counts nothing.
  place({100, 100});
  EXPECT_FALSE(field->tap({100, 100}));
  field->setSpawnTimerForTesting(100);
  field->step(0.1);
  EXPECT_EQ(field->spheres().size(), 1u);
  EXPECT_EQ(field->spheres()[0].age, 0.5);
  rules.deflect();
  EXPECT_EQ(rules.deflections, 7);
}

TEST_F(VezovFieldTest, TheLastLifeEmptiesTheFieldBeforeAnySpawnAndNothingFollows) {
  startLevel(41);  // one life, up to four spheres
  place({60, 60});
  VezovSphere& attacker = place({200, 262});
  attacker.velocity = {0, -60};
  field->setSpawnTimerForTesting(100);  // a spawn is due
  field->step(1.0 / 30);
  EXPECT_EQ(rules.lives, 0);
  EXPECT_TRUE(field->spheres().empty());
  field->step(0.1);
  field->step(0);
  EXPECT_TRUE(field->spheres().empty());
  EXPECT_EQ(rules.lives, 0);
}

TEST_F(VezovFieldTest, StepsAreClampedCutIntoSubStepsAndZeroOnlySpawns) {
  // step(1.0) advances 4/30 s in four sub-steps of 1/30 s.
  VezovSphere& mover = place({0, 200});
  mover.age = 0;
  mover.warning = 0;
  mover.velocity = {30, 0};
  field->step(1.0);
  EXPECT_NEAR(field->spheres()[0].age, 4.0 / 30, 1e-12);
  EXPECT_NEAR(field->spheres()[0].position.x, 4.0, 1e-9);
  EXPECT_NEAR(field->spawnTimer(), -1000 + 4.0 / 30, 1e-9);
  // A negative step is none.
  field->step(-1);
  EXPECT_NEAR(field->spheres()[0].position.x, 4.0, 1e-9);

  // Each sub-step of a sphere still in its warning ages it without moving it; it moves from the
  // sub-step in which it becomes active.
  field->spheresForTesting().clear();
  VezovSphere& waiting = place({0, 200});
  waiting.age = 0;
  waiting.warning = 1.5 / 30;
  waiting.velocity = {30, 0};
  field->step(1.0 / 30);
  EXPECT_EQ(field->spheres()[0].position.x, 0);
  field->step(1.0 / 30);
  EXPECT_NEAR(field->spheres()[0].position.x, 1.0, 1e-9);

  // step(0) spawns a due sphere and moves nothing.
  field->spheresForTesting().clear();
  startLevel(9);  // two at a time
  VezovSphere& still = place({0, 200});
  still.velocity = {30, 0};
  field->setSpawnTimerForTesting(rules.rules().spawnInterval);
  field->step(0);
  ASSERT_EQ(field->spheres().size(), 2u);
  EXPECT_EQ(field->spheres()[0].position.x, 0);
  EXPECT_EQ(field->spawnTimer(), 0);
  const VezovSphere& spawned = field->spheres()[1];
  EXPECT_EQ(spawned.age, 0);
  EXPECT_FALSE(spawned.deflected);
  EXPECT_NEAR(spawned.warning, 0.673, 1e-9);
  EXPECT_GE(spawned.radius, 15);
  EXPECT_LT(spawned.radius, 21);
  bool atAnEdge = false;
  for (VezovPoint edge : kVezovSpawnEdges) atAnEdge = atAnEdge || spawned.position == edge;
  EXPECT_TRUE(atAnEdge);
  // Straight at Vezov at the level's speed, each component off by at most 12.
  const VezovPoint aim = (kVezovCenter - spawned.position) * (124.35 / (kVezovCenter - spawned.position).length());
  EXPECT_LE(std::abs(spawned.velocity.x - aim.x), 12);
  EXPECT_LE(std::abs(spawned.velocity.y - aim.y), 12);
}

TEST_F(VezovFieldTest, AFullFieldKeepsTheSpawnTimerCountingUntilAPlaceFrees) {
  VezovSphere& leaving = place({470, 200});  // level 1 holds one sphere
  leaving.deflected = true;
  leaving.velocity = {0, 0};
  field->setSpawnTimerForTesting(rules.rules().spawnInterval + 1);
  field->step(1.0 / 30);
  ASSERT_EQ(field->spheres().size(), 1u);
  EXPECT_EQ(field->spheres()[0].position.x, 470);
  EXPECT_GT(field->spawnTimer(), rules.rules().spawnInterval + 1);
  // Once it flies out of the world the next sphere spawns in the same sub-step.
  field->spheresForTesting()[0].velocity = {400, 0};
  field->step(1.0 / 30);
  ASSERT_EQ(field->spheres().size(), 1u);
  EXPECT_FALSE(field->spheres()[0].deflected);
  EXPECT_EQ(field->spawnTimer(), 0);
}

TEST_F(VezovFieldTest, ANewFieldWaitsAThirdOfAnIntervalAndThreatsAreTheActiveOnesNearestVezov) {
  VezovField fresh(rules, random);
  EXPECT_NEAR(fresh.spawnTimer(), 0.65 * 1.541, 1e-12);
  EXPECT_TRUE(fresh.spheres().empty());

  EXPECT_EQ(field->nearestActiveSphere(), nullptr);
  place({200, 120}, 16, false);  // nearest, but only a warning ring
  EXPECT_EQ(field->nearestActiveSphere(), nullptr);
  place({200, 300});
  place({300, 200});  // as near as the one before it
  VezovSphere& turned = place({200, 250});
  turned.deflected = true;
  ASSERT_NE(field->nearestActiveSphere(), nullptr);
  EXPECT_EQ(field->nearestActiveSphere()->position, (VezovPoint{200, 300}));
  EXPECT_EQ(field->incoming(), 3);
}

}  // namespace
}  // namespace diro::games
