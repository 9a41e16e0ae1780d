#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/timer.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

class SerialQueueTest : public ::testing::Test {
 protected:
  // A step that takes `duration` of the manual clock and records when it starts and ends.
  Task<int> step(int id, Milliseconds duration, bool fails = false) {
    ++running_;
    maxRunning_ = std::max(maxRunning_, running_);
    log_.push_back("start " + std::to_string(id));
    co_await delay(clock_, duration);
    log_.push_back("end " + std::to_string(id));
    --running_;
    if (fails) throw std::runtime_error("step " + std::to_string(id) + " failed");
    co_return id * 10;
  }

  Task<void> caller(int id, Milliseconds duration, bool fails = false) {
    try {
      int value = co_await queue_.run([=, this] { return step(id, duration, fails); });
      results_.push_back(std::to_string(value));
    } catch (const std::runtime_error& error) {
      results_.push_back(error.what());
    }
  }

  void advanceUntil(std::size_t resultCount) {
    for (int i = 0; i < 100 && results_.size() < resultCount; ++i) {
      drainMainLoop();
      clock_.advance(10ms);
    }
    drainMainLoop();
  }

  ManualClock clock_;
  SerialQueue queue_;
  std::vector<std::string> log_;
  std::vector<std::string> results_;
  int running_ = 0;
  int maxRunning_ = 0;
};

TEST_F(SerialQueueTest, StepsRunOneAtATimeInCallOrderAndAFailureDoesNotStopTheQueue) {
  spawn(caller(1, 50ms));
  spawn(caller(2, 10ms, /*fails=*/true));
  spawn(caller(3, 0ms));
  advanceUntil(3);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 3",
                                            "end 3"}));
  EXPECT_EQ(results_, (std::vector<std::string>{"10", "step 2 failed", "30"}));
  EXPECT_EQ(maxRunning_, 1);
  EXPECT_EQ(queue_.pending(), 0u);
}

TEST_F(SerialQueueTest, PlaceIsTakenWhenRunIsCalledNotWhenAwaited) {
  Task<int> first = queue_.run([this] { return step(1, 10ms); });
  Task<int> second = queue_.run([this] { return step(2, 10ms); });
  auto await = [this](Task<int> task) -> Task<void> {
    int value = co_await std::move(task);
    results_.push_back(std::to_string(value));
  };
  spawn(await(std::move(second)));  // awaited first, but queued second
  spawn(await(std::move(first)));
  advanceUntil(2);
  EXPECT_EQ(results_, (std::vector<std::string>{"10", "20"}));
}

TEST_F(SerialQueueTest, DroppedStepGivesUpItsPlace) {
  { Task<int> dropped = queue_.run([this] { return step(1, 10ms); }); }
  spawn(caller(2, 10ms));
  advanceUntil(1);
  EXPECT_EQ(results_, (std::vector<std::string>{"20"}));
  EXPECT_EQ(log_, (std::vector<std::string>{"start 2", "end 2"}));
}

// Places given up behind a running step are all skipped once it ends, however many there are.
TEST_F(SerialQueueTest, SeveralDroppedStepsInARowDoNotHoldUpTheNextOne) {
  spawn(caller(1, 50ms));
  for (int id = 2; id <= 4; ++id) {
    Task<int> dropped = queue_.run([this, id] { return step(id, 10ms); });
  }
  spawn(caller(5, 10ms));
  EXPECT_EQ(queue_.pending(), 2u);
  advanceUntil(2);
  EXPECT_EQ(results_, (std::vector<std::string>{"10", "50"}));
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1", "end 1", "start 5", "end 5"}));
  EXPECT_EQ(queue_.pending(), 0u);
}

// Steps of one key take turns across callers; another key's steps do not wait for them; a
// key is forgotten once nothing of it is pending; idle() waits for what was queued before it.
TEST_F(SerialQueueTest, KeyedQueuesSerialiseEachKeyOnly) {
  KeyedSerialQueues& queues = KeyedSerialQueues::shared();
  const std::size_t before = queues.pendingKeys();
  auto keyed = [&, this](std::string key, int id, Milliseconds duration, bool fails) -> Task<void> {
    try {
      // A step's answer reaches its caller; idle() below runs a step without one.
      Task<int> work = queues.run(key, [=, this] { return step(id, duration, fails); });
      const int value = co_await std::move(work);
      results_.push_back("done " + std::to_string(value));
    } catch (const std::runtime_error& error) {
      results_.push_back(error.what());
    }
  };
  auto waiting = [&, this]() -> Task<void> {
    co_await queues.idle("shelf-a");
    results_.push_back("idle a");
  };
  spawn(keyed("shelf-a", 1, 30ms, true));
  spawn(keyed("shelf-b", 2, 10ms, false));
  spawn(waiting());
  spawn(keyed("shelf-a", 3, 10ms, false));
  EXPECT_EQ(queues.pendingKeys(), before + 2);
  advanceUntil(4);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 1", "start 2", "end 2", "end 1", "start 3", "end 3"}));
  EXPECT_EQ(results_, (std::vector<std::string>{"done 20", "step 1 failed", "idle a", "done 30"}));
  EXPECT_EQ(queues.pendingKeys(), before);
}

}  // namespace
}  // namespace diro::platform
