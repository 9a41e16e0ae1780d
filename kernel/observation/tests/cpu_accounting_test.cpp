/*
 * Checks how CpuSampler turns successive CPU tick counts into shares of the interval between them.
 * Observe compares a sample with the one kept from before, so the tests are sequences in which an
 * early call sets the base for later ones. A first or refused sample gives a snapshot with a
 * reason instead of shares, but still advances the sequence.
 */
#include <gtest/gtest.h>

#include "ostrel/core/cpu_accounting.h"

namespace ostrel::core {
namespace {

// The online and allowed sets are filled from the keys of ticks before ticks is moved away, so a
// sample agrees with itself until a test alters one part.
RawSample Sample(std::uint64_t monotonic_ns, CpuTickMap ticks, std::uint64_t generation = 1) {
  RawSample sample;
  sample.boot_id = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";
  sample.generation = generation;
  sample.monotonic_ns = monotonic_ns;
  for (const auto& [cpu, t] : ticks) {
    sample.online_cpus.insert(cpu);
    sample.allowed_cpus.insert(cpu);
  }
  sample.ticks = std::move(ticks);
  return sample;
}

constexpr std::uint64_t kSecond = 1'000'000'000;
const CpuTicks kStart{100, 10, 50, 1000, 5, 1, 1, 0, 0, 0};

CpuTicks After(CpuTicks t, std::uint64_t user, std::uint64_t system, std::uint64_t idle) {
  t.user += user;
  t.system += system;
  t.idle += idle;
  return t;
}

TEST(KernelCpuAccounting, TwoSamplesGiveTheSharesOfTheInterval) {
  CpuSampler sampler;
  const ActivitySnapshot base = sampler.Observe(Sample(kSecond, {{0, kStart}, {1, kStart}}));
  EXPECT_EQ(base.reason, "baseline");
  EXPECT_FALSE(base.valid);
  EXPECT_EQ(base.sequence, 1u);

  // Both CPUs gain 100 ticks, so one tick is one percent. CPU 0 gains 50 user and 25 system for 75
  // useful; on CPU 1 irq and softirq together make the 20 of interrupt.
  CpuTicks cpu1 = kStart;
  cpu1.irq += 10;
  cpu1.softirq += 10;
  cpu1.iowait += 20;
  cpu1.steal += 10;
  cpu1.idle += 50;
  const ActivitySnapshot s = sampler.Observe(Sample(2 * kSecond, {{0, After(kStart, 50, 25, 25)}, {1, cpu1}}));
  ASSERT_TRUE(s.valid) << s.reason;
  EXPECT_EQ(s.reason, "valid");
  EXPECT_EQ(s.sequence, 2u);
  EXPECT_EQ(s.interval_ns, kSecond);
  ASSERT_EQ(s.cores.size(), 2u);
  EXPECT_EQ(s.cores[0].cpu, 0u);
  EXPECT_DOUBLE_EQ(s.cores[0].useful_percent, 75.0);
  EXPECT_DOUBLE_EQ(s.cores[0].idle_percent, 25.0);
  EXPECT_DOUBLE_EQ(s.cores[0].interrupt_percent, 0.0);
  EXPECT_DOUBLE_EQ(s.cores[0].iowait_percent, 0.0);
  EXPECT_DOUBLE_EQ(s.cores[0].steal_percent, 0.0);
  EXPECT_DOUBLE_EQ(s.cores[1].interrupt_percent, 20.0);
  EXPECT_DOUBLE_EQ(s.cores[1].iowait_percent, 20.0);
  EXPECT_DOUBLE_EQ(s.cores[1].steal_percent, 10.0);
  EXPECT_DOUBLE_EQ(s.cores[1].idle_percent, 50.0);
}

struct IntervalCase {
  const char* name;
  CpuTicks later;
  const char* reason;
};

TEST(KernelCpuAccounting, RefusedIntervalsKeepTheNewBase) {
  CpuTicks reset = kStart;
  reset.idle -= 1;
  // Guest time is also counted as user time, so guest cannot rise by 6 while user rises by 5.
  CpuTicks guest_jump = After(kStart, 5, 0, 10);
  guest_jump.guest += 6;
  CpuTicks guest_backwards = After(kStart, 5, 0, 5);
  CpuTicks guest_base = kStart;
  guest_base.guest = 10;
  const std::vector<IntervalCase> cases = {
      {"idle went backwards", reset, "counter_reset"},
      {"guest rose more than user", guest_jump, "invalid_guest_delta"},
      {"no ticks", kStart, "no_accounting_ticks"},
  };
  for (const IntervalCase& c : cases) {
    CpuSampler sampler;
    sampler.Observe(Sample(kSecond, {{0, kStart}, {1, kStart}}));
    // CPU 0 gets a good interval and CPU 1 the faulty one, so a row already exists when the
    // failure is found. One bad CPU voids the whole snapshot.
    const ActivitySnapshot refused = sampler.Observe(Sample(2 * kSecond, {{0, After(kStart, 1, 1, 1)}, {1, c.later}}));
    EXPECT_FALSE(refused.valid) << c.name;
    EXPECT_EQ(refused.reason, c.reason) << c.name;
    EXPECT_TRUE(refused.cores.empty()) << c.name << ": rows computed before the failure are removed";
    EXPECT_EQ(refused.interval_ns, kSecond) << c.name;

    const ActivitySnapshot next =
        sampler.Observe(Sample(3 * kSecond, {{0, After(kStart, 2, 2, 2)}, {1, After(c.later, 1, 0, 1)}}));
    EXPECT_TRUE(next.valid) << c.name << ": the refused sample is the base of the next interval: " << next.reason;
  }

  CpuSampler sampler;
  sampler.Observe(Sample(kSecond, {{0, guest_base}}));
  EXPECT_EQ(sampler.Observe(Sample(2 * kSecond, {{0, guest_backwards}})).reason, "counter_reset")
      << "a guest counter that went backwards is a reset";
}

TEST(KernelCpuAccounting, ContextAndClockRules) {
  CpuSampler sampler;
  RawSample bad = Sample(kSecond, {{0, kStart}});
  // Allowed CPUs must all be online, and CPU 1 is not.
  bad.allowed_cpus = {0, 1};
  const ActivitySnapshot refused = sampler.Observe(bad);
  EXPECT_EQ(refused.reason, "invalid_sample");
  EXPECT_EQ(refused.sequence, 1u) << "the sequence advances even for a refused sample";

  sampler.Observe(Sample(kSecond, {{0, kStart}}));
  // A new generation makes its sample the base, so the next one gives a valid interval at once. A
  // clock that stands still shares the reason "rebaseline" but leaves no base, and the call after
  // it answers "baseline".
  EXPECT_EQ(sampler.Observe(Sample(2 * kSecond, {{0, After(kStart, 1, 1, 1)}}, 2)).reason, "rebaseline");
  EXPECT_TRUE(sampler.Observe(Sample(3 * kSecond, {{0, After(kStart, 2, 2, 2)}}, 2)).valid);

  EXPECT_EQ(sampler.Observe(Sample(3 * kSecond, {{0, After(kStart, 3, 3, 3)}}, 2)).reason, "rebaseline");
  EXPECT_EQ(sampler.Observe(Sample(4 * kSecond, {{0, After(kStart, 4, 4, 4)}}, 2)).reason, "baseline")
      << "a non-advancing clock forgets the previous sample";

  // Reset drops the base but not the sequence: the next Observe is the seventh on this sampler.
  sampler.Reset();
  const ActivitySnapshot after_reset = sampler.Observe(Sample(5 * kSecond, {{0, After(kStart, 5, 5, 5)}}, 2));
  EXPECT_EQ(after_reset.reason, "baseline");
  EXPECT_EQ(after_reset.sequence, 7u);

  // These counters also lie below the base, yet the answer is not "counter_reset": a sample is
  // judged by itself before it is compared.
  RawSample bad_ticks = Sample(6 * kSecond, {{0, CpuTicks{1, 0, 0, 0, 0, 0, 0, 0, 2, 0}}}, 2);
  EXPECT_EQ(sampler.Observe(bad_ticks).reason, "invalid_sample");
  RawSample missing = Sample(6 * kSecond, {{0, kStart}}, 2);
  missing.online_cpus.insert(1);
  EXPECT_EQ(sampler.Observe(missing).reason, "invalid_sample");
  RawSample elsewhere = Sample(6 * kSecond, {{0, kStart}, {2, kStart}}, 2);
  elsewhere.online_cpus = {0, 1};
  elsewhere.allowed_cpus = {0, 1};
  EXPECT_EQ(sampler.Observe(elsewhere).reason, "invalid_sample")
      << "counters of a CPU that is not online do not stand in for one that is";
  RawSample bad_id = Sample(6 * kSecond, {{0, kStart}}, 2);
  bad_id.boot_id = "not a boot id";
  EXPECT_EQ(sampler.Observe(bad_id).reason, "invalid_sample");
}

}  // namespace
}  // namespace ostrel::core
