/*
 * Checks that readers asking while a fetch is running share that one run, together with its value
 * or its error. Readers go through one pending object, and a counter inside the fetch shows how
 * many runs really began. The fetch waits 100 ms on a manual clock, so a reader joins a run only
 * if it is spawned before the test advances the clock.
 */
#include <diro/platform/shared_result.h>
#include <diro/platform/timer.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

class SharedPendingTest : public ::testing::Test {
 protected:
  Task<std::string> fetch() {
    // The run takes its number before the wait, so "value 2" can come only from a second run.
    int call = ++starts_;
    co_await delay(clock_, 100ms);
    if (fail_) throw std::runtime_error("fetch " + std::to_string(call) + " failed");
    co_return "value " + std::to_string(call);
  }

  Task<void> reader() {
    try {
      std::string value = co_await pending_.get([this] { return fetch(); });
      seen_.push_back(value);
    } catch (const std::runtime_error& error) {
      seen_.push_back(error.what());
    }
  }

  ManualClock clock_;
  SharedPending<std::string> pending_;
  int starts_ = 0;
  bool fail_ = false;
  std::vector<std::string> seen_;
};

TEST_F(SharedPendingTest, ConcurrentReadersShareOneInFlightResult) {
  spawn(reader());
  spawn(reader());
  spawn(reader());
  EXPECT_TRUE(pending_.inFlight());
  clock_.advance(100ms);
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(seen_, (std::vector<std::string>(3, "value 1")));
  EXPECT_FALSE(pending_.inFlight());

  // Once finished, the next read starts fresh work.
  spawn(reader());
  clock_.advance(100ms);
  EXPECT_EQ(starts_, 2);
  EXPECT_EQ(seen_.back(), "value 2");
}

TEST_F(SharedPendingTest, EveryReaderReceivesTheSharedFailure) {
  fail_ = true;
  spawn(reader());
  spawn(reader());
  clock_.advance(100ms);
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(seen_, (std::vector<std::string>(2, "fetch 1 failed")));
}

TEST_F(SharedPendingTest, WorkGoesOnWhenTheStartingReaderIsDropped) {
  { Task<std::string> dropped = pending_.get([this] { return fetch(); }); }
  spawn(reader());
  clock_.advance(100ms);
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(seen_, (std::vector<std::string>{"value 1"}));
}

TEST_F(SharedPendingTest, StartThatThrowsAtOnceLeavesNothingPending) {
  // The body has no co_ keyword, so this is a plain function that throws while it is being called,
  // before any task exists to carry the error.
  auto refuse = []() -> Task<std::string> { throw std::runtime_error("not signed in"); };
  EXPECT_THROW(pending_.get(refuse), std::runtime_error);
  EXPECT_FALSE(pending_.inFlight());
  // A normal read must still work after the refused start, and it counts as run 1 because refuse
  // never reaches fetch().
  spawn(reader());
  clock_.advance(100ms);
  EXPECT_EQ(seen_, (std::vector<std::string>{"value 1"}));
}

}  // namespace
}  // namespace diro::platform
