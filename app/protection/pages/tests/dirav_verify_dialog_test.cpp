// The unlock dialog as the user meets it: typing the hidden answers, a wrong try that locks the
// file, the room key card, the GPS consent, and the screenshot of the dialog.

#include "dirav_screen_fixture.h"

#include <diro/protection/dirav_verification.h>
#include <diro/protection/pages/dirav_verify_dialog.h>
#include <diro/ui/text_field.h>

#include <gtkmm/entry.h>

namespace diro::protection::pages::testing {
namespace {

using diro::testing::FakeDiravService;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::startTask;
using diro::testing::typeInto;

// Each test stores a protected cloud file with the fake service, opens the dialog on it as a
// running task, and works its widgets by key. The task's result has two layers: the outer optional
// is filled when the task ends, the inner one only when the file was unlocked.
class DiravVerifyDialogTest : public DiravScreenTest {
 protected:
  // Runs to the end before the dialog opens, because diroVerifyDirav takes the status reply as an
  // argument.
  Json statusOf(const DiroDiravTarget& target) {
    return platform::runUntilComplete(client()->request("status", target), std::chrono::seconds(30));
  }
  // Returns while the dialog is still open, so the test can type and press before it calls
  // finish().
  diro::testing::StartedTask<std::optional<Json>> open(const DiroDiravTarget& target) {
    return startTask(diroVerifyDirav(page(), client(), target, statusOf(target), services()));
  }
  void protectCloud(const std::string& id, FakeDiravPolicy policy) {
    dirav_.putCloudFile(account_.uid, {"cloud", id}, "plain words");
    dirav_.protect(account_.uid, {"cloud", id}, std::move(policy));
  }
  // Only the password field is waited for; the answer fields are looked up at once and so must be
  // built along with it. Their keys count from 1: given[0] goes into
  // "dirav-verify-answer-1-input".
  void answerWith(const std::string& password, const std::vector<std::string>& given) {
    typeInto(waitFor("dirav-verify-password-input"), password);
    for (std::size_t i = 0; i < given.size(); ++i) {
      typeInto(find(window(), "dirav-verify-answer-" + std::to_string(i + 1) + "-input"), given[i]);
    }
  }
};

TEST_F(DiravVerifyDialogTest, HiddenAnswersUnlockAndAWrongTryLocksTheFile) {
  show();
  protectCloud("notes", passwordPolicy());
  auto wrong = open({"cloud", "notes"});
  answerWith("not the password", answers());
  auto& password = find<ui::TextField>(window(), "dirav-verify-password");
  EXPECT_TRUE(password.obscureText());
  EXPECT_FALSE(password.autocorrect());
  EXPECT_FALSE(password.enableSuggestions());
  // Answers are as secret as the password, so the Gtk entry itself must hide its text.
  EXPECT_FALSE(find<Gtk::Entry>(window(), "dirav-verify-answer-2-input").get_visibility());
  press(window(), "dirav-verify-unlock");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window(), "dirav-verify-locked") != nullptr; }, "the locked view"));
  // The expected text is built from the lock the service stored, in a fixed +00:00 zone, so it
  // does not depend on the machine's time zone.
  const std::int64_t until = dirav_.item(account_.uid, {"cloud", "notes"})->lockedUntil;
  const std::string time = diroDiravLockTime(until, platform::DiroLocalTimeZone("+00:00"));
  EXPECT_TRUE(diro::testing::showsText(window(), "Verification failed. This file is locked until " + time + "."));
  EXPECT_TRUE(diro::testing::showsText(window(), "Locked until " + time + "."));
  EXPECT_EQ(maybeFind(window(), "dirav-verify-unlock"), nullptr) << "the locked view has only Close";
  EXPECT_EQ(maybeFind(window(), "dirav-verify-password"), nullptr);
  press(window(), "dirav-verify-close");
  ASSERT_TRUE(wrong.finish());
  // The task has ended but holds no reply: closing the locked view is not an unlock.
  EXPECT_FALSE(wrong.state->value->has_value());

  // Moves the test clock past the lock. The second open() asks for a new status, so the dialog
  // starts from the password step again.
  clock_.advance(std::chrono::minutes(11));
  auto right = open({"cloud", "notes"});
  answerWith(kPassword, answers());
  press(window(), "dirav-verify-unlock");
  ASSERT_TRUE(right.finish());
  ASSERT_TRUE(right.state->value->has_value());
  EXPECT_EQ((**right.state->value)["allowed"], true);
  // No room was picked here, so the reply names none; the room card test expects one.
  EXPECT_FALSE((**right.state->value).contains("verifiedRoom"));
}

TEST_F(DiravVerifyDialogTest, ClosingTheDialogEndsItsUnlockOnTheWire) {
  show();
  protectCloud("notes", passwordPolicy());
  auto opened = open({"cloud", "notes"});
  answerWith(kPassword, answers());
  // Must come before the press, or the reply could arrive before the dialog is popped.
  account_.backend.holdNext(FakeDiravService::kFunction);
  press(window(), "dirav-verify-unlock");
  // Makes sure the request has reached the server; a pop before that would prove nothing about
  // giving up a call under way.
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount(FakeDiravService::kFunction) == 1u; }, "the held unlock"));
  // The dialog goes while its unlock waits (as the back key takes it): the unlock is given up at
  // once, not left to wait for its reply.
  navigator_.pop();
  ASSERT_TRUE(opened.finish());
  EXPECT_FALSE(opened.state->value->has_value());
  // The reply is still held, so this count can only come from a connection that the client closed
  // itself.
  EXPECT_TRUE(pumpUntil([&] { return account_.backend.server().requestsClosedBeforeAnswer() == 1u; },
                        "the unlock given up", std::chrono::seconds(2)));
  // Its late reply opens nothing and shows nothing.
  account_.backend.release(FakeDiravService::kFunction);
  // Gives the released reply a chance to be handled before its absence on screen is checked.
  diro::testing::pump();
  EXPECT_EQ(maybeFind(window(), "dirav-verify-dialog"), nullptr);
  EXPECT_FALSE(diro::testing::showsText(window(), DiroDiravVerification::kUnavailable));
}

TEST_F(DiravVerifyDialogTest, TheRoomCardMustReachADoorBeforeUnlocking) {
  show();
  FakeDiravPolicy policy;
  // With layer 3 alone the dialog asks for the room card; no password or answers are typed.
  policy.layers = {3};
  policy.room = Json{{"sector", 2}, {"wing", 1}, {"hallway", 1}, {"door", 3}};
  protectCloud("room", policy);
  auto unlocking = open({"cloud", "room"});
  waitFor("dirav-room-card");
  // The card shows a room number before anything is chosen. That starting number must not pass for
  // a choice, so the unlock below brings only the hint.
  EXPECT_TRUE(diro::testing::showsText(window(), "Room 1"));
  press(window(), "dirav-verify-unlock");
  ASSERT_TRUE(waitForText("Choose your room and door on the dashboard first."));
  for (const char* chip : {"dirav-room-sector-2", "dirav-room-wing-1", "dirav-room-hallway-1"}) {
    tapKey(chip);
  }
  // The door completes the choice: sector 2, wing 1, hallway 1 and door 3 show as Room 86,019.
  tapKey("dirav-room-door-3");
  ASSERT_TRUE(waitForText("Room 86,019"));
  press(window(), "dirav-verify-unlock");
  ASSERT_TRUE(unlocking.finish());
  ASSERT_TRUE(unlocking.state->value->has_value());
  // The reply carries the same four numbers that the policy was set up with.
  EXPECT_EQ((**unlocking.state->value)["verifiedRoom"], policy.room);
}

TEST_F(DiravVerifyDialogTest, TheGpsStepAsksFirstAndADeclineDropsTheFix) {
  show();
  FakeDiravPolicy policy;
  policy.layers = {2};
  policy.place = Json{{"name", "Home"}, {"radius", 100.0}, {"latitude", 52.0}, {"longitude", 4.0}};
  protectCloud("here", policy);
  // The fix lies exactly on the policy's place and is stamped with the test clock, so neither
  // distance nor age can be the reason for the refusal further down.
  gpsFix_ = maps::DiroLocationFix{.latitude = 52.0, .longitude = 4.0, .accuracyMeters = 5.0,
                                  .timestamp = std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now())};
  auto unlocking = open({"cloud", "here"});
  ASSERT_TRUE(waitForText("GPS place: Home"));
  tapKey("dirav-verify-gps");
  tapKey("dirav-gps-use");
  ASSERT_TRUE(waitForText("Fresh GPS location ready."));
  // A second press asks for consent again. Declining must drop the fix already obtained, not fall
  // back on it.
  press(window(), "dirav-verify-gps");
  tapKey("dirav-gps-cancel");
  ASSERT_TRUE(waitForText("GPS verification cancelled."));
  press(window(), "dirav-verify-unlock");
  ASSERT_TRUE(waitForText("Verification unavailable. Check GPS, account, and connection."));
  const std::vector<std::string> sent = operations();
  // The message alone would not show where the unlock was refused; no "unlock" among the sent
  // operations shows that the dialog stopped it itself.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "unlock"), 0);
  press(window(), "dirav-verify-close");
  ASSERT_TRUE(unlocking.finish());
}

// docs/dirav-unlock-360x720.png is the first of these screenshots.
class DiravUnlockScreenshot : public DiravVerifyDialogTest,
                              public ::testing::WithParamInterface<diro::testing::PresentationCase> {};

// Runs once for each presentation and saves a picture; nothing here compares it with an earlier
// one.
TEST_P(DiravUnlockScreenshot, ShowsTheLayersOfAPasswordAndRoomLock) {
  show(&GetParam());
  FakeDiravPolicy policy = passwordPolicy();
  // The password policy is widened with the room layer, so that both sections appear in one
  // dialog.
  policy.layers = {1, 3};
  policy.room = Json{{"sector", 2}, {"wing", 1}, {"hallway", 1}, {"door", 3}};
  protectCloud("notes", policy);
  auto unlocking = open({"cloud", "notes"});
  typeInto(waitFor("dirav-verify-password-input"), "correct horse");
  tapKey("dirav-room-sector-2");
  // Choosing the sector must have brought up the wing chips before the picture is taken.
  waitFor("dirav-room-wing-1");
  diro::testing::pumpFrame(window());
  diro::testing::saveScreenshot(window(), GetParam().screenshotName("dirav-unlock-360x720"));
  // Ends the dialog's task within the test; no unlock is sent.
  press(window(), "dirav-verify-close");
  ASSERT_TRUE(unlocking.finish());
}

INSTANTIATE_TEST_SUITE_P(Presentations, DiravUnlockScreenshot, ::testing::ValuesIn(diro::testing::allPresentations()),
                         presentationTestName);

}  // namespace
}  // namespace diro::protection::pages::testing
