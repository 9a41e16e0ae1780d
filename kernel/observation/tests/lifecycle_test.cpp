/*
 * Checks how a suspended machine is noticed. A reader gives windows of one boot-time reading
 * between two monotonic ones; the fence compares the offset between the clocks from window to
 * window and, once lost, stays so until it is reset. A worker placement wrapped around another
 * uses such a fence to decide whether it may be entered and is still current. Scripted readings
 * let the tests choose the numbers, apart from a few calls to the machine's own clocks.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ostrel/core/linux_lifecycle.h"

namespace ostrel::core {
namespace {

// Hands out scripted windows, then nothing.
struct ScriptedWindows {
  // Shared with the readers handed out, so a test can see how many windows are left after a fence
  // has used some.
  std::shared_ptr<std::deque<std::optional<LinuxLifecycleWindow>>> windows =
      std::make_shared<std::deque<std::optional<LinuxLifecycleWindow>>>();

  void Add(std::uint64_t m1, std::uint64_t b, std::uint64_t m2) { windows->push_back(LinuxLifecycleWindow{m1, b, m2}); }
  LinuxLifecycleReader Reader() const {
    return [w = windows]() -> std::optional<LinuxLifecycleWindow> {
      if (w->empty()) return std::nullopt;
      auto next = w->front();
      w->pop_front();
      return next;
    };
  }
};

struct FenceCase {
  const char* name;
  std::vector<LinuxLifecycleWindow> windows;
  std::vector<bool> answers;
};

TEST(KernelLifecycleFence, WindowTable) {
  // A window bounds the offset between the clocks: 100, 1000, 150 puts it from 850 to 900. A next
  // window of 840 to 900 agrees; 4790 to 4800 does not. The suspend row's third window would fit
  // again at 890 to 900, but the fence is already lost. Where monotonic went back, the offset
  // agrees and only 140 coming before 150 is refused.
  const std::vector<FenceCase> cases = {
      {"offset stays inside", {{100, 1000, 150}, {200, 1100, 260}}, {true, true}},
      {"suspend moves the offset", {{100, 1000, 150}, {200, 5000, 210}, {300, 1200, 310}}, {true, false, false}},
      {"readings more than 1 ms apart", {{100, 1000, 1'000'101}}, {false}},
      {"readings exactly 1 ms apart", {{100, 2'000'000, 1'000'100}}, {true}},
      {"monotonic went back", {{100, 1000, 150}, {140, 1040, 160}}, {true, false}},
      {"boot time below monotonic", {{100, 99, 150}}, {false}},
      {"zero reading", {{0, 10, 5}}, {false}},
      {"second reading before first", {{100, 1000, 90}}, {false}},
  };
  for (const FenceCase& c : cases) {
    ScriptedWindows script;
    for (const auto& w : c.windows) script.Add(w.first_monotonic_ns, w.boottime_ns, w.second_monotonic_ns);
    LinuxLifecycleFence fence(script.Reader());
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      EXPECT_EQ(fence.Current(), c.answers[i]) << c.name << " window " << i;
    }
  }
}

TEST(KernelLifecycleFence, LostIsStickyUntilReset) {
  ScriptedWindows script;
  script.Add(100, 1000, 150);
  script.Add(200, 5000, 210);
  // These two windows give offsets of 4750 to 4800 and 4790 to 4800, which agree with each other
  // but not with the first window's 850 to 900.
  script.Add(300, 5100, 350);
  script.Add(400, 5200, 410);
  LinuxLifecycleFence fence(script.Reader());
  EXPECT_TRUE(fence.Current());
  EXPECT_FALSE(fence.Current());
  EXPECT_FALSE(fence.Current()) << "lost without consulting the reader again";
  EXPECT_EQ(script.windows->size(), 2u);
  fence.Reset();
  EXPECT_TRUE(fence.Current()) << "a reset starts a new baseline";
  EXPECT_TRUE(fence.Current()) << "the new baseline is the offset after the suspend";
}

// Clock readings given in turn: monotonic, boot time, monotonic for each window.
LinuxClockReader ScriptedClock(std::vector<std::optional<std::uint64_t>> readings) {
  // The clock id is ignored, so the list has to follow the order in which the clocks are read.
  auto left = std::make_shared<std::deque<std::optional<std::uint64_t>>>(readings.begin(), readings.end());
  return [left](clockid_t) -> std::optional<std::uint64_t> {
    if (left->empty()) return std::nullopt;
    const auto next = left->front();
    left->pop_front();
    return next;
  };
}

TEST(KernelLifecycleWindow, AWindowTooWideIsReadAgainAndTheTightestGiven) {
  constexpr std::uint64_t kHeldUp = 3'000'000;  // the thread lost the processor for 3 ms
  struct Case {
    const char* name;
    std::vector<std::optional<std::uint64_t>> readings;
    std::optional<std::uint64_t> first_monotonic;  // of the window given; none: no window
  };
  // The width of each try decides. In the second row the first try spans 3 ms and the next only 50
  // ns, so the later is given. In the third row every try stays wide, and the second wins by 1 ns.
  const Case cases[] = {
      {"tight at once", {100, 1000, 150, 999, 999, 999}, 100},
      {"held up, then tight", {100, 1000, 100 + kHeldUp, 5'000'000, 5'000'900, 5'000'050}, 5'000'000},
      {"held up every time: the tightest",
       {100, 1000, 100 + kHeldUp, 10'000'000, 10'000'100, 10'000'000 + kHeldUp - 1, 20'000'000, 20'000'100,
        20'000'000 + kHeldUp, 30'000'000, 30'000'100, 30'000'000 + kHeldUp},
       10'000'000},
      {"a failed reading", {100, std::nullopt, 150}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<LinuxLifecycleWindow> window = ReadLinuxLifecycleWith(ScriptedClock(c.readings));
    ASSERT_EQ(window.has_value(), c.first_monotonic.has_value()) << c.name;
    if (window) EXPECT_EQ(window->first_monotonic_ns, *c.first_monotonic) << c.name;
  }
  // The fence still refuses a window that stayed too wide.
  std::vector<std::optional<std::uint64_t>> held;
  // Counting from 1 keeps the readings above zero, which the fence refuses for its own reason;
  // here the 3 ms width must be what fails.
  for (std::uint64_t at = 1; at <= kLifecycleWindowAttempts; ++at) {
    held.insert(held.end(), {at * 10'000'000, at * 10'000'000 + 100, at * 10'000'000 + kHeldUp});
  }
  LinuxLifecycleFence fence([held] { return ReadLinuxLifecycleWith(ScriptedClock(held)); });
  EXPECT_FALSE(fence.Current());
}

TEST(KernelLifecycleFence, ReaderFailures) {
  // A missing reader and a throwing one both count as lost; the exception does not reach the
  // caller.
  EXPECT_FALSE(LinuxLifecycleFence({}).Current());
  LinuxLifecycleFence throwing([]() -> std::optional<LinuxLifecycleWindow> { throw std::runtime_error("clock"); });
  EXPECT_FALSE(throwing.Current());
  LinuxLifecycleFence local(&ReadLocalLinuxLifecycle);
  EXPECT_TRUE(local.Current());
  EXPECT_TRUE(local.Current());
}

// Records what the lifecycle placement asks of the placement it wraps.
struct RecordingPlacement : WorkerPlacement {
  struct Log {
    int enters = 0;
    int leaves = 0;
  };
  // The log is shared because the wrapper owns the placement, and the counts are read from
  // outside.
  explicit RecordingPlacement(std::shared_ptr<Log> log, bool enter_ok = true) : log(std::move(log)), enter_ok(enter_ok) {}
  bool Enter(std::uint32_t) override {
    ++log->enters;
    return enter_ok;
  }
  bool Current() override { return true; }
  bool Leave() override {
    ++log->leaves;
    // False tells the inner answer apart from the true that the wrapper gives when it never
    // entered the inner one.
    return false;
  }
  std::shared_ptr<Log> log;
  bool enter_ok;
};

TEST(KernelLifecyclePlacement, EntersOnceAndLeavesOnce) {
  auto log = std::make_shared<RecordingPlacement::Log>();
  ScriptedWindows script;
  // All three windows give the offset 850 to 900, so nothing but the end of the script makes the
  // fence lose.
  for (int i = 0; i < 3; ++i) script.Add(100 + i * 100, 1000 + i * 100, 150 + i * 100);
  auto placement = MakeLifecycleWorkerPlacement(std::make_unique<RecordingPlacement>(log), script.Reader());
  ASSERT_TRUE(placement);
  EXPECT_TRUE(placement->Enter(3));
  EXPECT_FALSE(placement->Enter(3)) << "a placement is entered at most once";
  EXPECT_TRUE(placement->Current());
  EXPECT_FALSE(placement->Current()) << "the reader ran out: the lifecycle is lost";
  EXPECT_FALSE(placement->Leave()) << "the inner placement's answer";
  EXPECT_FALSE(placement->Leave()) << "leaving twice answers the first result";
  EXPECT_EQ(log->enters, 1);
  EXPECT_EQ(log->leaves, 1);
}

TEST(KernelLifecyclePlacement, LostFenceAtEnterNeverTouchesInner) {
  auto log = std::make_shared<RecordingPlacement::Log>();
  ScriptedWindows empty;
  auto placement = MakeLifecycleWorkerPlacement(std::make_unique<RecordingPlacement>(log), empty.Reader());
  ASSERT_TRUE(placement);
  EXPECT_FALSE(placement->Enter(0));
  EXPECT_FALSE(placement->Current());
  // There is nothing to undo, so leaving succeeds without the inner placement.
  EXPECT_TRUE(placement->Leave());
  EXPECT_EQ(log->enters, 0);
  EXPECT_EQ(log->leaves, 0);

  EXPECT_EQ(MakeLifecycleWorkerPlacement(std::make_unique<RecordingPlacement>(log), {}), nullptr);
  EXPECT_EQ(MakeLifecycleWorkerPlacement(nullptr, empty.Reader()), nullptr);
}

TEST(KernelLifecyclePlacement, RefusedInnerEnterIsStillUndone) {
  auto log = std::make_shared<RecordingPlacement::Log>();
  ScriptedWindows script;
  // One window gets the fence past its first check, so the inner Enter is reached and refuses.
  // Leave is still passed on, since a refused Enter may have taken effect in part.
  script.Add(100, 1000, 150);
  auto placement = MakeLifecycleWorkerPlacement(std::make_unique<RecordingPlacement>(log, false), script.Reader());
  EXPECT_FALSE(placement->Enter(1));
  placement->Leave();
  EXPECT_EQ(log->leaves, 1);
  EXPECT_GT(MemoryBudgetMonotonicNs(), 0u);
}

}  // namespace
}  // namespace ostrel::core
