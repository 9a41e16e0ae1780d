#include <diro/accounts/diro_api_engine.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/timer.h>

#include "task_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using platform::Completer;
using platform::Task;
using testing::settle;
using testing::watchTask;

// Jobs whose bodies wait on a gate the test opens, recording when they start.
class ApiEngineTest : public ::testing::Test {
 protected:
  DiroApiEngine::Setup setup(int foregroundLimit, int queueLimit) {
    DiroApiEngine::Setup setup;
    setup.foregroundLimit = foregroundLimit;
    setup.queueLimit = queueLimit;
    setup.dependencies.clock = &clock_;
    return setup;
  }

  std::function<Task<std::string>(DiroApiSession&)> gatedBody(std::string name) {
    return [this, name](DiroApiSession& session) { return gated(name, session, gate_); };
  }

  static Task<std::string> gated(std::string name, DiroApiSession& session,
                                 Completer<void> gate) {
    started().push_back(name);
    co_await gate;
    session.check();
    co_return name + " done";
  }

  static std::vector<std::string>& started() {
    static std::vector<std::string> names;
    return names;
  }

  void SetUp() override { started().clear(); }

  auto run(DiroApiEngine& engine, std::string name, std::string label = "ostrel-internet",
           std::string lane = "foreground", platform::Milliseconds deadline = 180s) {
    return watchTask(engine.execute<std::string>(lane, gatedBody(name), label, deadline));
  }

  // Times a gated phase, runs it again at once, fills the eight labels and tries more.
  static Task<void> instant() { co_return; }
  static Task<void> waitFor(Completer<void> gate) { co_await gate; }

  // One phase step; a refused label is recorded in `refused`.
  static Task<void> step(DiroApiSession& session, std::string label,
                         std::function<Task<void>()> body, std::string& refused) {
    try {
      Task<void> running = session.phase<void>(label, body);
      co_await std::move(running);
    } catch (const ArgumentError& error) {
      refused += std::string("|") + error.what();
    }
  }

  static Task<std::string> phases(DiroApiSession& session, Completer<void> gate) {
    std::string refused = "refused: ";
    const std::function<Task<void>()> now = &instant;
    const std::function<Task<void>()> gated = [gate] { return waitFor(gate); };
    std::vector<std::pair<std::string, std::function<Task<void>()>>> steps{
        {"Prepare", now}, {"prepare", gated}, {"prepare", now}};
    for (int i = 2; i <= 8; ++i) steps.emplace_back("step" + std::to_string(i), now);
    steps.emplace_back("ninth", now);
    for (const auto& [label, body] : steps) {
      Task<void> running = step(session, label, body, refused);
      co_await std::move(running);
    }
    co_return refused;
  }

  platform::ManualClock clock_;
  Completer<void> gate_;
};

TEST_F(ApiEngineTest, BoundsOfConstructionAndArgumentsOfExecute) {
  EXPECT_THROW(DiroApiEngine(setup(0, 1)), ArgumentError);
  EXPECT_THROW(DiroApiEngine(setup(1, -1)), ArgumentError);
  DiroApiEngine zeroQueue(setup(1, 0));

  struct Case {
    const char* name;
    std::string lane;
    std::string label;
    platform::Milliseconds deadline;
  };
  const Case refused[] = {
      {"unknown lane", "background", "ostrel-chat", 1s},
      {"upper-case label", "foreground", "Prepare", 1s},
      {"label starting with a digit", "foreground", "1job", 1s},
      {"label of 49 characters", "foreground", "a" + std::string(48, 'b'), 1s},
      {"empty label", "foreground", "", 1s},
      {"zero deadline", "foreground", "ostrel-chat", 0ms},
  };
  DiroApiEngine engine(setup(3, 32));
  for (const Case& c : refused) {
    auto watch = run(engine, c.name, c.label, c.lane, c.deadline);
    settle();
    ASSERT_TRUE(watch->done) << c.name;
    EXPECT_EQ(watch->error, "Invalid API lane, label or deadline.") << c.name;
    EXPECT_TRUE(testing::failedWith<ArgumentError>(watch->failure)) << c.name;
  }
  // A label of 48 characters and the images lane are fine.
  auto longest = run(engine, "longest", "a" + std::string(47, 'b'));
  auto images = run(engine, "images", "dorod3o", "images");
  gate_.complete();
  ASSERT_TRUE(testing::finishes(longest));
  ASSERT_TRUE(testing::finishes(images));
  EXPECT_EQ(longest->value, "longest done");
  EXPECT_EQ(images->value, "images done");
}

TEST_F(ApiEngineTest, EachLaneHasAClientOfItsOwnBoundedInConnectingIdlingAndConnections) {
  std::vector<platform::HttpClientOptions> made;
  DiroApiEngine::Setup bounded = setup(1, 2);
  bounded.dependencies.httpClientFactory = [&made](const platform::HttpClientOptions& options) {
    made.push_back(options);
    return std::make_shared<platform::HttpClient>(options);
  };
  DiroApiEngine engine(bounded);
  ASSERT_EQ(made.size(), 2u) << "the foreground lane and the images lane";
  for (const platform::HttpClientOptions& options : made) {
    EXPECT_EQ(options.connectTimeout, platform::Milliseconds(20000));
    EXPECT_EQ(options.idleTimeout, platform::Milliseconds(30000));
  }
  EXPECT_EQ(made[0].maxConnectionsPerHost, 1) << "as many as the lane runs";
  EXPECT_EQ(made[1].maxConnectionsPerHost, 2);
}

TEST_F(ApiEngineTest, QueueLimitDeadlineAndOrder) {
  // Queue limit 0: a second job while one runs is refused; the first is unaffected.
  DiroApiEngine single(setup(1, 0));
  auto first = run(single, "first");
  auto second = run(single, "second");
  settle();
  EXPECT_EQ(second->error, "API queue is full.");
  EXPECT_FALSE(first->done);

  // With a queue: jobs wait in arrival order; a deadline passing in the queue fails that job,
  // which never starts, and leaves the running one alone.
  DiroApiEngine engine(setup(1, 2));
  auto running = run(engine, "running", "ostrel-internet", "foreground", 180s);
  auto late = run(engine, "late", "ostrel-internet", "foreground", 5s);
  auto next = run(engine, "next", "ostrel-conqueror", "foreground", 180s);
  auto refused = run(engine, "refused");
  settle();
  EXPECT_EQ(refused->error, "API queue is full.");
  clock_.advance(4999ms);
  settle();
  EXPECT_FALSE(late->done);
  clock_.advance(1ms);
  settle();
  ASSERT_TRUE(late->done);
  EXPECT_EQ(late->error, "API deadline exceeded.");
  try {
    std::rethrow_exception(late->failure);
  } catch (const DiroApiDeadlineExceeded& timeout) {
    EXPECT_EQ(timeout.deadline(), 5s);
  } catch (...) {
    ADD_FAILURE() << "the deadline is not a time-out";
  }
  EXPECT_FALSE(running->done);
  EXPECT_EQ(started(), (std::vector<std::string>{"first", "running"}));

  gate_.complete();
  ASSERT_TRUE(testing::finishes(next));
  EXPECT_EQ(running->value, "running done");
  EXPECT_EQ(next->value, "next done");
  EXPECT_EQ(started(), (std::vector<std::string>{"first", "running", "next"}));

  // The deadline covers the queue time: the sample of the late job is all queue.
  const auto& history = engine.timingHistory();
  ASSERT_EQ(history.size(), 3u);  // a refused job leaves no sample
  EXPECT_EQ(history[0].total, 5s);
  EXPECT_EQ(history[0].queue, 5s);
  EXPECT_TRUE(history[0].phases.empty());
}

TEST_F(ApiEngineTest, CancellingByRouteLaneAndClose) {
  DiroApiEngine engine(setup(1, 4));
  auto internet = run(engine, "internet", "ostrel-internet");
  auto conqueror = run(engine, "conqueror", "ostrel-conqueror");
  auto image = run(engine, "image", "ostrel-conqueror", "images");
  settle();

  // A label nobody carries changes nothing; the images lane is never touched by a route.
  engine.cancelRoute("ostrel-chat");
  engine.cancelRoute("ostrel-conqueror");
  settle();
  EXPECT_EQ(conqueror->error, "API request cancelled.");
  EXPECT_FALSE(internet->done);
  EXPECT_FALSE(image->done);

  EXPECT_THROW(engine.cancelLane("network"), ArgumentError);
  engine.cancelLane("images");
  settle();
  EXPECT_EQ(image->error, "API request cancelled.");
  EXPECT_FALSE(internet->done);

  auto queued = run(engine, "queued");
  settle();
  engine.close();
  settle();
  EXPECT_EQ(internet->error, "API request cancelled.");
  EXPECT_EQ(queued->error, "API request cancelled.");
  // The queued job was not started by the running one's end.
  EXPECT_EQ(started(), (std::vector<std::string>{"internet", "image"}));
  auto afterClose = run(engine, "after");
  settle();
  EXPECT_EQ(afterClose->error, "API engine is closed.");
  EXPECT_TRUE(testing::failedWith<StateError>(afterClose->failure));
  engine.close();

  // A body that comes back after its job was cancelled does not change the result.
  gate_.complete();
  settle();
  EXPECT_EQ(internet->error, "API request cancelled.");
  EXPECT_FALSE(internet->value.has_value());
}

TEST_F(ApiEngineTest, ErrorsOfTheBodyPassThroughAndTheNextJobStarts) {
  DiroApiEngine engine(setup(1, 2));
  auto failing = watchTask(engine.execute<std::string>(
      "foreground",
      [](DiroApiSession&) -> Task<std::string> { throw FormatError("The reply was not JSON."); },
      "ostrel-internet", 180s));
  auto after = run(engine, "after");
  gate_.complete();
  ASSERT_TRUE(testing::finishes(after));
  EXPECT_EQ(failing->error, "The reply was not JSON.");
  EXPECT_EQ(after->value, "after done");
}

TEST_F(ApiEngineTest, TheTimingHistoryKeepsTheLast64Jobs) {
  DiroApiEngine engine(setup(1, 0));
  auto slow = run(engine, "slow");
  settle();
  clock_.advance(1s);
  gate_.complete();
  ASSERT_TRUE(testing::finishes(slow));
  auto instant = [](DiroApiSession&) -> Task<std::string> { co_return "instant"; };
  for (int i = 0; i < 63; ++i) {
    platform::runUntilComplete(engine.execute<std::string>("foreground", instant, "dorod3o", 1s));
  }
  ASSERT_EQ(engine.timingHistory().size(), 64u);
  EXPECT_EQ(engine.timingHistory().front().total, 1s) << "the slow job is still the oldest";
  platform::runUntilComplete(engine.execute<std::string>("foreground", instant, "dorod3o", 1s));
  ASSERT_EQ(engine.timingHistory().size(), 64u);
  EXPECT_EQ(engine.timingHistory().front().total, 0s) << "the oldest sample was dropped";
}

TEST_F(ApiEngineTest, PhasesAddUpAndAreBoundedToEightLabels) {
  DiroApiEngine engine(setup(1, 0));
  Completer<void> stepGate;
  auto body = [&](DiroApiSession& session) -> Task<std::string> {
    return phases(session, stepGate);
  };
  auto job = watchTask(engine.execute<std::string>("foreground", body, "ostrel-internet", 180s));
  settle();
  clock_.advance(3s);
  stepGate.complete();
  ASSERT_TRUE(testing::finishes(job));
  EXPECT_EQ(job->value, "refused: |Invalid or excessive API phase labels.|"
                        "Invalid or excessive API phase labels.");
  const DiroApiSample& sample = engine.timingHistory().back();
  EXPECT_EQ(sample.phases.size(), 8u);
  EXPECT_EQ(sample.phases.at("prepare"), 3s);  // one label, two runs added up
  EXPECT_EQ(sample.total, 3s);
}

}  // namespace
}  // namespace diro::accounts
