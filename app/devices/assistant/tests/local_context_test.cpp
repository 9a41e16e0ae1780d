// The local corpus client against the stand-in worker process (fake_corpus_worker.h) written
// into a temporary HOME: the request line, the reply limits by mode, the queue, the owner
// checks and what closes the client for good.

#include <diro/devices/diro_ostrel_local_context.h>

#include <diro/accounts/ostrel_errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_corpus_worker.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace diro::devices {
namespace {

using namespace std::chrono_literals;
using platform::OrderedJson;
using platform::Task;


class LocalContextTest : public ::testing::Test {
 protected:
  LocalContextTest() {
    diro::testing::writeFakeCorpusWorker(directory());
  }

  std::filesystem::path directory() const { return OstrelLocalContext::installedDirectory(home_.path().string()); }

  std::unique_ptr<OstrelLocalContext> make(std::optional<std::string> home) {
    return std::make_unique<OstrelLocalContext>(
        [this] { return signedIn_; }, "alice",
        OstrelLocalContext::Dependencies{.home = [home] { return home; }, .clock = &clock_});
  }

  std::vector<OrderedJson> logged() const {
    std::vector<OrderedJson> lines;
    std::ifstream log(directory() / "requests.log");
    for (std::string line; std::getline(log, line);) lines.push_back(OrderedJson::parse(line));
    return lines;
  }

  static std::string failureOf(Task<OrderedJson> task) {
    try {
      platform::runUntilComplete(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  platform::ManualClock clock_;
  diro::testing::TemporaryDirectory home_{"diro-corpus-home"};
  std::string signedIn_ = "alice";
  std::unique_ptr<OstrelLocalContext> context_ = make(home_.path().string());
};

TEST_F(LocalContextTest, SendsOneLinePerRequestInEachMode) {
  OrderedJson reply = platform::runUntilComplete(context_->selectConqueror("Who built the ark?"));
  EXPECT_EQ(reply["echo"].dump(),
            R"({"owner":"firebase:alice","message":"Who built the ark?","include_interest_keywords":false,"context_mode":"conqueror"})");
  EXPECT_EQ(reply["pythonpath"], (directory() / "runtime").string());
  platform::runUntilComplete(context_->select("a"));
  platform::runUntilComplete(context_->selectInternet("b"));
  OrderedJson surfer = platform::runUntilComplete(context_->selectSurfer("c"));
  EXPECT_EQ(surfer["pid"], reply["pid"]);

  std::vector<OrderedJson> lines = logged();
  ASSERT_EQ(lines.size(), 4u);
  const std::pair<const char*, bool> expected[] = {
      {"conqueror", false}, {"standard", false}, {"standard", true}, {"surfer", true}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["context_mode"], expected[i].first) << i;
    EXPECT_EQ(lines[i]["include_interest_keywords"], expected[i].second) << i;
  }
}

TEST_F(LocalContextTest, QueriesOverTheLimitFailAndTheClientStaysUsable) {
  EXPECT_EQ(failureOf(context_->select(std::string(4001, 'q'))), "Invalid corpus query.");
  EXPECT_EQ(failureOf(context_->select("   ")), "Invalid corpus query.");
  EXPECT_FALSE(context_->isClosed());
  const std::string longest = std::string(3999, 'q') + "é";
  EXPECT_EQ(platform::runUntilComplete(context_->select(longest))["echo"]["message"], longest);
}

TEST_F(LocalContextTest, TheReplyLimitFollowsTheMode) {
  EXPECT_EQ(platform::runUntilComplete(context_->selectSurfer("size:1000000"))["pad"].get<std::string>().size(),
            1000000u - 10u);
  EXPECT_EQ(failureOf(context_->select("size:131072")), "");
  EXPECT_EQ(failureOf(context_->select("size:131073")), "Local corpus session ended.");
  EXPECT_TRUE(context_->isClosed());

  context_ = make(home_.path().string());
  EXPECT_EQ(failureOf(context_->select("size:1000000")), "Local corpus session ended.");
  EXPECT_EQ(failureOf(context_->selectSurfer("hello")), "Local corpus session ended.");
}

TEST_F(LocalContextTest, BadRepliesAndAnEndedWorkerCloseTheClientForGood) {
  for (const char* message : {"error", "list", "garbage", "exit"}) {
    context_ = make(home_.path().string());
    EXPECT_EQ(failureOf(context_->select("hello")), "") << message;
    EXPECT_EQ(failureOf(context_->select(message)), "Local corpus session ended.") << message;
    EXPECT_TRUE(context_->isClosed()) << message;
    EXPECT_EQ(failureOf(context_->select("hello")), "Local corpus session ended.") << message;
  }
}

TEST_F(LocalContextTest, ALineNobodyAskedForClosesTheClientBeforeTheNextRequest) {
  EXPECT_TRUE(platform::runUntilComplete(context_->select("twice"))["first"]);
  EXPECT_EQ(failureOf(context_->select("hello")), "Local corpus session ended.");
  EXPECT_EQ(logged().size(), 1u);
}

TEST_F(LocalContextTest, RequestsReachTheWorkerOneAtATimeAndAFailureDoesNotBlockTheNext) {
  Task<OrderedJson> first = context_->select("one");
  Task<OrderedJson> refused = context_->select(" ");
  Task<OrderedJson> second = context_->selectSurfer("two");
  auto both = [&]() -> Task<std::vector<std::string>> {
    std::vector<std::string> outcomes;
    for (Task<OrderedJson>* task : {&first, &refused, &second}) {
      try {
        OrderedJson reply = co_await std::move(*task);
        outcomes.push_back(reply["echo"]["message"]);
      } catch (const std::exception& error) {
        outcomes.push_back(error.what());
      }
    }
    co_return outcomes;
  };
  EXPECT_EQ(platform::runUntilComplete(both()), (std::vector<std::string>{"one", "Invalid corpus query.", "two"}));
  std::vector<OrderedJson> lines = logged();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["message"], "two");
}

TEST_F(LocalContextTest, WithoutAHomeTheRequestFailsAndTheClientStaysOpen) {
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    context_ = make(home);
    EXPECT_EQ(failureOf(context_->select("hello")), "Local corpus is unavailable.");
    EXPECT_FALSE(context_->isClosed());
  }
}

TEST_F(LocalContextTest, AChangeOfUserKillsTheWorker) {
  const int pid = platform::runUntilComplete(context_->select("hello"))["pid"];
  signedIn_ = "bob";
  EXPECT_EQ(failureOf(context_->select("hello")), "Local corpus session ended.");
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(pid, 0) != 0; }, 10s));
  signedIn_ = "alice";
  EXPECT_EQ(failureOf(context_->select("hello")), "Local corpus session ended.");
  EXPECT_EQ(logged().size(), 1u);
}

TEST_F(LocalContextTest, NoReplyWithinAMinuteClosesTheClient) {
  auto asking = std::make_shared<std::optional<std::string>>();
  auto run = [](Task<OrderedJson> task, std::shared_ptr<std::optional<std::string>> outcome) -> Task<void> {
    try {
      co_await std::move(task);
      outcome->emplace("");
    } catch (const accounts::OstrelTimeoutError&) {
      outcome->emplace("timed out");
    } catch (const std::exception& error) {
      outcome->emplace(error.what());
    }
  };
  platform::spawn(run(context_->select("silent"), asking));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return logged().size() == 1; }, 10s));
  platform::drainMainLoop();
  clock_.advance(59s);
  platform::drainMainLoop();
  EXPECT_FALSE(asking->has_value());
  clock_.advance(1s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return asking->has_value(); }, 10s));
  EXPECT_EQ(**asking, "timed out");
  EXPECT_TRUE(context_->isClosed());
}

}  // namespace
}  // namespace diro::devices
