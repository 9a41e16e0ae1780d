// The proof the unlock dialog sends, what it shows after the service's answer, and the
// challenge and incident steps, against the fake service on the manual clock.

#include "dirav_test_fixture.h"

#include <diro/protection/dirav_verification.h>

namespace diro::protection {
namespace {

using std::chrono::seconds;

// Each test sets up a file on the fake service, builds a verification from a status and then
// checks both the message it shows and the frames the service received. Those frames are the
// evidence that something was, or was not, sent. The verification reads the same manual clock that
// the tests use for fix ages and lock times, so time moves only when a test advances it.
class DiravVerificationTest : public DiravTest {
 protected:
  Json status(const DiroDiravTarget& target) { return run(client_->request("status", target)); }
  // Takes the status as given, so a test can pass one it has edited or written by hand. The zone
  // is fixed at UTC to keep lock times in messages the same on every machine.
  std::shared_ptr<DiroDiravVerification> verification(const DiroDiravTarget& target, Json status) {
    return DiroDiravVerification::create(client_, target, std::move(status), clock_, platform::DiroLocalTimeZone("+00:00"));
  }
  // Fetching the status sends a request of its own, which is why tests count frames by operation
  // and not in total.
  std::shared_ptr<DiroDiravVerification> verification(const DiroDiravTarget& target) {
    return verification(target, status(target));
  }
  void protectCloud(const std::string& id, FakeDiravPolicy policy) {
    dirav_.putCloudFile(uid(), {"cloud", id}, "plain words");
    dirav_.protect(uid(), {"cloud", id}, std::move(policy));
  }
  // Needs at least one recorded frame, since back() on an empty list is undefined.
  Json lastFrame() const { return dirav_.frames().back(); }
  // A frame without an operation reads as an empty name and adds nothing to a named count.
  std::size_t framesNamed(const std::string& operation) const {
    std::size_t count = 0;
    for (const Json& frame : dirav_.frames()) count += frame.value("operation", "") == operation;
    return count;
  }
  maps::DiroLocationFix fixAt(std::chrono::system_clock::time_point when) const {
    return {.latitude = 52.0, .longitude = 4.0, .accuracyMeters = 8.0,
            .timestamp = std::chrono::time_point_cast<std::chrono::microseconds>(when)};
  }
  // The place has the same coordinates as fixAt, so distance is zero and only the age of the fix
  // can decide the result.
  static FakeDiravPolicy placePolicy() {
    FakeDiravPolicy policy;
    policy.layers = {2};
    policy.place = Json{{"name", "Home"}, {"radius", 100.0}, {"latitude", 52.0}, {"longitude", 4.0}};
    return policy;
  }
};

TEST_F(DiravVerificationTest, AStatusWithoutLayersSendsTheEmptyProof) {
  FakeDiravPolicy policy;
  policy.layers = {};
  protectCloud("plain", policy);
  Json given{{"protected", true}};
  auto verify = verification({"cloud", "plain"}, given);
  run(verify->unlock());
  EXPECT_EQ(lastFrame()["operation"], "unlock");
  // The comparison covers the whole object, so it also proves that no fix or challenge is added.
  // The room is sent as all ones even though nobody chose it.
  EXPECT_EQ(lastFrame()["proof"], (Json{{"password", ""}, {"answers", Json::array()},
                                       {"room", {{"sector", 1}, {"wing", 1}, {"hallway", 1}, {"door", 1}}}}));
  EXPECT_EQ(framesNamed("vaultChallenge"), 0u);
}

TEST_F(DiravVerificationTest, AFixCountsForThirtySecondsEitherWay) {
  protectCloud("here", placePolicy());
  struct Case {
    seconds age;
    bool sent;
  };
  // Age is the present minus the time of the fix, so a negative age is a fix from the future. Both
  // limits are inclusive: 30 seconds passes and 31 does not, on either side.
  for (const Case c : {Case{seconds(0), true}, Case{seconds(30), true}, Case{seconds(31), false},
                       Case{seconds(-30), true}, Case{seconds(-31), false}}) {
    auto verify = verification({"cloud", "here"});
    verify->gpsReady(fixAt(clock_.now() - c.age));
    // Frames pile up across the cases, so each one compares against its own starting count: 0, 1,
    // 2, 2 and 3.
    const std::size_t before = framesNamed("unlock");
    const std::optional<Json> unlocked = run(verify->unlock());
    EXPECT_EQ(framesNamed("unlock") - before, c.sent ? 1u : 0u) << c.age.count();
    EXPECT_EQ(unlocked.has_value(), c.sent) << c.age.count() << " " << verify->message().value_or("");
    if (c.sent) {
      // The proof carries the time of the fix in milliseconds, not the time of sending.
      EXPECT_EQ(lastFrame()["proof"]["fix"]["observedAt"], diroMillisOf(clock_.now() - c.age));
    } else {
      EXPECT_EQ(verify->message(), DiroDiravVerification::kUnavailable);
    }
  }
}

TEST_F(DiravVerificationTest, DecliningTheGpsConsentDropsTheFix) {
  protectCloud("here", placePolicy());
  auto verify = verification({"cloud", "here"});
  verify->gpsReady(fixAt(clock_.now()));
  verify->gpsFailed();
  EXPECT_TRUE(verify->fix()) << "a failed read keeps the fix";
  EXPECT_EQ(verify->message(), "GPS is unavailable. Try again outdoors.");
  verify->gpsDeclined();
  EXPECT_FALSE(verify->fix());
  EXPECT_EQ(verify->message(), "GPS verification cancelled.");
  // With the fix gone, unlocking stops before any request and its message replaces the
  // cancellation text.
  run(verify->unlock());
  EXPECT_EQ(verify->message(), DiroDiravVerification::kUnavailable);
  EXPECT_EQ(framesNamed("unlock"), 0u);
}

TEST_F(DiravVerificationTest, ARoomMustBeChosenBeforeAnythingIsSent) {
  FakeDiravPolicy policy;
  policy.layers = {1, 3};
  policy.password = "correct horse battery";
  policy.questions = questions();
  policy.room = Json{{"sector", 2}, {"wing", 3}, {"hallway", 4}, {"door", 5}};
  protectCloud("room", policy);
  auto verify = verification({"cloud", "room"});
  // Password and answers are empty too, yet the missing room is what gets reported. The dialog
  // must not stay busy, because the same object is used again below.
  run(verify->unlock());
  EXPECT_EQ(verify->message(), DiroDiravVerification::kChooseRoom);
  EXPECT_FALSE(verify->busy());
  EXPECT_EQ(framesNamed("unlock"), 0u);

  verify->password = "correct horse battery";
  verify->answers = {"Rex", "Elm Road", "Ms Ada"};
  // Four different numbers, so two swapped parts of the room would show up in the reply.
  verify->room = {2, 3, 4, 5};
  verify->roomConfirmed = true;
  const std::optional<Json> unlocked = run(verify->unlock());
  // Stops the test here on failure, as the next lines dereference the result.
  ASSERT_TRUE(unlocked);
  EXPECT_EQ((*unlocked)["allowed"], true);
  EXPECT_EQ((*unlocked)["verifiedRoom"], (Json{{"sector", 2}, {"wing", 3}, {"hallway", 4}, {"door", 5}}));
}

TEST_F(DiravVerificationTest, ARefusalLocksTheDialogUntilTheServicesTime) {
  protectCloud("file", passwordPolicy());
  auto verify = verification({"cloud", "file"});
  EXPECT_FALSE(verify->locked());
  EXPECT_EQ(verify->questions(), (std::vector<std::string>{"First pet?", "First street?", "First teacher?"}));
  verify->password = "wrong password";
  EXPECT_FALSE(run(verify->unlock()));
  // The expected time comes from the service's own record, so the test does not depend on how long
  // a lock lasts.
  const std::int64_t until = dirav_.item(uid(), {"cloud", "file"})->lockedUntil;
  const std::string time = diroDiravLockTime(until, platform::DiroLocalTimeZone("+00:00"));
  EXPECT_EQ(verify->message(), "Verification failed. This file is locked until " + time + ".");
  EXPECT_TRUE(verify->locked());
  EXPECT_EQ(verify->lockLine(), "Locked until " + time + ".");
  EXPECT_FALSE(verify->busy());
}

TEST_F(DiravVerificationTest, LockTimesAreWrittenWithMillisecondsInTheLocalZone) {
  // 2026-03-01 14:05:09 UTC.
  const std::int64_t millis = 1772373909000;
  EXPECT_EQ(diroDiravLockTime(millis, platform::DiroLocalTimeZone("+00:00")), "2026-03-01 14:05:09.000");
  // The two-hour offset turns 14:05 into 16:05, and 7 milliseconds is padded to three digits.
  EXPECT_EQ(diroDiravLockTime(millis + 7, platform::DiroLocalTimeZone("+02:00")), "2026-03-01 16:05:09.007");
}

TEST_F(DiravVerificationTest, AChallengeIsFetchedOnlyForAnUnlockedFirstLayerProfile) {
  const std::int64_t now = diroMillisOf(clock_.now());
  struct Case {
    Json status;
    bool fetched;
  };
  // A missing and a null profile version both rule out a challenge. The lock comparison is strict:
  // a lock ending at now + 1 still holds, while one ending exactly at now is over.
  const std::vector<Case> cases{
      {{{"protected", true}, {"profileVersion", 3}, {"layers", {1}}}, true},
      {{{"protected", true}, {"layers", {1}}}, false},
      {{{"protected", true}, {"profileVersion", nullptr}, {"layers", {1}}}, false},
      {{{"protected", true}, {"profileVersion", 3}, {"layers", {2}}}, false},
      {{{"protected", true}, {"profileVersion", 3}, {"layers", {1}}, {"suspended", true}}, false},
      {{{"protected", true}, {"profileVersion", 3}, {"layers", {1}}, {"lockedUntil", now + 1}}, false},
      {{{"protected", true}, {"profileVersion", 3}, {"layers", {1}}, {"lockedUntil", now}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(diroDiravNeedsChallenge(c.status, now), c.fetched) << c.status.dump();

  FakeDiravPolicy policy = passwordPolicy();
  policy.profileVersion = 3;
  protectCloud("vault", policy);
  // The returned status carries the challenge, and the verification built from it must send that
  // same value in its proof.
  const Json challenged = run(diroDiravChallengedStatus(client_, {"cloud", "vault"}, status({"cloud", "vault"}), now));
  EXPECT_EQ(framesNamed("vaultChallenge"), 1u);
  EXPECT_TRUE(challenged["challenge"].is_string());
  auto verify = verification({"cloud", "vault"}, challenged);
  verify->password = "correct horse battery";
  verify->answers = {"Rex", "Elm Road", "Ms Ada"};
  ASSERT_TRUE(run(verify->unlock())) << verify->message().value_or("");
  EXPECT_EQ(lastFrame()["proof"]["challenge"], challenged["challenge"]);
}

TEST_F(DiravVerificationTest, TheIncidentQuestionIsTheOwnersAndItsAnswerIsKept) {
  protectCloud("file", passwordPolicy());
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto verify = verification({"cloud", "file"});
    verify->password = "wrong password";
    run(verify->unlock());
    // A refusal locks the file, so the clock moves on 25 hours before the next attempt, which
    // starts from a newly fetched status.
    clock_.advance(std::chrono::hours(25));
  }
  const Json recorded = status({"cloud", "file"});
  ASSERT_TRUE(recorded.contains("incident")) << recorded.dump();
  EXPECT_TRUE(verification({"cloud", "file"}, recorded)->showsIncident());
  // Only the owner differs from the recorded status, so it alone accounts for the question being
  // hidden.
  Json foreign = recorded;
  foreign["owner"] = "someone-else";
  EXPECT_FALSE(verification({"cloud", "file"}, foreign)->showsIncident());

  auto verify = verification({"cloud", "file"}, recorded);
  // The answer updates the status held by the verification, so the checks below read it without
  // fetching again.
  run(verify->respond(false));
  EXPECT_EQ(verify->status()["incident"]["status"], "denied");
  // Compared with the service's record, so the local copy must agree with it whichever value that
  // is.
  EXPECT_EQ(verify->status()["suspended"], dirav_.item(uid(), {"cloud", "file"})->suspended);
  EXPECT_FALSE(verify->showsIncident());
  EXPECT_EQ(verify->message(), "This file is blocked. Its encrypted contents are preserved.");
}

}  // namespace
}  // namespace diro::protection
