// The background job over the loopback coordinator: the finished report stored first, one run
// at a time with joining, and what sign-out, a lost or refused sleep lock leave behind.

#include <diro/coordinator/riduzoviv_job.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include "riduzoviv_harness.h"

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::Task;
using testing::FakeSession;
using testing::pumpUntil;
using testing::RiduzovivHarness;
using testing::ScriptedLock;
using testing::start;
namespace sentences = riduzoviv_job_sentences;

constexpr const char* kJournal = "Everything on my mind.";

// The job holds pointers and callbacks into the members declared before it, so they must outlive
// it and the fixture must stay at one address. The client and the job both read phone.signedIn, so
// one assignment changes the account for both.
struct JobFixture {
  RiduzovivHarness phone;
  FakeSession session;
  ScriptedLock lock;
  int closes = 0;
  std::shared_ptr<RiduzovivJob> job;
  int notifications = 0;
  platform::Subscription listening;

  JobFixture() {
    job = RiduzovivJob::create({.session = &session,
                                .client = phone.client(),
                                .signedInUid = [this] { return phone.signedIn; },
                                .onClose = [this] { ++closes; },
                                .store = phone.store,
                                .keepAlive = lock.acquirer()});
    listening = job->listen([this] { ++notifications; });
  }
  // Disposes of the job while all members still exist, since its callbacks write to the counters
  // here.
  ~JobFixture() { job->dispose(); }
};

TEST(RiduzovivJob, StoresTheFinishedReportFirstAndReleasesTheLock) {
  JobFixture f;
  // The store starts with r0 and an outdated r1. The finished r1 takes the place of its old copy
  // and moves to the front, so two reports remain instead of three.
  platform::runUntilComplete(f.phone.store->save("old", {{{"id", "r0"}, {"text", "Older"}}, {{"id", "r1"}, {"text", "Stale"}}}));
  // A completed status ends the run after one exchange, and its completion has to reach the stored
  // report.
  f.phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Ready"}, {"completion", "partial"}});
  std::vector<std::string> lines;
  EXPECT_EQ(platform::runUntilComplete(f.job->run("r1", kJournal, [&](const std::string& line) { lines.push_back(line); })), "Ready");
  const auto& reports = f.phone.store->reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].at("id"), "r1");
  EXPECT_EQ(reports[0].at("text"), "Ready");
  EXPECT_EQ(reports[0].at("completion"), "partial");
  EXPECT_TRUE(reports[0].at("createdAt").get<std::string>().find('T') != std::string::npos);
  EXPECT_TRUE(reports[0].at("recommendations").is_string());
  EXPECT_EQ(reports[1].at("id"), "r0");
  // Success clears the pending id but keeps the draft. The failing runs below keep the pending id,
  // so that the report can be taken up again.
  EXPECT_EQ(f.phone.store->draft(), kJournal);
  EXPECT_FALSE(f.phone.store->pendingId());
  EXPECT_EQ(f.lock.acquired, 1);
  EXPECT_EQ(f.lock.released, 1);
  EXPECT_FALSE(f.job->isRunning());
  EXPECT_FALSE(f.job->failure());
  EXPECT_GE(f.notifications, 2) << "at the start and at the end";
}

TEST(RiduzovivJob, JoinsTheSameRunAndRefusesAnother) {
  JobFixture f;
  // Holding the answer keeps the first run in flight while others try to join it.
  f.phone.coordinator.holdNext("status");
  f.phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Ready"}});
  auto first = start(f.job->run("r1", kJournal));
  // Once the request has arrived, the lock must already be held and the pending id saved, which
  // the next checks rely on.
  ASSERT_TRUE(pumpUntil([&] { return f.phone.coordinator.requests().size() == 1; }));
  EXPECT_TRUE(f.job->isRunning());
  EXPECT_TRUE(f.lock.held()) << "no coordinator request without the lock";
  EXPECT_EQ(f.phone.store->pendingId(), "r1");

  std::vector<std::string> joinedLines;
  auto joined = start(f.job->run("r1", kJournal, [&](const std::string& line) { joinedLines.push_back(line); }));
  // Checked without pumping the loop: a caller who joins is told the current progress line at once
  // instead of waiting for the next one.
  EXPECT_EQ(joinedLines, std::vector<std::string>{f.job->progress()});
  // Joining needs the same id and the same journal. The first pair changes the journal, the second
  // the id, and both are turned away.
  for (auto [id, journal] : {std::pair{"r1", "Another journal."}, std::pair{"r2", kJournal}}) {
    EXPECT_EQ(diro::testing::failureOf(f.job->run(id, journal)), sentences::kStillRunning);
  }
  f.phone.coordinator.release("status");
  ASSERT_TRUE(pumpUntil([&] { return first->done && joined->done; }));
  EXPECT_EQ(first->value, "Ready");
  EXPECT_EQ(joined->value, "Ready");
  // A single request for two callers shows that the second one shared the run rather than starting
  // its own.
  EXPECT_EQ(f.phone.coordinator.requests().size(), 1u);
}

TEST(RiduzovivJob, AnotherUserSigningInClosesTheJobAndKeepsThePendingRun) {
  JobFixture f;
  f.phone.coordinator.holdNext("status");
  auto run = start(f.job->run("r1", kJournal));
  ASSERT_TRUE(pumpUntil([&] { return f.phone.coordinator.requests().size() == 1; }));
  // Taken after the run has started, so the comparison covers just what is told from the account
  // change on.
  const int before = f.notifications;
  f.phone.signedIn = "user-2";
  f.session.changed();
  // The job closes inside the session's notification, before the loop is pumped; the run itself
  // ends later.
  EXPECT_TRUE(f.job->closed());
  EXPECT_EQ(f.closes, 1);
  ASSERT_TRUE(pumpUntil([&] { return run->done; }));
  EXPECT_NE(run->failure, "");
  EXPECT_EQ(f.notifications, before) << "nothing more is told about another account's run";
  EXPECT_EQ(f.lock.released, 1);
  EXPECT_EQ(f.phone.store->pendingId(), "r1");
  // Bringing the first account back does not reopen the job, because closing is final.
  f.phone.signedIn = "user-1";
  EXPECT_EQ(diro::testing::failureOf(f.job->run("r1", kJournal)), sentences::kSignIn) << "a closed job never runs again";
}

TEST(RiduzovivJob, ALostLockInterruptsTheRun) {
  JobFixture f;
  f.phone.coordinator.holdNext("status");
  auto run = start(f.job->run("r1", kJournal));
  ASSERT_TRUE(pumpUntil([&] { return f.phone.coordinator.requests().size() == 1; }));
  const int before = f.notifications;
  // Calls the callback that the job handed over when it acquired the lock, as a real holder would
  // on losing it.
  f.lock.onLost();
  ASSERT_TRUE(pumpUntil([&] { return run->done; }));
  // The account is still the same here, so listeners hear of the end once, unlike after a change
  // of user.
  EXPECT_EQ(f.notifications, before + 1) << "the end of the run is told, though the job closed";
  EXPECT_EQ(f.job->failure(), sentences::kInterrupted);
  EXPECT_TRUE(f.job->closed());
  EXPECT_EQ(f.phone.store->pendingId(), "r1");
  EXPECT_EQ(f.phone.store->draft(), kJournal);
}

TEST(RiduzovivJob, ALockThatIsNotHeldStartsNoReport) {
  struct Case {
    std::string refusal;
    std::string failure;
  };
  // A lock that was not granted keeps its own message, while a start failure that names a program
  // path is shown as the general paused sentence.
  for (const Case& c : {Case{kRiduzovivLeaseNotGranted, kRiduzovivLeaseNotGranted},
                        Case{"The program /usr/bin/systemd-inhibit could not be started: absent", sentences::kPaused}}) {
    JobFixture f;
    // With a refusal set, the acquirer throws before it counts anything, so the job has no lock
    // and must not contact the coordinator.
    f.lock.refusal = c.refusal;
    EXPECT_NE(diro::testing::failureOf(f.job->run("r1", kJournal)), "");
    EXPECT_EQ(f.job->failure(), c.failure);
    EXPECT_TRUE(f.phone.coordinator.requests().empty());
    EXPECT_EQ(f.phone.store->pendingId(), "r1") << "the journal stays saved as pending";
  }
  JobFixture signedOut;
  // An empty signedIn stands for nobody being signed in, and the run is refused with the sign-in
  // sentence.
  signedOut.phone.signedIn.reset();
  EXPECT_EQ(diro::testing::failureOf(signedOut.job->run("r1", kJournal)), sentences::kSignIn);
}

}  // namespace
}  // namespace diro::coordinator
