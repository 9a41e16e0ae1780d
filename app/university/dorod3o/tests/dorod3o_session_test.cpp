// The Dorod 3O session against the loopback Brain: what each operation keeps, the one sentence
// each failure leaves, and how a cancel, a late reply, another account and dispose leave the
// state alone.

#include "dorod3o_fixture.h"

#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

namespace diro::university::test {
namespace {

using diro::testing::startTask;
using platform::runUntilComplete;

// The one sentence expected for several causes: a simulate reply that fails its checks, a
// read-back of another record, a rating that comes back changed, and a rating the session refuses
// by itself.
constexpr const char* kUnverified = "The Brain returned data that could not be verified. Your current report is retained.";

class Dorod3oSessionTest : public ::testing::Test, protected Dorod3oAccount {
 protected:
  // Consents to contributing and drives the main loop until the run settles. Tests that hold a
  // reply use startTask instead, because they must act while the operation is still pending.
  bool run(Dorod3oSession& session, double ph = 7.4) { return runUntilComplete(session.run(scenario(ph), true)); }
  // No message and an empty message both read as "" here, so tests that expect silence check
  // message() itself.
  std::string messageOf(const Dorod3oSession& session) { return session.message().value_or(""); }
  // Waits until `count` requests reached the Brain.
  void waitForRequests(std::size_t count) {
    // The count covers every route since the Brain started, not since the last call. A completed
    // run accounts for two requests, simulate and the read-back, so a test that ran once waits for
    // 3 to see its next request. A failed ASSERT leaves this helper but not the calling test.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return brain.requests().size() >= count; }, std::chrono::seconds(10)));
  }
};

TEST_F(Dorod3oSessionTest, ARunKeepsTheVerifiedExperience) {
  auto session = open();
  ASSERT_FALSE(session->ended());
  int notified = 0;
  platform::Subscription changes = session->listen([&] { ++notified; });
  ASSERT_TRUE(run(*session));
  ASSERT_TRUE(session->experience());
  EXPECT_EQ(session->experience()->id(), "experience-1");
  EXPECT_EQ(session->experience()->events().size(), 5u);
  EXPECT_TRUE(session->saveVerified());
  EXPECT_FALSE(session->duplicate());
  EXPECT_EQ(session->responseId().value_or(""), "response-1");
  EXPECT_FALSE(session->busy());
  EXPECT_FALSE(session->message());
  // A lower bound, so further notifications do not break the test.
  EXPECT_GE(notified, 3) << "busy, the experience, the end";
  EXPECT_EQ(brain.requests(Brain::Route::simulate).size(), 1u);
  EXPECT_EQ(brain.requests(Brain::Route::experience).at(0).path,
            "/dorod3o/entities/white-blood-cell/experiences/experience-1");

  // The second run is what gives the Brain an earlier experience to recall; its reply names the
  // first run's id.
  ASSERT_TRUE(run(*session));
  EXPECT_EQ(session->recalledMemoryIds(), std::vector<std::string>{"experience-1"});
}

TEST_F(Dorod3oSessionTest, SignedOutAtOpeningEveryOperationIsRefusedUnsent) {
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account.backend, account.config));
  // Opened directly rather than through open(), so that the session gets the signed-out
  // controller.
  auto session = openDorod3oSession(signedOut, dependencies());
  EXPECT_TRUE(session->ended());
  EXPECT_FALSE(runUntilComplete(session->run(scenario(), true)));
  // Without consent an open session leaves the consent sentence. Here no message follows, which
  // shows that the ended check comes before the consent check.
  EXPECT_FALSE(runUntilComplete(session->run(scenario(), false)));
  EXPECT_FALSE(runUntilComplete(session->verifySave()));
  EXPECT_FALSE(runUntilComplete(session->rate("useful")));
  EXPECT_FALSE(runUntilComplete(session->interview("What now?")));
  EXPECT_FALSE(runUntilComplete(session->query("What now?", scenario())));
  EXPECT_FALSE(runUntilComplete(session->loadStatus()));
  EXPECT_FALSE(session->message()) << "nothing to say: the page asks the user to sign in";
  EXPECT_TRUE(brain.requests().empty());
}

TEST_F(Dorod3oSessionTest, ARunNeedsConsentBeforeAnythingIsSent) {
  auto session = open();
  EXPECT_FALSE(runUntilComplete(session->run(scenario(), false)));
  EXPECT_EQ(messageOf(*session), "Choose whether to contribute this run before contacting the Brain.");
  EXPECT_TRUE(brain.requests().empty());

  // While another operation runs, it does nothing at all.
  brain.scriptNext(Brain::Route::status, {.hold = "status"});
  // Holding the status reply keeps the session busy for as long as the test needs.
  auto loading = startTask(session->loadStatus());
  waitForRequests(1);
  EXPECT_FALSE(runUntilComplete(session->run(scenario(), false)));
  // The consent sentence from the first refusal is gone, since starting the status load cleared
  // it, and the refused run has not set it again: busy is checked before consent.
  EXPECT_FALSE(session->message());
  EXPECT_FALSE(runUntilComplete(session->run(scenario(), true))) << "busy";
  brain.release("status");
  ASSERT_TRUE(loading.finish());
  EXPECT_TRUE(*loading.state->value);
  // The single request is the status load; neither refused run reached the Brain.
  EXPECT_EQ(brain.requests().size(), 1u);
}

TEST_F(Dorod3oSessionTest, ARefusedRunKeepsThePreviousReportWithTheRefusal) {
  auto session = open();
  ASSERT_TRUE(run(*session));
  // 401 and 403 share a sentence, as do 404 and 503, while 429 has its own. 500 and 302 stand for
  // the statuses without a special sentence, so a redirect counts as a failure too.
  const struct {
    int status;
    const char* message;
  } cases[] = {
      {429, "The Dorod 3O Brain is busy. Try again later."},
      {401, "Sign in again to use the Dorod 3O Brain."},
      {403, "Sign in again to use the Dorod 3O Brain."},
      {404, "The Dorod 3O Brain is unavailable. Try again later."},
      {503, "The Dorod 3O Brain is unavailable. Try again later."},
      {500, "The Dorod 3O request could not be completed."},
      {302, "The Dorod 3O request could not be completed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    brain.scriptNext(Brain::Route::simulate, {.status = c.status});
    EXPECT_FALSE(run(*session));
    EXPECT_EQ(messageOf(*session), c.message);
    ASSERT_TRUE(session->experience());
    EXPECT_EQ(session->experience()->id(), "experience-1");
    // The flag describes the report still shown, so a refused run must not reset it.
    EXPECT_TRUE(session->saveVerified());
    EXPECT_FALSE(session->busy());
  }
}

TEST_F(Dorod3oSessionTest, RepliesThatCannotBeVerifiedKeepThePreviousReport) {
  auto session = open();
  ASSERT_TRUE(run(*session));
  // The run asks for pH 7.4, so a reply describing 6.5 answers another scenario even though it is
  // well formed. The byte 0xFF cannot occur in UTF-8. 1048577 is 1024 × 1024 + 1, one byte over
  // the limit, and the run after the loop shows that the limit itself is accepted.
  const struct {
    const char* what;
    Brain::Reply reply;
  } cases[] = {
      {"another pH", {.edit = [](OrderedJson& reply) { reply["experience"]["scenario"]["ph"] = 6.5; }}},
      {"steps out of order", {.edit = [](OrderedJson& reply) { reply["experience"]["events"][1]["step"] = 1; }}},
      {"a list", {.body = "[]"}},
      {"not JSON", {.body = "{\"experience\":"}},
      {"not UTF-8", {.body = "{\"detail\":\"\xff\"}"}},
      {"over a mebibyte", {.paddedTo = 1048577}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    brain.scriptNext(Brain::Route::simulate, c.reply);
    EXPECT_FALSE(run(*session));
    EXPECT_EQ(messageOf(*session), kUnverified);
    EXPECT_EQ(session->experience()->id(), "experience-1");
  }
  // A reply of exactly a mebibyte is read.
  brain.scriptNext(Brain::Route::simulate, {.paddedTo = 1048576});
  EXPECT_TRUE(run(*session));
}

TEST_F(Dorod3oSessionTest, AFailedReadBackKeepsTheNewReportUnverifiedUntilVerified) {
  auto session = open();
  brain.scriptNext(Brain::Route::experience, {.status = 503});
  // True means that the report arrived, not that it was saved; a caller has to ask saveVerified()
  // for that.
  ASSERT_TRUE(run(*session)) << "the run still completed";
  EXPECT_EQ(session->experience()->id(), "experience-1");
  EXPECT_FALSE(session->saveVerified());
  EXPECT_EQ(messageOf(*session),
            "Report received. Its save has not been verified. Retry verification without running it again.");

  // The read-back of another record does not verify it either.
  brain.scriptNext(Brain::Route::experience, {.edit = [](OrderedJson& reply) { reply["content_hash"] = "other"; }});
  // The edit touches just content_hash, so a matching id is not enough to verify the save.
  EXPECT_FALSE(runUntilComplete(session->verifySave()));
  EXPECT_EQ(messageOf(*session), kUnverified);
  EXPECT_FALSE(session->saveVerified());

  // Both scripted replies are used up, so this read-back gets the Brain's ordinary answer.
  ASSERT_TRUE(runUntilComplete(session->verifySave()));
  EXPECT_TRUE(session->saveVerified());
  EXPECT_FALSE(session->message());
  EXPECT_EQ(brain.requests(Brain::Route::simulate).size(), 1u) << "only the read-back was repeated";
  // Three read-backs: the run's own, answered 503, the edited one, and the one that verified.
  EXPECT_EQ(brain.requests(Brain::Route::experience).size(), 3u);
}

TEST_F(Dorod3oSessionTest, AReplyAfterCancelChangesNothing) {
  auto session = open();
  ASSERT_TRUE(run(*session));
  brain.scriptNext(Brain::Route::simulate, {.hold = "late"});
  // pH 6.0 differs from the kept report's 7.4, so a late reply that slipped through would show in
  // the scenario check below.
  auto running = startTask(session->run(scenario(6.0), true));
  waitForRequests(3);
  ASSERT_TRUE(session->busy());
  session->cancel();
  // Checked before the main loop turns again: cancel() clears busy itself and does not leave it to
  // the pending task.
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(messageOf(*session),
            "Request canceled. A server request may already have completed; check the existing report before "
            "starting another run.");
  // The reply is still held here, so the canceled task settles with false without waiting for the
  // Brain.
  ASSERT_TRUE(running.finish());
  EXPECT_FALSE(*running.state->value);
  brain.release("late");
  // The condition is never true, so this simply runs the main loop for 200 ms, giving the released
  // reply time to arrive and do harm.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(session->experience()->id(), "experience-1");
  EXPECT_EQ(session->experience()->scenario().ph(), 7.4);
  EXPECT_FALSE(session->busy());

  // The session goes on: the next run is the Brain's second experience.
  ASSERT_TRUE(run(*session));
  // The number is 3 because the canceled run had reached the Brain and used up the second one,
  // just as the cancel message warns.
  EXPECT_EQ(session->experience()->id(), "experience-3");
}

TEST_F(Dorod3oSessionTest, AnotherAccountEndsTheSessionAndClearsIt) {
  auto session = open();
  ASSERT_TRUE(run(*session));
  // Status, interviews and the answer are filled first; otherwise the emptiness checks below would
  // also pass on a session that never cleared anything.
  ASSERT_TRUE(runUntilComplete(session->loadStatus()));
  ASSERT_TRUE(runUntilComplete(session->interview("Why?")));
  ASSERT_TRUE(runUntilComplete(session->query("Why now?", scenario())));
  signInAsAnother();
  EXPECT_TRUE(session->ended());
  EXPECT_FALSE(session->experience());
  EXPECT_FALSE(session->status());
  EXPECT_FALSE(session->brainAnswer());
  EXPECT_FALSE(session->responseId());
  EXPECT_FALSE(session->saveVerified());
  EXPECT_TRUE(session->interviews().empty());
  EXPECT_TRUE(session->recalledMemoryIds().empty());
  // A session that ends while open explains itself, unlike one opened signed out, which has no
  // message.
  EXPECT_EQ(messageOf(*session), "Your account changed. Reopen Science Center to continue.");
  const std::size_t sent = brain.requests().size();
  EXPECT_FALSE(run(*session));
  EXPECT_EQ(brain.requests().size(), sent);

  // A session opened now belongs to the new user.
  auto next = open();
  EXPECT_FALSE(next->ended());
  ASSERT_TRUE(run(*next));
}

TEST_F(Dorod3oSessionTest, AnAccountChangeDuringARunLeavesNothingBehind) {
  auto session = open();
  brain.scriptNext(Brain::Route::simulate, {.hold = "run"});
  auto running = startTask(session->run(scenario(), true));
  waitForRequests(1);
  signInAsAnother();
  // The reply is let go after the account has changed, so it belongs to a user who is no longer
  // signed in. The run must neither store its report nor replace the account message.
  brain.release("run");
  ASSERT_TRUE(running.finish());
  EXPECT_FALSE(*running.state->value);
  EXPECT_FALSE(session->experience());
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(messageOf(*session), "Your account changed. Reopen Science Center to continue.");
}

TEST_F(Dorod3oSessionTest, QuestionsAreCheckedBeforeAnythingIsSent) {
  auto session = open();
  // An interview is refused while there is no report, so without this run the interview checks
  // would not reach the question itself.
  ASSERT_TRUE(run(*session));
  const std::size_t sent = brain.requests().size();
  // Length is judged after trimming: "   b  " counts as one character and is too short, while "
  // " becomes empty and gets the other sentence. 1001 characters is one too many; the query after
  // the loop shows that 1000 passes.
  const struct {
    std::string question;
    const char* message;
  } cases[] = {
      {"a", "Enter a longer question."},
      {"   b  ", "Enter a longer question."},
      {"   ", "Invalid Dorod 3O text."},
      {std::string(1001, 'q'), "Invalid Dorod 3O text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_FALSE(runUntilComplete(session->query(c.question, scenario())));
    EXPECT_EQ(messageOf(*session), c.message);
    EXPECT_FALSE(runUntilComplete(session->interview(c.question)));
    EXPECT_EQ(messageOf(*session), c.message);
  }
  EXPECT_EQ(brain.requests().size(), sent);
  EXPECT_TRUE(runUntilComplete(session->query(std::string(1000, 'q'), scenario())));
}

TEST_F(Dorod3oSessionTest, InterviewsGrowOneByOneAndTheNextRunEmptiesThem) {
  auto session = open();
  // An interview is about the current report, so before the first run it is refused without a
  // request.
  EXPECT_FALSE(runUntilComplete(session->interview("Before any run?")));
  EXPECT_TRUE(brain.requests().empty());
  ASSERT_TRUE(run(*session));
  ASSERT_TRUE(runUntilComplete(session->interview("  Why the gradient?  ")));
  ASSERT_TRUE(runUntilComplete(session->interview("And then?")));
  ASSERT_EQ(session->interviews().size(), 2u);
  EXPECT_EQ(session->interviews()[0].question, "Why the gradient?");
  EXPECT_EQ(session->interviews()[0].answer.answer(), "About experience-1: Why the gradient?");
  // The trimmed question is what goes to the Brain, not just what the list shows.
  EXPECT_EQ(brain.requests(Brain::Route::interview).at(0).json()["question"], "Why the gradient?");
  ASSERT_TRUE(runUntilComplete(session->query("Seen before?", scenario())));
  ASSERT_TRUE(session->brainAnswer());

  // A failed interview adds no entry, not even the question without its answer.
  brain.scriptNext(Brain::Route::interview, {.status = 503});
  EXPECT_FALSE(runUntilComplete(session->interview("A third?")));
  EXPECT_EQ(session->interviews().size(), 2u);

  ASSERT_TRUE(run(*session));
  // Interviews and the answer go with the report they were asked beside, so the new report starts
  // without them.
  EXPECT_TRUE(session->interviews().empty());
  EXPECT_FALSE(session->brainAnswer());
}

TEST_F(Dorod3oSessionTest, ARatingMustComeBackOnTheSameRecord) {
  auto session = open();
  ASSERT_TRUE(run(*session));
  ASSERT_TRUE(runUntilComplete(session->rate("useful")));
  EXPECT_EQ(session->experience()->userSignal(), "useful");
  // Compares the whole body, so an additional field in the request would fail here.
  EXPECT_EQ(brain.requests(Brain::Route::feedback).at(0).json(), platform::Json({{"signal", "useful"}}));

  // The session sends "questionable" but the record comes back with "useful". The mismatch is
  // rejected and the earlier rating stays.
  brain.scriptNext(Brain::Route::feedback, {.edit = [](OrderedJson& reply) { reply["user_signal"] = "useful"; }});
  EXPECT_FALSE(runUntilComplete(session->rate("questionable")));
  EXPECT_EQ(messageOf(*session), kUnverified);
  EXPECT_EQ(session->experience()->userSignal(), "useful");

  const std::size_t sent = brain.requests().size();
  EXPECT_FALSE(runUntilComplete(session->rate("loved")));
  EXPECT_EQ(messageOf(*session), kUnverified);
  EXPECT_EQ(brain.requests().size(), sent) << "an unknown rating is never sent";
}

TEST_F(Dorod3oSessionTest, TheStatusIsTheServicesDescription) {
  auto session = open();
  // The status needs no earlier run; a newly opened session can load it.
  ASSERT_TRUE(runUntilComplete(session->loadStatus()));
  ASSERT_TRUE(session->status());
  EXPECT_EQ(session->status()->storageBackend(), "memory");
  EXPECT_TRUE(session->status()->keepsResponseHistory());
}

TEST_F(Dorod3oSessionTest, TheDeadlineIsATimeOut) {
  auto session = open();
  ASSERT_TRUE(run(*session));
  brain.scriptNext(Brain::Route::status, {.hold = "never"});
  auto loading = startTask(session->loadStatus());
  // Two requests from the run plus the held status. Waiting for the third makes sure the request
  // is under way before the clock moves.
  waitForRequests(3);
  // Moves the fixture's clock by exactly the deadline, which is enough to expire the request
  // without waiting in real time.
  clock.advance(Dorod3oClient::kDeadline);
  ASSERT_TRUE(loading.finish());
  EXPECT_FALSE(*loading.state->value);
  EXPECT_EQ(messageOf(*session), "The Dorod 3O request timed out. Your current report is retained.");
  EXPECT_TRUE(session->experience());
  brain.release("never");
}

TEST_F(Dorod3oSessionTest, DisposeEndsItForGood) {
  auto session = open();
  brain.scriptNext(Brain::Route::simulate, {.hold = "run"});
  auto running = startTask(session->run(scenario(), true));
  waitForRequests(1);
  // Watches the session's lifetime without extending it.
  std::weak_ptr<Dorod3oSession> watched = session;
  session->dispose();
  // Disposing twice must be harmless.
  session->dispose();
  EXPECT_TRUE(session->disposed());
  // Gives up the test's own reference while the run is still pending. The run may keep the session
  // alive until it settles, which is why expiry is checked after finish().
  session.reset();
  brain.release("run");
  ASSERT_TRUE(running.finish());
  EXPECT_FALSE(*running.state->value);
  EXPECT_TRUE(watched.expired()) << "the settled run let the session go";
  // The session is gone by now, so the account change must not call back into it.
  EXPECT_NO_FATAL_FAILURE(signInAsAnother());
}

}  // namespace
}  // namespace diro::university::test
