/*
 * Drives the daily activity reporter with a manual clock and a fake backend, and checks how
 * progress replies are parsed. Pointer input and clock steps make the reporter start calls on the
 * main loop; the fixture counts those started and finished, so a test can wait until none is open.
 * The backend's handler notes the "active" flag of the calls it answers and returns their number
 * as ringCount, which shows whose reply the reporter holds. Tests set the user id and sign-in
 * state first and then tell the reporter to look again, since it reads both through callbacks.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/daily_activity_reporter.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::rings {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using testing::FakeCallableRequest;
using testing::FakeFirebaseBackend;
using testing::ScriptedResponse;

// A complete reply that the parser accepts with its default goal, so a test that changes one
// member knows that this member decides the outcome. The goal is a Json value so that a test can
// pass an unusable one, such as 0.
Json progress(std::int64_t ringCount, Json goal = 60000) {
  return {{"day", "2026-03-01"}, {"status", "counting"}, {"dailyClaimed", false},
          {"activeMilliseconds", 1000}, {"goalMilliseconds", goal}, {"ringCount", ringCount},
          {"ringsEarned", 0}, {"rewardLevel", 1}, {"maxRewardLevel", 5}};
}

TEST(DiroDailyRewardProgress, FiguresFollowTheIntegerRule) {
  EXPECT_EQ(DiroDailyRewardProgress::fromResponse(progress(7)).ringCount, 7);
  struct Case {
    const char* label;
    const char* key;
    Json value;
    const char* sentence;  // null: accepted
  };
  // 9007199254740991 is 2^53 - 1, the last integer up to which a double keeps every whole number
  // apart, and one more is refused. A real without a fraction, such as 5.0, still counts as an
  // integer. A bad goal has its own sentence; the other refused figures share one.
  const std::vector<Case> cases = {
      {"whole real", "ringCount", 5.0, nullptr},
      {"largest safe", "ringCount", 9007199254740991LL, nullptr},
      {"past safe", "ringCount", 9007199254740992LL, "Daily reward progress is unavailable."},
      {"fraction", "activeMilliseconds", 1.5, "Daily reward progress is unavailable."},
      {"negative", "rewardLevel", -1, "Daily reward progress is unavailable."},
      {"text", "maxRewardLevel", "5", "Daily reward progress is unavailable."},
      {"earned missing", "ringsEarned", Json(Json::value_t::discarded), "Daily reward progress is unavailable."},
      {"zero goal", "goalMilliseconds", 0, "Daily reward goal is unavailable."},
      {"empty day", "day", "", "Daily reward progress is unavailable."},
      {"claimed as text", "dailyClaimed", "no", "Daily reward progress is unavailable."},
  };
  for (const Case& c : cases) {
    Json reply = progress(1);
    // A discarded value is this table's mark for leaving the key out, because null would be a
    // value of its own.
    if (c.value.is_discarded()) reply.erase(c.key); else reply[c.key] = c.value;
    try {
      DiroDailyRewardProgress::fromResponse(reply);
      // Reached only when nothing was thrown, so a case that names a sentence fails here. An
      // exception of a type other than FormatError is not caught and fails the test too.
      EXPECT_EQ(c.sentence, nullptr) << c.label;
    } catch (const FormatError& error) {
      ASSERT_NE(c.sentence, nullptr) << c.label << ": " << error.what();
      EXPECT_STREQ(error.what(), c.sentence) << c.label;
    }
  }
}

class DailyActivityTest : public ::testing::Test {
 protected:
  DailyActivityTest() {
    account_.backend.function("observeDiroDailyActivity", [this](const FakeCallableRequest& call) {
      // The flag is noted before the reply is built, so the first reply carries ringCount 1, the
      // second 2, and so on.
      sent_.push_back(call.data.at("active").get<bool>());
      EXPECT_EQ(call.data.at("clicked"), call.data.at("active"));
      return FakeFirebaseBackend::result(progress(static_cast<std::int64_t>(sent_.size())));
    });
    uid_ = account_.uid;
  }
  ~DailyActivityTest() override {
    // Disposing comes before draining, so that work still queued runs while the fixture's members
    // exist; they are destroyed only after this body ends.
    if (reporter_) reporter_->dispose();
    platform::drainMainLoop();
  }

  void build() {
    DiroDailyActivityReporter::Dependencies dependencies;
    dependencies.clock = &clock_;
    // A fixed zone keeps day borders and saved times the same on every machine.
    dependencies.zone = platform::DiroLocalTimeZone("+00:00");
    reporter_ = std::make_unique<DiroDailyActivityReporter>(
        [this](std::string function, Json data) -> platform::Task<Json> {
          ++started_;
          // The destructor counts the call as finished whether the coroutine returns or throws.
          // Without it a failing call would leave started_ ahead of finished_, and settle() would
          // run into its time limit.
          struct Done {
            int& finished;
            ~Done() { ++finished; }
          } done{finished_};
          co_return co_await account_.controller->callAuthenticated(std::move(function), std::move(data));
        },
        [this] { return uid_; }, [this] { return signedIn_; },
        [this](const std::string& key) -> std::optional<std::filesystem::path> {
          // The key names the file, so each account's activity is kept apart: the user id, or
          // "signed-in" when there is none.
          return home_ / (key + ".json");
        },
        dependencies);
    subscription_ = reporter_->listen([this] { ++notifications_; });
    reporter_->observeAuthentication();
    // The first progress call is over before a test begins, so sent_ starts with a single false
    // and value() is already filled.
    settle();
  }

  // Lets every call that has started finish.
  void settle() {
    ASSERT_TRUE(platform::pumpMainLoopUntil([this] { return started_ == finished_; }, 10000ms));
    // finished_ rises when the call's own coroutine ends, which is before the reporter resumes
    // with the reply. Draining lets it take the reply in before a test looks.
    platform::drainMainLoop();
  }
  // Moves the clock second by second, letting calls finish in between.
  void pass(std::chrono::seconds duration, const std::function<void()>& eachSecond = {}) {
    for (auto s = 0s; s < duration; ++s) {
      clock_.advance(1s);
      // The callback runs after the step and before the calls settle, so in pass(60s, ...) the
      // last input falls on second 60, not 59.
      if (eachSecond) eachSecond();
      settle();
    }
  }

  accounts::testing::SignedInTestAccount account_;
  platform::ManualClock clock_;
  testing::TemporaryDirectory home_;
  std::optional<std::string> uid_;
  bool signedIn_ = true;
  std::vector<bool> sent_;
  int started_ = 0;
  int finished_ = 0;
  int notifications_ = 0;
  // Members are destroyed in reverse order: the subscription, then the reporter, then the clock
  // and account it points to. Moving the reporter above those would leave it with dangling
  // pointers.
  std::unique_ptr<DiroDailyActivityReporter> reporter_;
  platform::Subscription subscription_;
};

TEST_F(DailyActivityTest, APressAndAMinuteOfMovesReportTheWindowAndCloseIt) {
  build();
  EXPECT_EQ(sent_, std::vector<bool>{false});  // the account's progress, asked at once
  ASSERT_TRUE(reporter_->value());
  EXPECT_EQ(reporter_->value()->ringCount, 1);

  reporter_->observePointer();
  settle();
  pass(60s, [&] { reporter_->observePointer(true); });
  EXPECT_TRUE(reporter_->timeline().isActive());
  // The press, then one heartbeat every 10 s; the moves add nothing.
  std::vector<bool> expected{false};
  expected.insert(expected.end(), 7, true);
  EXPECT_EQ(sent_, expected);

  pass(15s);
  // A heartbeat at 70 s, then 15 s after the last move the window's last "true" and "false".
  expected.insert(expected.end(), {true, true, false});
  EXPECT_EQ(sent_, expected) << ::testing::PrintToString(sent_);
  EXPECT_FALSE(reporter_->timeline().isActive());
  // The last move came at 60 s and the window stays open for 15 s after it, which gives 75000 ms.
  EXPECT_EQ(reporter_->timeline().todayMilliseconds(), 75000);
  EXPECT_EQ(reporter_->value()->ringCount, static_cast<std::int64_t>(sent_.size()));
  pass(30s);
  // The next heartbeat repeats the closing "false" once; idle ones after it send nothing.
  expected.push_back(false);
  EXPECT_EQ(sent_, expected) << ::testing::PrintToString(sent_);

  // Saving runs on its own, so the file may be read only after whenSaved() completes.
  platform::runUntilComplete(reporter_->whenSaved());
  std::ifstream saved(home_ / (account_.uid + ".json"));
  Json entries = Json::parse(saved);
  ASSERT_EQ(entries.size(), 1u);
  // The clock started at midnight, and 75 s later is 00:01:15. The single entry shows that the
  // press and all the moves were joined into one stretch.
  EXPECT_EQ(entries[0]["end"], "2026-01-01T00:01:15.000");
}

TEST_F(DailyActivityTest, OnlyForegroundOrNativeSurfaceInputCounts) {
  build();
  reporter_->setEnabled(false, false);
  const std::size_t before = sent_.size();
  reporter_->observePointer();
  // The first argument marks a move and the second input from a native surface. With both
  // setEnabled flags off, even native input is ignored.
  reporter_->observePointer(true, true);
  pass(20s);
  EXPECT_EQ(sent_.size(), before);
  EXPECT_EQ(reporter_->timeline().todayMilliseconds(), 0);
  EXPECT_EQ(reporter_->interactions(), 0);

  // Inactive: a native surface's input counts, other input does not.
  reporter_->setEnabled(false, true);
  reporter_->observePointer();
  settle();
  EXPECT_EQ(sent_.size(), before);
  reporter_->observePointer(false, true);
  settle();
  EXPECT_EQ(sent_.back(), true);
  EXPECT_EQ(reporter_->nativeSurfaceInteractions(), 1);
  EXPECT_TRUE(reporter_->timeline().isActive());

  // Leaving for the background closes the stretch and sends the closing "false".
  reporter_->setEnabled(false, false);
  settle();
  EXPECT_EQ(sent_.back(), false);
  EXPECT_FALSE(reporter_->timeline().isActive());

  // The user id stays set and only the sign-in flag changes, so the flag alone must stop the
  // calls. The 11 s below cover one 10 s heartbeat.
  signedIn_ = false;
  reporter_->setEnabled(true, false);
  const std::size_t signedOut = sent_.size();
  reporter_->observePointer();
  pass(11s);
  EXPECT_EQ(sent_.size(), signedOut);
}

TEST_F(DailyActivityTest, AnAccountChangeDuringACallIgnoresTheOldReply) {
  build();
  reporter_->observePointer();
  settle();
  account_.backend.holdNext("observeDiroDailyActivity");
  // The handler's counts stay small in this test, so 111 can only be the reply to the held call.
  account_.backend.scriptNext("observeDiroDailyActivity", FakeFirebaseBackend::result(progress(111)));
  clock_.advance(10s);  // the heartbeat's "true" is held
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [this] { return account_.backend.heldCount("observeDiroDailyActivity") == 1; }, 10000ms));
  const auto aliceFile = home_ / (account_.uid + ".json");

  uid_ = "bob";
  // The file has to be there before the reporter is told of the change, as that is when it starts
  // reading. The unnamed stream closes at the end of the statement, which writes its text out.
  std::ofstream(home_ / "bob.json") << R"([{"start":"2025-12-31T23:59:00.000","end":"2025-12-31T23:59:30.000"}])";
  reporter_->observeAuthentication();
  // The old progress goes at once, while the old account's call is still held, so it is never
  // shown to the new account.
  EXPECT_FALSE(reporter_->value());
  EXPECT_FALSE(reporter_->timeline().isActive());
  account_.backend.release("observeDiroDailyActivity");
  settle();
  platform::runUntilComplete(reporter_->whenSaved());
  // The old reply (111) was dropped; the pending "false" for bob brought bob's progress.
  ASSERT_TRUE(reporter_->value());
  EXPECT_NE(reporter_->value()->ringCount, 111);
  EXPECT_EQ(sent_.back(), false);
  EXPECT_TRUE(std::filesystem::exists(aliceFile));
  EXPECT_EQ(reporter_->timeline().intervals().size(), 1u);  // bob's file was read
  EXPECT_EQ(reporter_->owner(), "bob");

  // Without a user id but signed in, the key is "signed-in".
  uid_ = std::nullopt;
  reporter_->observeAuthentication();
  reporter_->observePointer();
  settle();
  // The save is awaited after disposing, because activity recorded up to that point must still
  // reach the file.
  reporter_->dispose();
  platform::runUntilComplete(reporter_->whenSaved());
  EXPECT_TRUE(std::filesystem::exists(home_ / "signed-in.json"));
}

TEST_F(DailyActivityTest, UnconfirmedAndMalformedRepliesKeepTheProgress) {
  build();
  ASSERT_EQ(reporter_->value()->ringCount, 1);
  // A goal of 0 makes the reply unreadable to the parser, so its ringCount of 9 must not appear.
  // Unlike a failed call, this leaves no status message.
  account_.backend.scriptNext("observeDiroDailyActivity", FakeFirebaseBackend::result(progress(9, 0)));
  reporter_->observePointer();
  settle();
  EXPECT_EQ(reporter_->value()->ringCount, 1);
  EXPECT_FALSE(reporter_->statusMessage());

  account_.backend.scriptNext("observeDiroDailyActivity",
                              FakeFirebaseBackend::callableError("INTERNAL", "broken"));
  const int before = notifications_;
  reporter_->observePointer();
  settle();
  EXPECT_EQ(reporter_->statusMessage(), DiroDailyActivityReporter::kUnconfirmed);
  EXPECT_GT(notifications_, before);
  EXPECT_EQ(reporter_->value()->ringCount, 1);

  // The next good reply clears the message and replaces the kept progress.
  reporter_->observePointer();
  settle();
  EXPECT_FALSE(reporter_->statusMessage());
  EXPECT_GT(reporter_->value()->ringCount, 1);

  // After dispose nothing is counted or sent.
  reporter_->dispose();
  const std::size_t sent = sent_.size();
  reporter_->observePointer();
  // 30 s would bring three heartbeats if the timer were still running.
  clock_.advance(30s);
  settle();
  EXPECT_EQ(sent_.size(), sent);
}

}  // namespace
}  // namespace diro::rings
