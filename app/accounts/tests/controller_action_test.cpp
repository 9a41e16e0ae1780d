/*
 * Runs the account controller's sign-in, registration and recovery against a fake Firebase backend
 * and checks what the user would see and what is left in the session store. An attempt is run to
 * its end and returns whether it succeeded; the status, message, uid and session are then read
 * from the controller. Replies scripted on backend_ stand in for the fake's own answer to a named
 * request, and must be set before the attempt that meets them. seen_ gathers the status changes,
 * so tests that make several attempts on one controller clear it before they compare it again.
 */
#include "controller_fixture.h"

#include <diro/accounts/encrypted_file_firebase_session_store.h>
#include <diro/testing/fake_tools.h>

#include <functional>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeCallableRequest;
using platform::runUntilComplete;

using ControllerActionTest = ControllerTest;

TEST_F(ControllerActionTest, SignInFailuresBecomeTheirSentences) {
  addUser("ada");
  struct Case {
    const char* name;
    std::optional<ScriptedResponse> reply;  // nothing: the fake's own answer
    std::string username;
    std::string message;
  };
  ScriptedResponse dropped;
  dropped.dropConnection = true;
  // An unknown e-mail and a wrong password give the same sentence, so the message does not reveal
  // whether an account exists. Firebase may append a text to a code, as in "WEAK_PASSWORD :
  // Password should be...", and the code is still recognised. The malformed success has a token
  // but no localId, and the message names the missing member.
  const Case cases[] = {
      {"wrong password", std::nullopt, "ada", "The username or password is not correct."},
      {"unknown e-mail", FakeFirebaseBackend::identityError("EMAIL_NOT_FOUND"), "ada",
       "The username or password is not correct."},
      {"invalid password", FakeFirebaseBackend::identityError("INVALID_PASSWORD"), "ada",
       "The username or password is not correct."},
      {"exists", FakeFirebaseBackend::identityError("EMAIL_EXISTS"), "ada",
       "That username already has a DIRO account."},
      {"weak", FakeFirebaseBackend::identityError("WEAK_PASSWORD : Password should be at least 6 characters"),
       "ada", "Use a password of at least 6 characters."},
      {"too many", FakeFirebaseBackend::identityError("TOO_MANY_ATTEMPTS_TRY_LATER : Try again later."),
       "ada", "Too many attempts. Please wait and try again."},
      {"other code", FakeFirebaseBackend::identityError("USER_DISABLED"), "ada",
       "Firebase authentication could not complete."},
      {"not JSON", ScriptedResponse::text("bad gateway", 502), "ada",
       "Firebase authentication could not complete."},
      {"malformed success", ScriptedResponse::json(Json{{"idToken", "t"}}), "ada",
       "Firebase response did not contain localId."},
      {"dropped connection", dropped, "ada", "The secure Firebase connection could not complete."},
      {"invalid username", std::nullopt, "a b",
       "Username must be 3\u201330 characters and use only letters, numbers, periods, "
       "underscores, or hyphens."},
  };
  // One controller serves all the cases, so every case after the first begins in the error state
  // the one before it left.
  auto auth = signedOutController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.reply) backend_.scriptNext("signInWithPassword", *c.reply);
    notifications_ = 0;
    // Without this, the statuses of the earlier cases would still stand before the two expected
    // below.
    seen_.clear();
    EXPECT_FALSE(runUntilComplete(auth->signIn(c.username, "wrong-password")));
    EXPECT_EQ(auth->status(), DiroAuthStatus::error);
    EXPECT_EQ(auth->message(), c.message);
    // The list is the same for each case, so even a username that is refused at once passes
    // through busy.
    EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::busy, DiroAuthStatus::error}));
    EXPECT_EQ(auth->uid(), std::nullopt);
  }
}

TEST_F(ControllerActionTest, SignInNormalizesTheUsernameAndSavesTheSession) {
  const std::string uid = addUser("ada.l");
  auto store = std::make_shared<MemoryFirebaseSessionStore>();
  auto auth = signedOutController(store);
  // The spaces and the leading @ are dropped and the letters lowered, which makes "  @ADA.L " into
  // "ada.l".
  EXPECT_TRUE(runUntilComplete(auth->signIn("  @ADA.L ", kPassword)));
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
  EXPECT_EQ(auth->message(), std::nullopt);
  EXPECT_EQ(auth->uid(), uid);
  EXPECT_EQ(auth->username(), "ada.l");
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::busy, DiroAuthStatus::signedIn}));
  // The backend is asked for the e-mail built from the normalized name, not from the text as
  // typed.
  EXPECT_EQ(backend_.requests("signInWithPassword").at(0).json()["email"],
            DiroUsername::firebaseEmail("ada.l"));
  // The session is already in the store when signIn() returns, and equals the one in memory.
  EXPECT_EQ(runUntilComplete(store->load()), auth->session());
}

// An action for another account that fails ends the signed-in account's session, in memory
// and on disk: nothing goes on as the old account once the user set out to leave it. An attempt
// at the same account, or a username refused before anything is asked, leaves it as it was.
TEST_F(ControllerActionTest, AFailedSignInOfAnotherAccountEndsTheOldAccountsSession) {
  const std::string ada = addUser("ada");
  addUser("bea");
  addUser("taken");
  struct Case {
    const char* what;
    // The attempt is a function of the controller because each case runs it on a controller of its
    // own.
    std::function<platform::Task<bool>(DiroAuthController&)> attempt;
    bool adaKept;
  };
  // " ADA " normalizes to "ada", so it counts as the account already signed in and its session is
  // kept.
  const Case cases[] = {
      {"another account's wrong password", [](DiroAuthController& auth) { return auth.signIn("bea", "wrong-password"); },
       false},
      {"a registration of a taken name",
       [](DiroAuthController& auth) { return auth.registerAccount("T", "taken", "secret1", "a", "b"); }, false},
      {"the same account's wrong password", [](DiroAuthController& auth) { return auth.signIn(" ADA ", "wrong-password"); },
       true},
      {"a refused username", [](DiroAuthController& auth) { return auth.signIn("a b", kPassword); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store and controller for each case, since an earlier attempt may have ended Ada's
    // session.
    auto store = std::make_shared<MemoryFirebaseSessionStore>();
    auto auth = signedOutController(store);
    ASSERT_TRUE(runUntilComplete(auth->signIn("ada", kPassword)));
    EXPECT_FALSE(runUntilComplete(c.attempt(*auth)));
    EXPECT_EQ(auth->status(), DiroAuthStatus::error);
    // The status is error in every case, so it does not tell whether someone is still signed in;
    // the uid does.
    EXPECT_EQ(auth->uid(), c.adaKept ? std::optional<std::string>(ada) : std::nullopt);
    const std::optional<FirebaseSession> saved = runUntilComplete(store->load());
    EXPECT_EQ(saved.has_value(), c.adaKept);
    if (c.adaKept) {
      // The kept session is still usable: a token for Ada can be had after the failed attempt.
      EXPECT_NO_THROW(runUntilComplete(auth->requireIdTokenForUid(ada)));
    } else {
      // Nothing brings the old account back by itself.
      EXPECT_THROW(runUntilComplete(auth->requireIdTokenForUid(ada)), StateError);
    }
  }
}

TEST_F(ControllerActionTest, RegistrationNamesTheAccountAndSetsRecoveryQuestions) {
  // A result of null is enough for the recovery call to count as done.
  backend_.function("setDiroRecoveryQuestions",
                    [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(nullptr); });
  auto store = std::make_shared<MemoryFirebaseSessionStore>();
  auto auth = signedOutController(store);
  EXPECT_TRUE(runUntilComplete(
      auth->registerAccount("  Ada Lovelace ", "@Ada", "secret1", " Rex ", " Baker ")));
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
  // The sign-up, the name update and the recovery call show as a single busy step.
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::busy, DiroAuthStatus::signedIn}));
  ASSERT_TRUE(auth->uid());
  // The account has the name; the session is the sign-up's (a new name issues no tokens).
  EXPECT_EQ(backend_.account(*auth->uid())->displayName, "Ada Lovelace");
  EXPECT_EQ(auth->session()->identity.displayName, std::nullopt);
  EXPECT_EQ(backend_.account(*auth->uid())->email, DiroUsername::firebaseEmail("ada"));

  auto calls = backend_.calls("setDiroRecoveryQuestions");
  ASSERT_EQ(calls.size(), 1u);
  // The username is sent normalized and both answers are trimmed, so " Rex " arrives as "Rex".
  EXPECT_EQ(calls[0].data, (Json{{"username", "ada"}, {"firstPet", "Rex"}, {"firstJob", "Baker"}}));
  EXPECT_EQ(calls[0].uid, auth->uid()) << "called with the new account's token";
  EXPECT_EQ(runUntilComplete(store->load()), auth->session());
}

TEST_F(ControllerActionTest, AFailedRecoveryQuestionCallLeavesTheNewAccountSignedIn) {
  backend_.function("setDiroRecoveryQuestions", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::callableError("FAILED_PRECONDITION",
                                              "Recovery answers could not be saved.", 400);
  });
  auto auth = signedOutController();
  EXPECT_FALSE(runUntilComplete(auth->registerAccount("Ada", "ada", "secret1", "Rex", "Baker")));
  EXPECT_EQ(auth->status(), DiroAuthStatus::error);
  // signedIn is not shown before the recovery call has ended; otherwise it would stand between
  // these two.
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::busy, DiroAuthStatus::error}));
  // The message of a callable's error reaches the user word for word.
  EXPECT_EQ(auth->message(), "Recovery answers could not be saved.");
  // The account was made and its session stays, although registerAccount() returned false and the
  // status is error.
  ASSERT_TRUE(auth->uid());
  EXPECT_EQ(backend_.account(*auth->uid())->email, DiroUsername::firebaseEmail("ada"));
}

TEST_F(ControllerActionTest, RegistrationOfATakenNameOrAnIncompleteReply) {
  backend_.function("setDiroRecoveryQuestions",
                    [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(true); });
  addUser("taken");
  auto auth = signedOutController();
  EXPECT_FALSE(runUntilComplete(auth->registerAccount("T", "taken", "secret1", "a", "b")));
  EXPECT_EQ(auth->message(), "That username already has a DIRO account.");

  // A sign-up reply without its members: the account is signed in to instead.
  const std::string uid = backend_.addAccount(DiroUsername::firebaseEmail("half"), "secret1");
  // The scripted reply takes the place of the fake's own sign-up, so the account had to be added
  // beforehand with the same password for the sign-in that follows to succeed.
  backend_.scriptNext("signUp", ScriptedResponse::json(Json{{"kind", "identitytoolkit#SignupNewUserResponse"}}));
  EXPECT_TRUE(runUntilComplete(auth->registerAccount("Half", "half", "secret1", "a", "b")));
  EXPECT_EQ(auth->uid(), uid);
  // The count covers the whole test, so it also shows that the refused registration of "taken" did
  // not try to sign in.
  EXPECT_EQ(backend_.requestCount("signInWithPassword"), 1u);

  // A name update whose reply lacks its members keeps the session it had.
  backend_.scriptNext("update", ScriptedResponse::json(Json::object()));
  EXPECT_TRUE(runUntilComplete(auth->registerAccount("Bea", "bea", "secret1", "a", "b")));
  // The registration succeeds on an empty update reply, which differs from an update answered with
  // an error.
  EXPECT_EQ(auth->session()->identity.displayName, std::nullopt);
}

TEST_F(ControllerActionTest, ARefusedNameUpdateEndsTheRegistrationUnsaved) {
  backend_.function("setDiroRecoveryQuestions",
                    [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(true); });
  ScriptedResponse dropped;
  dropped.dropConnection = true;
  struct Case {
    const char* username;
    ScriptedResponse reply;
    std::string message;
  };
  // One update is answered with an error and the other gets no answer; both end the registration.
  const Case cases[] = {
      {"ada", FakeFirebaseBackend::identityError("INVALID_ID_TOKEN"),
       "Firebase authentication could not complete."},
      {"bea", dropped, "The secure Firebase connection could not complete."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.username);
    auto store = std::make_shared<MemoryFirebaseSessionStore>();
    auto auth = signedOutController(store);
    // Only the name update is scripted, so the sign-up before it goes through and makes the
    // account.
    backend_.scriptNext("update", c.reply);
    EXPECT_FALSE(runUntilComplete(auth->registerAccount("Name", c.username, "secret1", "a", "b")));
    EXPECT_EQ(auth->message(), c.message);
    EXPECT_EQ(auth->uid(), std::nullopt);
    // The store stays empty, so the next start would not find a session of the half-finished
    // registration.
    EXPECT_EQ(runUntilComplete(store->load()), std::nullopt);
    EXPECT_NE(backend_.accountByEmail(DiroUsername::firebaseEmail(c.username)), nullptr)
        << "the account itself was made";
  }
  // Checked after both cases: the recovery call comes after the name update and is not reached
  // when that fails.
  EXPECT_TRUE(backend_.calls("setDiroRecoveryQuestions").empty());
}

TEST_F(ControllerActionTest, ASessionThatCannotBeSavedIsNotSignedIn) {
  addUser("ada");
  addUser("bea");
  auto saved = startController(fileStore());
  // The controller must have finished its start, with no saved session found, before the sign-in
  // begins.
  pumpUntil([&] { return saved->status() == DiroAuthStatus::signedOut; });
  ASSERT_TRUE(runUntilComplete(saved->signIn("ada", kPassword)));

  diro::testing::FakeToolDirectory tools;
  // The script reads all its input before it fails. If it left at once, writing to it could break
  // first, and the failure would be one of the pipe rather than the tool's exit status 1.
  const auto failingOpenssl =
      tools.addShellTool("openssl", "cat > /dev/null\necho 'unable to write' >&2\nexit 1\n");
  // This store uses the same directory as the one that holds Ada's session, so a save that
  // destroyed the old file before the new one was complete would be noticed below.
  auto auth = signedOutController(
      std::make_shared<EncryptedFileFirebaseSessionStore>(storeDirectory(), failingOpenssl));
  EXPECT_FALSE(runUntilComplete(auth->signIn("bea", kPassword)));
  EXPECT_EQ(auth->status(), DiroAuthStatus::error);
  // A failed save on this computer gives the same sentence as a dropped connection.
  EXPECT_EQ(auth->message(), "The secure Firebase connection could not complete.");
  EXPECT_EQ(auth->uid(), std::nullopt);
  // Ada's saved session is still the one the next start finds.
  auto restored = runUntilComplete(fileStore()->load());
  ASSERT_TRUE(restored);
  // The session is read through a new store with the working tool, so this checks the file itself
  // and not something kept in memory.
  EXPECT_EQ(restored->identity.uid, saved->uid());
}

TEST_F(ControllerActionTest, RecoverySetsTheNewPasswordWithoutATokenThenSignsIn) {
  const std::string uid = addUser("ada");
  // The handler changes the fake account's password, so the sign-in after a recovery succeeds only
  // when the new password was really set. Wrong answers return before that change.
  backend_.publicFunction("recoverDiroPassword", [this, uid](const FakeCallableRequest& call) {
    if (call.data["firstPet"] != "Rex") {
      return FakeFirebaseBackend::callableError("PERMISSION_DENIED", "Those answers do not match.", 403);
    }
    backend_.account(uid)->password = call.data["newPassword"].get<std::string>();
    return FakeFirebaseBackend::result(Json{{"ok", true}});
  });
  auto auth = signedOutController();
  EXPECT_FALSE(runUntilComplete(auth->recover("ada", "new-secret", "Tom", "Baker")));
  EXPECT_EQ(auth->message(), "Those answers do not match.");
  // A refused recovery goes straight from busy to error, and the password is still the old one.
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::busy, DiroAuthStatus::error}));

  seen_.clear();
  // The name and the answers are normalized as in a registration: " @Ada" becomes "ada" and " Rex
  // " becomes "Rex", without which the handler would refuse them.
  EXPECT_TRUE(runUntilComplete(auth->recover(" @Ada", "new-secret", " Rex ", " Baker ")));
  EXPECT_EQ(auth->uid(), uid);
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::busy, DiroAuthStatus::signedIn}));
  auto calls = backend_.calls("recoverDiroPassword");
  // The refused call is counted too, so the accepted one has index 1.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].data, (Json{{"username", "ada"},
                                 {"firstPet", "Rex"},
                                 {"firstJob", "Baker"},
                                 {"newPassword", "new-secret"}}));
  // Recovery is for a user who cannot sign in, so the call must work without a token.
  EXPECT_FALSE(calls[1].raw.headers.contains("Authorization"));

  struct Case {
    ScriptedResponse reply;
    std::string message;
  };
  // An error member fails the recovery even with HTTP status 200. Its message is shown when it has
  // one; an error with only a status, a reply that is not JSON and a list all give the general
  // sentence.
  const Case cases[] = {
      {ScriptedResponse::text("<html>oops</html>", 500, "text/html"),
       "Account recovery could not be verified."},
      {ScriptedResponse::json(Json{{"error", {{"message", "Locked for an hour."}}}}, 200),
       "Locked for an hour."},
      {ScriptedResponse::json(Json{{"error", {{"status", "INTERNAL"}}}}, 500),
       "Account recovery could not be verified."},
      {ScriptedResponse::json(Json::array(), 200), "Account recovery could not be verified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The scripted reply replaces the handler above, so the password stays "new-secret" throughout
    // these cases.
    backend_.scriptNext("recoverDiroPassword", c.reply);
    EXPECT_FALSE(runUntilComplete(auth->recover("ada", "newer-secret", "Rex", "Baker")));
    EXPECT_EQ(auth->message(), c.message);
  }
}

}  // namespace
}  // namespace diro::accounts
