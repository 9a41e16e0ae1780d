/*
 * Tests the tracker that answers session changes with a sound and a journal lock, and the
 * controller that stops a held keep-awake process. The tracker is driven by a table of steps. The
 * controller mostly gets a fake process and a clock moved by hand, so its waiting time costs no
 * real time; one test stops a real process.
 */
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/shell/caffeinate.h>
#include <diro/shell/session_reaction.h>

#include <gtest/gtest.h>

#include <csignal>

namespace diro::shell {
namespace {

// Each case feeds its steps in order to one tracker, since an answer depends on the status and
// user before it. After a refresh of user-a's session, user-a signing in again is silent, but
// user-b plays sessionUnlocked and locks the journal.
TEST(SessionReaction, PlaysAndLocksAsTheSessionChanges) {
  using S = DiroAuthStatus;
  using E = sound::DiroOsSoundEvent;
  struct Step {
    S status;
    std::optional<std::string> uid;
    // No value means that the step must be silent.
    std::optional<E> sound;
    bool lock;
  };
  struct Case {
    const char* what;
    S startStatus;
    std::optional<std::string> startUid;
    std::vector<Step> steps;
  };
  const std::string a = "user-a";
  const std::string b = "user-b";
  const Case cases[] = {
      {"restored at start-up", S::restoring, std::nullopt, {{S::signedIn, a, E::sessionUnlocked, false}}},
      {"fresh sign-in", S::signedOut, std::nullopt,
       {{S::busy, std::nullopt, std::nullopt, true}, {S::signedIn, a, E::authenticationSucceeded, false}}},
      {"token refresh of the same user", S::signedIn, a,
       {{S::restoring, a, std::nullopt, false}, {S::signedIn, a, std::nullopt, false}}},
      {"refresh that ends with another user", S::signedIn, a,
       {{S::restoring, a, std::nullopt, false}, {S::signedIn, b, E::sessionUnlocked, true}}},
      {"sign-out", S::signedIn, a, {{S::signedOut, std::nullopt, E::sessionLocked, true}}},
      {"nothing to restore at start-up", S::restoring, std::nullopt, {{S::signedOut, std::nullopt, std::nullopt, true}}},
      {"refresh that fails into sign-out", S::signedIn, a,
       {{S::restoring, a, std::nullopt, false}, {S::signedOut, std::nullopt, E::sessionLocked, true}}},
      {"error after signed in", S::signedIn, a, {{S::error, a, std::nullopt, true}}},
      {"another user signs in over the first", S::signedIn, a,
       {{S::busy, a, std::nullopt, false}, {S::signedIn, b, E::authenticationSucceeded, true}}},
      {"a notification without a change", S::signedIn, a, {{S::signedIn, a, std::nullopt, false}}},
  };
  for (const Case& c : cases) {
    DiroSessionReactionTracker tracker(c.startStatus, c.startUid);
    int index = 0;
    for (const Step& step : c.steps) {
      DiroSessionReaction reaction = tracker.next(step.status, step.uid);
      EXPECT_EQ(reaction.sound, step.sound) << c.what << ", step " << index;
      EXPECT_EQ(reaction.lockJournal, step.lock) << c.what << ", step " << index;
      ++index;
    }
  }
}

// A process that the test ends by hand; it ignores SIGTERM when asked to.
class FakeProcess : public DiroCaffeinateProcess {
 public:
  FakeProcess(bool ignoresTerm, std::vector<int>& signals) : signals(signals), ignoresTerm_(ignoresTerm) {}
  void kill(int signal) override {
    signals.push_back(signal);
    // A process that obeys ends inside this call, so its exit callbacks run before kill() returns.
    // One that ignores SIGTERM stays until SIGKILL.
    if (signal == SIGKILL || !ignoresTerm_) exit();
  }
  bool hasExited() const override { return exited_; }
  void onExit(std::function<void()> callback) override {
    // A callback that comes after the exit is run at once, as no later exit would call it.
    if (exited_) {
      callback();
    } else {
      callbacks_.push_back(std::move(callback));
    }
  }
  void exit() {
    exited_ = true;
    for (auto& callback : callbacks_) callback();
    // Emptied so that a second exit() does not run the same callbacks again.
    callbacks_.clear();
  }
  // Outlives the process, which the controller lets go once it has stopped.
  std::vector<int>& signals;

 private:
  bool ignoresTerm_;
  bool exited_ = false;
  std::vector<std::function<void()>> callbacks_;
};

TEST(Caffeinate, DisableStopsTheHeldProcessOnce) {
  platform::ManualClock clock;
  std::vector<int> signals;
  DiroSystemdCaffeinateController controller(
      [&](const std::filesystem::path&, const std::vector<std::string>&) {
        return std::make_unique<FakeProcess>(false, signals);
      },
      clock);
  controller.hold("/usr/bin/systemd-inhibit", {"sleep", "infinity"});
  auto first = platform::runUntilComplete(controller.disable());
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.message, "Caffeinate is off. Normal idle sleep is restored.");
  // Nothing is held any more, which still counts as success but has its own message.
  auto second = platform::runUntilComplete(controller.disable());
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(second.message, "Caffeinate is already off. Normal sleep is available.");
  platform::runUntilComplete(controller.close());
  platform::runUntilComplete(controller.close());
  // Two calls of disable() make two, and the two calls of close() together add just one.
  EXPECT_EQ(controller.disableCount(), 3);
  // The process ended on its first SIGTERM, and none of the later calls sent another signal.
  EXPECT_EQ(signals, std::vector<int>{SIGTERM});
}

TEST(Caffeinate, AProcessThatIgnoresTermIsKilledAfterTwoSeconds) {
  platform::ManualClock clock;
  std::vector<int> signals;
  DiroSystemdCaffeinateController controller(
      [&](const std::filesystem::path&, const std::vector<std::string>&) {
        return std::make_unique<FakeProcess>(true, signals);
      },
      clock);
  controller.hold("/usr/bin/systemd-inhibit", {});
  std::optional<DiroCaffeinateResult> result;
  // A named lambda: the coroutine refers to its captures until it ends.
  auto stop = [&]() -> platform::Task<void> { result = co_await controller.disable(); };
  // Started without waiting for its end, so that the test can move the clock while the controller
  // waits for the process.
  platform::spawn(stop());
  platform::drainMainLoop();
  EXPECT_EQ(signals, std::vector<int>{SIGTERM});
  // One millisecond short of the two seconds, so the controller must still be waiting; the next
  // millisecond brings the SIGKILL.
  clock.advance(std::chrono::milliseconds(1999));
  platform::drainMainLoop();
  EXPECT_FALSE(result.has_value());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return result.has_value(); }, std::chrono::seconds(5)));
  // The extra parentheses keep the comma within the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<int>{SIGTERM, SIGKILL}), signals);
  EXPECT_TRUE(result->ok);
}

TEST(Caffeinate, RealProcessIsStoppedAndTheUnavailableControllerSaysWhy) {
  DiroSystemdCaffeinateController controller(&startIoCaffeinateProcess);
  // Left alone it would run for 30 seconds, so that a prompt end is the controller's doing.
  controller.hold("/bin/sleep", {"30"});
  auto result = platform::runUntilComplete(controller.disable());
  EXPECT_TRUE(result.ok);
  EXPECT_FALSE(controller.holdsProcess());
  DiroUnavailableCaffeinateController unavailable;
  auto refused = platform::runUntilComplete(unavailable.disable());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "Caffeinate is available only in the native Linux DIRO session.");
  // A program that cannot be started is reported by hold() itself, not by a later disable().
  EXPECT_THROW(controller.hold("/nonexistent/keep-awake", {}), StateError);
}

}  // namespace
}  // namespace diro::shell
