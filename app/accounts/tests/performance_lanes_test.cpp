#include <diro/accounts/ostrel_performance.h>
#include <diro/accounts/ostrel_shared_helpers.h>
#include <diro/platform/completer.h>

#include "task_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::accounts {
namespace {

using platform::Completer;
using platform::Json;
using platform::Task;
using testing::settle;
using testing::watchTask;

// An identity-token provider whose fetches the test finishes one by one.
struct TokenProvider {
  int calls = 0;
  std::vector<Completer<std::string>> pending;

  std::function<Task<std::string>()> fetch() {
    return [this]() { return next(this); };
  }
  static Task<std::string> next(TokenProvider* self) {
    ++self->calls;
    self->pending.emplace_back();
    Completer<std::string> reply = self->pending.back();
    std::string token = co_await reply;
    if (token.empty()) throw StateError("Phone identity changed.");
    co_return token;
  }
};

TEST(PerformanceLanesTest, ConcurrentTokenRequestsShareOneFetch) {
  OstrelPerformanceRegistry registry;
  OstrelPerformanceCoordinator& auth = registry.lane("authentication");
  TokenProvider provider;
  auto ask = [&] {
    return watchTask(auth.singleFlight<std::string>("firebase-id-token", provider.fetch()));
  };
  auto first = ask();
  auto second = ask();
  auto third = ask();
  settle();
  EXPECT_EQ(provider.calls, 1);
  provider.pending[0].complete("token-1");
  ASSERT_TRUE(testing::finishes(third));
  EXPECT_EQ(first->value, "token-1");
  EXPECT_EQ(second->value, "token-1");

  // After the flight, the next request fetches again, and its failure reaches every waiter.
  auto fourth = ask();
  auto fifth = ask();
  settle();
  EXPECT_EQ(provider.calls, 2);
  provider.pending[1].complete("");
  ASSERT_TRUE(testing::finishes(fifth));
  EXPECT_EQ(fourth->error, "Phone identity changed.");
  EXPECT_EQ(fifth->error, "Phone identity changed.");

  // Each caller gets its own copy when a copy is given.
  auto copied = watchTask(auth.singleFlight<std::string>(
      "firebase-id-token", provider.fetch(), [](const std::string& token) { return token + "!"; }));
  settle();
  provider.pending[2].complete("token-3");
  ASSERT_TRUE(testing::finishes(copied));
  EXPECT_EQ(copied->value, "token-3!");
}

TEST(PerformanceLanesTest, ByteBudgetsComputeOnceAndClose) {
  OstrelPerformanceRegistry registry;
  OstrelPerformanceCoordinator& serialization = registry.lane("serialization");
  EXPECT_NO_THROW(serialization.checkByteLength(98304, 98304));
  EXPECT_NO_THROW(serialization.checkByteLength(0, 98304));
  try {
    serialization.checkByteLength(98305, 98304);
    ADD_FAILURE() << "one byte over the budget passed";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Ostrel payload exceeds its byte budget.");
  }
  EXPECT_THROW(serialization.checkByteLength(-1, 98304), ArgumentError);

  OstrelPerformanceCoordinator& transport = registry.lane("transport");
  int factoryRuns = 0;
  auto base = [&] { return ++factoryRuns == 1 ? std::string("https://a.test") : std::string("x"); };
  EXPECT_EQ(transport.initializeOnce<std::string>("base-uri", base), "https://a.test");
  EXPECT_EQ(transport.initializeOnce<std::string>("base-uri", base), "https://a.test");
  EXPECT_EQ(factoryRuns, 1);
  EXPECT_EQ(transport.initializeOnce<std::string>("endpoint:/api", base), "x");

  EXPECT_THROW(registry.lane("network"), ArgumentError);
  for (std::string_view id : OstrelPerformanceRegistry::kLaneIds) EXPECT_NO_THROW(registry.lane(id));

  registry.close();
  registry.close();
  try {
    transport.initializeOnce<std::string>("base-uri", base);
    ADD_FAILURE() << "a closed coordinator computed a value";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Ostrel performance coordinator is closed.");
  }
  EXPECT_THROW(serialization.checkByteLength(1, 2), StateError);
}

TEST(PerformanceLanesTest, AFlightRunningAtCloseStillAnswersItsCallers) {
  OstrelPerformanceRegistry registry;
  TokenProvider provider;
  auto waiting = watchTask(
      registry.lane("authentication").singleFlight<std::string>("firebase-id-token", provider.fetch()));
  settle();
  registry.close();
  provider.pending[0].complete("token");
  ASSERT_TRUE(testing::finishes(waiting));
  EXPECT_EQ(waiting->value, "token");
}

TEST(SharedHelpersTest, ExactKeysJoinAndFirstSegment) {
  const std::set<std::string, std::less<>> keys{"type", "state", "code"};
  struct KeysCase {
    const char* name;
    Json value;
    bool exact;
  };
  const KeysCase keyCases[] = {
      {"exact", {{"type", 1}, {"state", 2}, {"code", 3}}, true},
      {"one too many", {{"type", 1}, {"state", 2}, {"code", 3}, {"x", 4}}, false},
      {"one too few", {{"type", 1}, {"state", 2}}, false},
      {"another name", {{"type", 1}, {"state", 2}, {"error", 3}}, false},
      {"not an object", Json::array({"type", "state", "code"}), false},
  };
  for (const KeysCase& c : keyCases) EXPECT_EQ(ostrelHasExactKeys(c.value, keys), c.exact) << c.name;

  const std::vector<int> items{1, 2, 3};
  auto name = [](int item) { return item == 2 ? std::string() : "item" + std::to_string(item); };
  EXPECT_EQ(ostrelJoinMapped(items, name, "\n"), "item1\n\nitem3");
  EXPECT_EQ(ostrelJoinMapped(std::vector<int>{}, name, ", "), "");
  EXPECT_EQ(ostrelJoinMapped(std::vector<int>{1}, name, ", "), "item1");

  EXPECT_EQ(ostrelFirstSegment("a/b/c", "/"), "a");
  EXPECT_EQ(ostrelFirstSegment("abc", "/"), "abc");
  EXPECT_EQ(ostrelFirstSegment("::a", "::"), "");
  EXPECT_THROW(ostrelFirstSegment("abc", ""), ArgumentError);
}

}  // namespace
}  // namespace diro::accounts
