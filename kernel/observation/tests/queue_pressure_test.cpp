/*
 * Checks the pressure score of a set of worker loads and the projected score after moving one job
 * between two workers. The score is the sum of the load differences over all pairs of workers,
 * held in two 64-bit words so that the sum can pass 2^64. Projections are compared with a score
 * computed afresh from the moved loads, which ties the shortcut to the plain definition.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ostrel/core/queue_pressure.h"

namespace ostrel::core::detail {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// The pressure computed from scratch, to compare projections against.
PressureScore Fresh(const std::map<std::uint32_t, std::uint64_t>& loads) { return QueuePressure(loads).Score(); }

TEST(KernelQueuePressure, Scores) {
  EXPECT_EQ(Fresh({{1, 10}, {2, 10}}), (PressureScore{0, 0}));
  // The pairs differ by 30, 60 and 30, which adds up to 120.
  EXPECT_EQ(Fresh({{1, 0}, {2, 30}, {3, 60}}), (PressureScore{0, 120}));
  // Two pairs differ by 2^64 - 1 and one by 0; the sum 2^65 - 2 is one high unit and a low word of
  // 2^64 - 2.
  EXPECT_EQ(Fresh({{1, 0}, {2, kMax}, {3, kMax}}), (PressureScore{1, kMax - 1})) << "the sum carries into high";
  EXPECT_EQ(Fresh({}), (PressureScore{0, 0}));
}

TEST(KernelQueuePressure, ScoreOrderAndDifference) {
  EXPECT_TRUE((PressureScore{0, 1}) < (PressureScore{0, 2}));
  EXPECT_TRUE((PressureScore{0, kMax}) < (PressureScore{1, 0}));
  EXPECT_FALSE((PressureScore{1, 0}) < (PressureScore{0, kMax}));
  EXPECT_TRUE((PressureScore{0, 1}) != (PressureScore{1, 1}));
  // The subtraction borrows from the high word: 2^64 - 1 leaves only a full low word.
  EXPECT_EQ(Difference(PressureScore{1, 0}, PressureScore{0, 1}), (PressureScore{0, kMax}));
  PressureScore s{0, kMax};
  s.AddValue(2);
  EXPECT_EQ(s, (PressureScore{1, 1}));
}

// When `exists` is false the last three fields are not read. `score` is the expected low word; the
// high word is zero in these cases.
struct ProjectionCase {
  std::map<std::uint32_t, std::uint64_t> loads;
  std::uint32_t from, to;
  std::uint64_t cost, extra;
  bool exists;
  std::uint64_t score, max_load, target_load;
};

TEST(KernelQueuePressure, Projections) {
  // In the fourth row worker 3 drops to 40 and worker 2 rises to 30 + 20 + 5 = 55, so the pairs
  // give 55 + 40 + 15 = 110. The refused rows are a move to the same worker, a zero cost, a cost
  // above the source load, an unknown target, and a target whose new load would pass 2^64 - 1 by
  // one.
  const std::vector<ProjectionCase> cases = {
      {{{1, 100}, {2, 0}}, 1, 2, 50, 0, true, 0, 50, 50},
      {{{1, 100}, {2, 0}}, 1, 2, 50, 10, true, 10, 60, 60},
      {{{1, 0}, {2, 30}, {3, 60}}, 3, 1, 30, 0, true, 0, 30, 30},
      {{{1, 0}, {2, 30}, {3, 60}}, 3, 2, 20, 5, true, 110, 55, 55},
      {{{1, 100}, {2, 0}}, 1, 1, 50, 0, false, 0, 0, 0},
      {{{1, 100}, {2, 0}}, 1, 2, 0, 0, false, 0, 0, 0},
      {{{1, 100}, {2, 0}}, 1, 2, 101, 0, false, 0, 0, 0},
      {{{1, 100}, {2, 0}}, 1, 3, 10, 0, false, 0, 0, 0},
      {{{1, 100}, {2, kMax - 5}}, 1, 2, 5, 1, false, 0, 0, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ProjectionCase& c = cases[i];
    const auto p = QueuePressure(c.loads).Project(c.from, c.to, c.cost, c.extra);
    ASSERT_EQ(p.has_value(), c.exists) << "case " << i;
    if (!p) {
      continue;
    }
    EXPECT_EQ(p->score, (PressureScore{0, c.score})) << "case " << i;
    EXPECT_EQ(p->target_load, c.target_load) << "case " << i;
    EXPECT_EQ(p->max_load, c.max_load) << "case " << i;
    auto after = c.loads;
    after[c.from] -= c.cost;
    after[c.to] += c.cost + c.extra;
    EXPECT_EQ(p->score, Fresh(after)) << "case " << i << ": the one-pass projection is exact";
  }
}

TEST(KernelQueuePressure, ProjectionMatchesRecomputationOnWideLoads) {
  std::map<std::uint32_t, std::uint64_t> loads;
  // The loads are 40 different multiples of kMax / 200, so their differences add up to more than
  // 53 times kMax and need the high word. No load exceeds 96 / 200 of kMax, which leaves room for
  // adding half of another load.
  for (std::uint32_t w = 0; w < 40; ++w) loads[w] = (w * 7919u) % 97u * (kMax / 200);
  const QueuePressure pressure(loads);
  for (std::uint32_t from = 0; from < 40; from += 3) {
    for (std::uint32_t to = 1; to < 40; to += 5) {
      const auto p = pressure.Project(from, to, loads[from] / 2 + 1, 3);
      // A move within one worker has no projection, and worker 0 has load 0, from which the cost
      // of 1 cannot be taken.
      if (from == to || loads[from] == 0) continue;
      ASSERT_TRUE(p.has_value());
      auto after = loads;
      after[from] -= loads[from] / 2 + 1;
      after[to] += loads[from] / 2 + 1 + 3;
      EXPECT_EQ(p->score, Fresh(after));
    }
  }
}

TEST(KernelQueuePressure, TooManyWorkers) {
  std::map<std::uint32_t, std::uint64_t> loads;
  for (std::uint32_t w = 0; w < 257; ++w) loads[w] = w;
  const QueuePressure pressure(loads);
  // The loads 0 to 256 all differ, so a computed score could not be zero: above 256 workers no
  // pressure is calculated. The move below is refused for the same reason, since worker 256 could
  // otherwise spare a cost of 1.
  EXPECT_EQ(pressure.Score(), (PressureScore{0, 0}));
  EXPECT_FALSE(pressure.Project(256, 0, 1, 0).has_value());
}

}  // namespace
}  // namespace ostrel::core::detail
