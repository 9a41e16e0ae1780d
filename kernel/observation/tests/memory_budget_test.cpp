/*
 * Checks how a memory budget is derived from meminfo text, an optional pressure file and an
 * optional scope. The two text tables exercise the parsers alone. The fixture tests then run
 * LinuxMemoryBudgetController over a temporary tree with an injected clock and compare the status
 * number, budget and lease of each Capture. A nonzero status comes with a budget of zero wherever
 * both are checked. The controller remembers when its last capture finished, so the order of
 * captures and the clock values matter. The last test reads the running machine's meminfo.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>

#include "fixture_tree.h"
#include "ostrel/core/linux_memory_budget.h"

namespace ostrel::core {
namespace {

using detail::ParseMemAvailable;
using detail::ParseMemoryPressure;

constexpr std::uint64_t kMiB = 1024 * 1024;
// Without a newline, because this is the id handed to the controller; SetUp adds the newline when
// it writes the file.
constexpr const char* kBootId = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";

// Puts the given line between a fixed total of 16000000 kB and a trailing line. A caller may pass
// two lines joined by a newline, as the duplicate case does.
std::string MemInfo(const std::string& available_line) {
  return "MemTotal:       16000000 kB\nMemFree:         2000000 kB\n" + available_line + "\nBuffers: 1 kB\n";
}

TEST(KernelMemoryBudgetText, MemInfoTable) {
  // Values are kB and come back as bytes, so 1000000 becomes 1000000 x 1024. Spaces and tabs both
  // separate fields, but the unit must be exactly "kB" with nothing after it. 2^54 kB would be
  // 2^64 bytes, one past what 64 bits hold. A total must be present and above zero, since the
  // available figure is checked against it: 16000001 is refused for exceeding it by one.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {MemInfo("MemAvailable:    1000000 kB"), 1'000'000ull * 1024},
      {MemInfo("MemAvailable:\t300000\tkB"), 300'000ull * 1024},
      {MemInfo("MemAvailable:    1000000 KB"), std::nullopt},
      {MemInfo("MemAvailable:    1000000"), std::nullopt},
      {MemInfo("MemAvailable:    1000000kB"), std::nullopt},
      {MemInfo("MemAvailable:    1000000 kB extra"), std::nullopt},
      {MemInfo("MemAvailable:    -1 kB"), std::nullopt},
      {MemInfo("MemAvailable:    18014398509481984 kB"), std::nullopt},  // 2^54
      {MemInfo("MemAvailable:    16000001 kB"), std::nullopt},            // above the total
      {MemInfo("MemAvailable:    1 kB\nMemAvailable:    1 kB"), std::nullopt},
      {"MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
      {"MemFree: 5 kB\nMemAvailable: 1 kB\n", std::nullopt},
      {"MemTotal: 10 kB\r\nMemAvailable: 1 kB\r\n", std::nullopt},
      {"MemTotal: 10 kB\nMemAvailableX: 1 kB\n", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseMemAvailable(text), expected) << text;
}

// Both rows at zero: the smallest text that the pressure parser accepts without reporting load.
constexpr const char* kQuiet =
    "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";

TEST(KernelMemoryBudgetText, PressureTable) {
  struct Case {
    std::string text;
    bool accepted;
    // Expected avg10 values in hundredths of a percent; compared just for accepted texts, so
    // refused cases leave them at 0.
    std::uint32_t some, full;
  };
  // Percentages become whole hundredths: 12.34 gives 1234 and 100.00 gives 10000. The two rows may
  // come in either order, with blank lines or doubled spaces. Otherwise the format is strict: 1.5
  // lacks its second decimal, 100.01 is above the maximum, and a repeated, missing or unknown
  // field refuses the text. A bad total does so too, although the result carries just the avg10
  // values.
  const std::vector<Case> cases = {
      {kQuiet, true, 0, 0},
      {"some avg10=12.34 avg60=1.00 avg300=0.50 total=99\n\nfull avg10=100.00 avg60=0.00 avg300=0.00 total=1", true,
       1234, 10000},
      {"full avg10=5.00 avg60=0.00 avg300=0.00 total=0\nsome  avg10=1.00  avg60=0.00 avg300=0.00 total=0\n", true, 100,
       500},
      {"some avg10=100.01 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0", false, 0, 0},
      {"some avg10=1.5 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0", false, 0, 0},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", false, 0, 0},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nsome avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"
       "full avg10=0.00 avg60=0.00 avg300=0.00 total=0",
       false, 0, 0},
      {"some avg10=0.00 avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0",
       false, 0, 0},
      {"some avg10=0.00 avg60=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0", false, 0, 0},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=x\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0", false, 0, 0},
      {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0 avg5=1.00\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0",
       false, 0, 0},
      {"half avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto pressure = ParseMemoryPressure(c.text);
    ASSERT_EQ(pressure.has_value(), c.accepted) << c.text;
    if (pressure) {
      EXPECT_EQ(pressure->some_avg10, c.some) << c.text;
      EXPECT_EQ(pressure->full_avg10, c.full) << c.text;
    }
  }
}

// The smallest valid policy. Lease, pressure and scope keep their defaults, which means switched
// off, so a test turns on just what it needs. A fixture capture takes 10 ns, well within the bound
// of 100.
LinuxMemoryBudgetPolicy PlainPolicy() {
  LinuxMemoryBudgetPolicy policy;
  policy.max_budget_bytes = 512 * kMiB;
  policy.reserve_bytes = 256 * kMiB;
  policy.max_capture_ns = 100;
  return policy;
}

// A fixture machine under a temporary root and a clock that advances by 10 ns per reading.
class BudgetFixture : public ::testing::Test {
 protected:
  // Called again by hand in the status table, where cases delete or overwrite these files.
  void SetUp() override {
    tree.Write("proc/sys/kernel/random/boot_id", std::string(kBootId) + "\n");
    tree.Write("proc/meminfo", MemInfo("MemAvailable:    1000000 kB"));
    tree.Write("proc/pressure/memory", kQuiet);
  }
  // The clock lambda reads the fixture's `now`, so a test can shift time after building the
  // controller. For the same reason the controller must not outlive the fixture.
  LinuxMemoryBudgetController Make(LinuxMemoryBudgetPolicy policy, LinuxMemoryScopeReader scope = {}) {
    return LinuxMemoryBudgetController(kBootId, std::move(policy), MakeLinuxMemoryBudgetReader(tree.root()),
                                       [this] { return now += 10; }, std::move(scope));
  }
  testing::FixtureTree tree;
  std::uint64_t now = 1000;
};

TEST_F(BudgetFixture, BudgetIsAvailableLessReserveUpToTheCap) {
  auto controller = Make(PlainPolicy());
  LinuxMemoryBudgetReading r = controller.Capture();
  EXPECT_EQ(r.status, 0u);
  // 1000000 kB is 1024000000 bytes. Less the reserve of 268435456 that leaves 755564544, which is
  // above 512 MiB, so the cap decides.
  EXPECT_EQ(r.budget_bytes, 512 * kMiB);
  // Starting from 1000 with steps of 10, these two values show that a capture reads the clock
  // twice: once at its start and once at its end.
  EXPECT_EQ(r.started_ns, 1010u);
  EXPECT_EQ(r.finished_ns, 1020u);
  EXPECT_EQ(r.lease.expires_ns, 0u) << "no lease without a lease length";

  tree.Write("proc/meminfo", MemInfo("MemAvailable:    300000 kB"));
  r = controller.Capture();
  EXPECT_EQ(r.status, 0u);
  // 307200000 - 268435456 = 38764544 bytes, below the cap, so the difference itself is the budget.
  EXPECT_EQ(r.budget_bytes, 300'000ull * 1024 - 256 * kMiB);

  tree.Write("proc/meminfo", MemInfo("MemAvailable:    200000 kB"));
  r = controller.Capture();
  EXPECT_EQ(r.status, 0u);
  // 204800000 bytes is less than the reserve. The unsigned difference must stop at zero instead of
  // wrapping to a huge budget, and this still counts as a successful capture.
  EXPECT_EQ(r.budget_bytes, 0u) << "available below the reserve";
}

struct StatusCase {
  const char* name;
  // Gets both the tree and the policy, because a case may need to spoil a file, a setting or both.
  // It has to run before the controller takes the policy.
  std::function<void(testing::FixtureTree&, LinuxMemoryBudgetPolicy&)> change;
  std::uint32_t status;
};

TEST_F(BudgetFixture, StatusTable) {
  // Status 1 is a refused policy, 2 a file that cannot be read, 3 text that does not parse, 4
  // another boot, 5 a capture outside its time limit and 6 memory pressure. Limits are tested at
  // their edge: a lease of 100 merely equals the capture bound and is refused. A full average of
  // 5.00 is 500 hundredths, which meets the threshold of 500 and so counts as pressure. The slow
  // capture takes 10 ns against a bound of 5.
  const std::vector<StatusCase> cases = {
      {"no reserve", [](auto&, auto& p) { p.reserve_bytes = 0; }, 1},
      {"no capture bound", [](auto&, auto& p) { p.max_capture_ns = 0; }, 1},
      {"lease not beyond the capture bound", [](auto&, auto& p) { p.lease_ns = 100; }, 1},
      {"pressure without a lease", [](auto&, auto& p) { p.use_pressure = true; p.some_threshold = p.full_threshold = 1; }, 1},
      {"threshold above 10000",
       [](auto&, auto& p) { p.lease_ns = 1000; p.use_pressure = true; p.some_threshold = 10001; p.full_threshold = 1; }, 1},
      {"scope path without a scope function", [](auto&, auto& p) { p.lease_ns = 1000; p.scope_path = "/app"; }, 1},
      {"meminfo missing", [](auto& t, auto&) { std::filesystem::remove(t.Path("proc/meminfo")); }, 2},
      {"upper-case unit", [](auto& t, auto&) { t.Write("proc/meminfo", MemInfo("MemAvailable: 1 KB")); }, 3},
      {"carriage returns", [](auto& t, auto&) { t.Write("proc/meminfo", "MemTotal: 10 kB\r\nMemAvailable: 1 kB\r\n"); }, 3},
      {"other boot", [](auto& t, auto&) { t.Write("proc/sys/kernel/random/boot_id", "00000000-0000-0000-0000-000000000000\n"); }, 4},
      {"pressure malformed",
       [](auto& t, auto& p) {
         p.lease_ns = 1000;
         p.use_pressure = true;
         p.some_threshold = p.full_threshold = 100;
         t.Write("proc/pressure/memory", "some avg10=1.5 avg60=0.00 avg300=0.00 total=0\n");
       },
       3},
      {"full pressure at its threshold",
       [](auto& t, auto& p) {
         p.lease_ns = 1000;
         p.use_pressure = true;
         p.some_threshold = 1000;
         p.full_threshold = 500;
         t.Write("proc/pressure/memory",
                 "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=5.00 avg60=0.00 avg300=0.00 total=0\n");
       },
       6},
      {"capture too slow", [](auto&, auto& p) { p.max_capture_ns = 5; }, 5},
  };
  for (const StatusCase& c : cases) {
    SetUp();
    LinuxMemoryBudgetPolicy policy = PlainPolicy();
    c.change(tree, policy);
    // Building the controller succeeds even with an invalid policy; the refusal shows up as status
    // 1 from Capture.
    auto controller = Make(policy);
    const LinuxMemoryBudgetReading r = controller.Capture();
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.budget_bytes, 0u) << c.name;
    // Pressure is found by a reading that otherwise worked, so its lease still gets an issue and
    // an end time. The failures with status 2 and 5 tested further down leave the end at 0.
    if (c.status == 6) {
      EXPECT_EQ(r.lease.issued_ns, r.started_ns) << c.name << ": a pressured reading still carries its (empty) lease";
      EXPECT_EQ(r.lease.expires_ns, r.started_ns + 1000) << c.name;
    }
  }
}

TEST_F(BudgetFixture, BootIdChangingBetweenTheTwoReads) {
  int boot_reads = 0;
  auto local = MakeLinuxMemoryBudgetReader(tree.root());
  LinuxMemoryBudgetController controller(
      kBootId, PlainPolicy(),
      [&](LinuxMemoryBudgetFile file, std::uint64_t limit) {
        // One capture reads the boot id before and after the other files. The first read matches
        // and the second does not, so the values read in between cannot be trusted to belong to
        // one boot.
        if (file == LinuxMemoryBudgetFile::BootId && ++boot_reads == 2) {
          return LinuxReadResult{true, "00000000-0000-0000-0000-000000000000\n", "ok"};
        }
        return local(file, limit);
      },
      [this] { return now += 10; }, {});
  EXPECT_EQ(controller.Capture().status, 4u);
}

TEST_F(BudgetFixture, ClockRules) {
  std::uint64_t fixed = 500;
  LinuxMemoryBudgetController controller(kBootId, PlainPolicy(), MakeLinuxMemoryBudgetReader(tree.root()),
                                         [&] { return fixed; }, {});
  // Start and finish are both 500 here: a capture that takes no measurable time is allowed.
  EXPECT_EQ(controller.Capture().status, 0u);
  EXPECT_EQ(controller.Capture().status, 5u) << "a capture must start after the last one finished";
  // A zero reading is refused with the same status as one that has not moved on.
  fixed = 0;
  EXPECT_EQ(controller.Capture().status, 5u);
}

TEST_F(BudgetFixture, LeaseAndScope) {
  LinuxMemoryBudgetPolicy policy = PlainPolicy();
  policy.lease_ns = 1000;
  policy.scope_path = "/app";
  LinuxMemoryScopeObservation scope{true, "/app", "/app", 300 * kMiB};
  // Captures the observation by reference, so the edits below change what the same controller sees
  // on its next capture.
  auto controller = Make(policy, [&] { return scope; });
  LinuxMemoryBudgetReading r = controller.Capture();
  EXPECT_EQ(r.status, 0u);
  // 300 MiB of headroom less the 256 MiB reserve is 44 MiB. That is smaller than both the cap and
  // what meminfo leaves, so the scope decides.
  EXPECT_EQ(r.budget_bytes, 44 * kMiB) << "the scope headroom less the reserve bounds the budget";
  EXPECT_EQ(r.lease.bytes, 44 * kMiB);
  EXPECT_EQ(r.lease.issued_ns, r.started_ns);
  EXPECT_EQ(r.lease.expires_ns, r.started_ns + 1000);

  // The path still equals the policy's, but the confirmed path does not; both have to agree.
  scope.confirmed_path = "/elsewhere";
  EXPECT_EQ(controller.Capture().status, 4u);
  scope = LinuxMemoryScopeObservation{};
  EXPECT_EQ(controller.Capture().status, 4u) << "an unavailable scope";
}

TEST_F(BudgetFixture, MissingReaderExceptionsAndAnExpiredLease) {
  const auto clock = [this] { return now += 10; };
  EXPECT_EQ(LinuxMemoryBudgetController(kBootId, PlainPolicy(), {}, clock, {}).Capture().status, 2u)
      << "no reader";

  // The exception must not leave Capture. It ends in the same status as a missing reader.
  LinuxMemoryBudgetController throwing_reader(
      kBootId, PlainPolicy(),
      [](LinuxMemoryBudgetFile, std::uint64_t) -> LinuxReadResult { throw std::runtime_error("read"); }, clock, {});
  LinuxMemoryBudgetReading r = throwing_reader.Capture();
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.budget_bytes, 0u);

  LinuxMemoryBudgetPolicy scoped = PlainPolicy();
  scoped.lease_ns = 1000;
  scoped.scope_path = "/app";
  // A scope function that throws gives status 2, while one that answers "unavailable" gives 4 in
  // the test above.
  auto throwing_scope = Make(scoped, []() -> LinuxMemoryScopeObservation { throw std::runtime_error("scope"); });
  r = throwing_scope.Capture();
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.lease.expires_ns, 0u);

  // A lease whose end does not fit in 64 bits would already have expired.
  LinuxMemoryBudgetPolicy leased = PlainPolicy();
  leased.lease_ns = 1000;
  auto late = Make(leased);
  // Capture starts at max - 90 and ends at max - 80, so the clock itself does not wrap. Adding the
  // lease of 1000 to the start would, and that is what gets refused.
  now = std::numeric_limits<std::uint64_t>::max() - 100;
  r = late.Capture();
  EXPECT_EQ(r.status, 5u);
  EXPECT_EQ(r.budget_bytes, 0u);
  EXPECT_EQ(r.lease.expires_ns, 0u);
}

TEST_F(BudgetFixture, RefreshPeriodAndOptionalWork) {
  LinuxMemoryBudgetPolicy policy = PlainPolicy();
  policy.lease_ns = 1'000'000'000;
  policy.max_capture_ns = 100'000'000;
  auto controller = Make(policy);
  // The period plus the longest capture must stay below the lease, so that a new lease arrives
  // before the old one ends. 899999999 + 100000000 is one short of 1000000000; a period of
  // 900000000 reaches it exactly and is refused.
  EXPECT_TRUE(controller.SupportsRefreshPeriod(899'999'999));
  EXPECT_FALSE(controller.SupportsRefreshPeriod(900'000'000));
  EXPECT_FALSE(controller.SupportsRefreshPeriod(0));
  EXPECT_EQ(controller.ObserveOptionalWork().status, 1u) << "pressure is off";
  EXPECT_FALSE(Make(PlainPolicy()).SupportsRefreshPeriod(1)) << "no lease";
}

TEST(KernelMemoryBudget, LocalReaderRefusesWithoutWords) {
  EXPECT_FALSE(ReadLocalLinuxMemoryBudget(LinuxMemoryBudgetFile::MemInfo, 0).ok);
  // One byte above 16384, which the real read below uses successfully.
  EXPECT_FALSE(ReadLocalLinuxMemoryBudget(LinuxMemoryBudgetFile::MemInfo, 16385).ok);
  const LinuxReadResult missing = ReadLinuxMemoryBudgetBelow("/nonexistent-root", LinuxMemoryBudgetFile::BootId, 64);
  EXPECT_FALSE(missing.ok);
  // This reader reports failure through `ok` alone, unlike the observer's reader, which names the
  // cause.
  EXPECT_TRUE(missing.reason.empty());
  const LinuxReadResult meminfo = ReadLocalLinuxMemoryBudget(LinuxMemoryBudgetFile::MemInfo, 16384);
  ASSERT_TRUE(meminfo.ok);
  EXPECT_TRUE(ParseMemAvailable(meminfo.text).has_value()) << "this machine's own meminfo parses";
}

}  // namespace
}  // namespace ostrel::core
