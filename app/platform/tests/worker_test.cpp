/*
 * Checks that runOnWorker runs a callable off the calling thread and brings its value or exception
 * back to the awaiting coroutine. runUntilComplete drives each task to its end, so locals captured
 * by reference outlive the work.
 */
#include <diro/platform/worker.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace diro::platform {
namespace {

Task<void> computeOnWorker(std::thread::id& workerThread, std::thread::id& resumedOn,
                           std::string& result) {
  result = co_await runOnWorker([&workerThread] {
    workerThread = std::this_thread::get_id();
    return std::string("computed");
  });
  resumedOn = std::this_thread::get_id();
}

TEST(WorkerTest, ResultComesBackOnTheMainThread) {
  std::thread::id workerThread;
  std::thread::id resumedOn;
  std::string result;
  runUntilComplete(computeOnWorker(workerThread, resumedOn, result));
  EXPECT_EQ(result, "computed");
  EXPECT_NE(workerThread, std::this_thread::get_id());
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST(WorkerTest, ExceptionOnTheWorkerReachesTheAwaiter) {
  auto failing = []() -> Task<int> {
    // The explicit int is needed: a body that only throws would be deduced as void.
    co_return co_await runOnWorker([]() -> int { throw std::invalid_argument("bad input"); });
  };
  EXPECT_THROW(runUntilComplete(failing()), std::invalid_argument);
}

TEST(WorkerTest, SeveralWorkersEachDeliverTheirOwnResult) {
  auto sum = []() -> Task<long> {
    std::vector<Task<long>> parts;
    for (long i = 1; i <= 4; ++i) {
      // `i` is captured by value because the loop variable changes and ends while the tasks are
      // still held.
      parts.push_back(runOnWorker([i] {
        long total = 0;
        for (long k = 0; k < 100000; ++k) total += i;
        return total;
      }));
    }
    long total = 0;
    for (auto& part : parts) total += co_await std::move(part);
    co_return total;
  };
  // (1 + 2 + 3 + 4) × 100000.
  EXPECT_EQ(runUntilComplete(sum()), 1000000L);
}

TEST(WorkerTest, VoidWorkRuns) {
  bool ran = false;
  // The closure is named so that it outlives the coroutine, which reaches `ran` through it.
  auto work = [&]() -> Task<void> { co_await runOnWorker([&ran] { ran = true; }); };
  runUntilComplete(work());
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace diro::platform
