// The account session against the fake backend's giving functions, the loopback provider fake
// and a vault under a temporary HOME; its desktop notices through the real notify-send to
// python-dbusmock's notification daemon on a session bus of the test's own.

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/http.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/daza_ra_account_session.h>
#include <diro/rings/testing/fake_daza_ra_functions.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_bitrefill_provider.h>
#include <diro/testing/private_bus.h>
#include <diro/testing/required_peer.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

namespace diro::rings {
namespace {

using namespace std::chrono_literals;
using diro::testing::failureOf;
using diro::testing::startTask;
using platform::Json;
using platform::OrderedJson;
using platform::runUntilComplete;

// The fixture starts no listener here. The fake provider returns the callback as text, and
// connect() hands it straight to the client.
constexpr const char* kRedirect = "http://127.0.0.1:49152/callback";

OrderedJson request(const std::string& giftId) {
  OrderedJson made = OrderedJson::object();
  made["giftId"] = giftId;
  made["countryCode"] = "KE";
  made["productId"] = "amazon-ke";
  made["denomination"] = "10";
  made["currency"] = "USD";
  made["recipientEmail"] = rings::testing::FakeDazaRaFunctions::kCustodianEmail;
  return made;
}

Json toolResult() { return diro::testing::FakeBitrefillProvider::textResult("ok"); }

// The provider offers list-invoices from the start but get-balances only after offerBalances(),
// because validation depends on that second tool and one test needs it missing. HTTP client and
// clock are lent to the sessions by pointer.
class DazaRaAccountSessionTest : public ::testing::Test {
 protected:
  DazaRaAccountSessionTest() {
    provider_.server().configure(http_);
    provider_.addTool("list-invoices", [](const Json&) { return toolResult(); });
  }
  void offerBalances() {
    provider_.addTool("get-balances", [](const Json&) { return toolResult(); });
  }

  DazaRaAccountSession::Dependencies dependencies() {
    DazaRaAccountSession::Dependencies made;
    made.provider.http = &http_;
    made.provider.clock = &clock_;
    made.giving.clock = &clock_;
    // Read when a session is made, so a test that wants another notifier must set notifySend_
    // before its first call of session().
    made.notifySend = notifySend_;
    return made;
  }
  std::shared_ptr<DazaRaAccountSession> session() {
    // The same controller and owner give back the same live session, so calling session() twice
    // does not make two.
    return DazaRaAccountSession::forOwner(account_.controller, account_.uid, dependencies());
  }
  // Connects the provider account as the account page does, without validating it.
  void connect(DazaRaAccountSession& session) {
    // The attempt that starts the authorization must also finish it, so it is kept while the fake
    // browser visits its address and returns the callback.
    auto attempt = runUntilComplete(session.client().beginOAuth(kRedirect, account_.uid));
    const std::string callback = runUntilComplete(provider_.authorizeAsBrowser(http_, attempt->authorizationUrl));
    runUntilComplete(session.client().completeOAuth(attempt, callback));
  }
  // A loaded, connected and verified session.
  std::shared_ptr<DazaRaAccountSession> verifiedSession() {
    // The order matters: the balances tool must be on offer before validate() asks for it, and
    // load() comes before connecting so that the new grant meets a restored giving state.
    offerBalances();
    auto made = session();
    runUntilComplete(made->load());
    connect(*made);
    runUntilComplete(made->validate());
    EXPECT_TRUE(made->verified());
    return made;
  }
  void invoice(DazaRaAccountSession& session, const std::string& id) {
    const std::string token = runUntilComplete(session.token());
    runUntilComplete(session.giving().createInvoice(request(id), token));
    // A failed assertion leaves only this helper and not the calling test, which goes on with the
    // failure recorded.
    ASSERT_EQ(statusOf(session, id), "awaiting_payment");
  }
  void refresh(DazaRaAccountSession& session, const std::string& id) {
    const std::string token = runUntilComplete(session.token());
    runUntilComplete(session.giving().refreshGift(id, token));
  }
  static std::string statusOf(DazaRaAccountSession& session, const std::string& id) {
    for (const DazaRaGift& gift : session.giving().gifts()) {
      if (gift.id() == id) return gift.status();
    }
    // A missing gift gives a text that equals no real status, so the comparison fails with a
    // readable message.
    return "(none)";
  }
  void signIn(const std::string& username) {
    // The account is added only at its first sign-in, so a test can switch away and back to the
    // same user.
    if (!account_.backend.accountByEmail(accounts::DiroUsername::firebaseEmail(username))) {
      account_.backend.addAccount(accounts::DiroUsername::firebaseEmail(username),
                                  accounts::testing::SignedInTestAccount::kPassword);
    }
    ASSERT_TRUE(runUntilComplete(account_.controller->signIn(username, accounts::testing::SignedInTestAccount::kPassword)));
  }
  std::size_t called(const char* function) { return account_.backend.calls(function).size(); }

  diro::testing::TemporaryDirectory home_{"daza-ra-home"};
  // HOME must point to the temporary directory before the members below are built, and is restored
  // after they are gone, as destruction runs in reverse. Moved further down, the vault could end
  // up in the real home.
  diro::testing::ScopedEnvironment homeVariable_{"HOME", home_.path().c_str()};
  std::filesystem::path notifySend_ = "/usr/bin/notify-send";
  accounts::testing::SignedInTestAccount account_;
  // Works on the backend inside account_, so it has to be declared after it.
  rings::testing::FakeDazaRaFunctions functions_{account_.backend};
  diro::testing::FakeBitrefillProvider provider_;
  platform::HttpClient http_;
  platform::ManualClock clock_;
};

TEST_F(DazaRaAccountSessionTest, TwoOpeningsShareOneSessionAndOneLoad) {
  std::shared_ptr<DazaRaAccountSession> first = session();
  std::shared_ptr<DazaRaAccountSession> second = session();
  EXPECT_EQ(first, second);
  EXPECT_NE(DazaRaAccountSession::forOwner(account_.controller, "someone-else", dependencies()), first);
  // Holding the first call keeps both loads open at once. Exactly one held call then shows that
  // the second load joined the first.
  account_.backend.holdNext("dazaRaCapabilities");
  auto a = startTask(first->load());
  auto b = startTask(second->load());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account_.backend.heldCount("dazaRaCapabilities") == 1; }, 10s));
  account_.backend.release("dazaRaCapabilities");
  ASSERT_TRUE(a.finish() && b.finish());
  EXPECT_EQ(a.failure(), "");
  EXPECT_EQ(b.failure(), "");
  // A load after a successful one asks nothing again, so three loads make one call.
  runUntilComplete(first->load());
  EXPECT_EQ(called("dazaRaCapabilities"), 1u);
  EXPECT_TRUE(first->giving().restored());
  EXPECT_FALSE(first->verified()) << "no grant yet";
  EXPECT_EQ(failureOf(first->token()), "Connect your account");

  // A failed capabilities check still loads, with its sentence.
  auto other = DazaRaAccountSession::forOwner(account_.controller, account_.uid + "-x", dependencies());
  // This session's owner is not the signed-in user, so load() refuses and the session stays
  // unloaded.
  EXPECT_EQ(failureOf(other->load()), "Sign in to connect");
  EXPECT_FALSE(other->loaded());
}

TEST_F(DazaRaAccountSessionTest, ACapabilitiesFailureOnlyLeavesItsSentence) {
  account_.backend.scriptNext("dazaRaCapabilities", diro::testing::FakeFirebaseBackend::callableError("UNAVAILABLE", "down"));
  auto made = session();
  runUntilComplete(made->load());
  // The capabilities check is allowed to fail: the load still completes, and the only trace is the
  // status sentence.
  EXPECT_TRUE(made->loaded());
  EXPECT_EQ(made->giving().statusMessage(), "The giving service is not enabled yet.");
}

TEST_F(DazaRaAccountSessionTest, AGrantWithoutTheBalancesToolIsLetGoButKept) {
  auto made = session();
  runUntilComplete(made->load());
  connect(*made);
  ASSERT_TRUE(made->giving().grant());
  // Validation drops the live connection but not the stored grant, so a provider that lacks the
  // tool for a while does not cost the user a new authorization.
  EXPECT_EQ(failureOf(made->validate()), "Personal account authorization unavailable");
  EXPECT_FALSE(made->client().connected());
  EXPECT_FALSE(made->verified());
  EXPECT_TRUE(made->giving().grant()) << "the stored grant stays";

  // Signed out and back in: the next load installs the grant again and fails the same way.
  signIn("other");
  EXPECT_FALSE(made->loaded());
  signIn("tester");
  EXPECT_EQ(failureOf(made->load()), "Personal account authorization unavailable");
  EXPECT_FALSE(made->client().connected());
  EXPECT_TRUE(made->giving().grant());
  offerBalances();
  // A failed load is not kept as the answer. Now that the tool is offered, the same session loads
  // again and verifies with the stored grant, without connect().
  EXPECT_EQ(failureOf(made->load()), "") << "a failed load is forgotten";
  EXPECT_TRUE(made->verified());
}

TEST_F(DazaRaAccountSessionTest, ForgettingRevokesAtTheProviderAndRemovesTheStoredGrant) {
  auto made = verifiedSession();
  // Copied before forget(), which removes the stored grant and with it the only place to read the
  // token from.
  const std::string refresh = made->giving().grant()->at("refreshToken");
  EXPECT_FALSE(runUntilComplete(made->token()).empty());
  runUntilComplete(made->forget());
  EXPECT_FALSE(made->verified());
  EXPECT_FALSE(made->client().connected());
  EXPECT_FALSE(made->giving().grant());
  // Exactly one revocation, and it is for the refresh token.
  EXPECT_EQ(provider_.revokedTokens(), (std::vector<std::string>{refresh}));
  EXPECT_EQ(failureOf(made->token()), "Connect your account");
  EXPECT_FALSE(made->loaded()) << "the next opening loads again";
}

TEST_F(DazaRaAccountSessionTest, AnotherAccountDropsTheConnectionAndTheWatches) {
  auto made = verifiedSession();
  invoice(*made, "g1");
  // The callback holds a plain pointer. A shared one, stored inside the session's own giving part,
  // would make the session keep itself alive.
  made->giving().watchGift("g1", [session = made.get()] { return session->token(); });
  signIn("other");
  // No load or validation follows the sign-in, so the session must notice the change of account by
  // itself and let go of everything at once.
  EXPECT_FALSE(made->owned());
  EXPECT_FALSE(made->client().connected());
  EXPECT_FALSE(made->verified());
  EXPECT_FALSE(made->giving().watching("g1"));
  EXPECT_TRUE(made->giving().visibleGifts().empty());
  EXPECT_EQ(failureOf(made->token()), "Connect your account");
}

class DazaRaNoticeTest : public DazaRaAccountSessionTest {
 protected:
  void SetUp() override { DIRO_REQUIRE_PEER(bus_.running()) << bus_.failure(); }

  // The notices the mock daemon was asked to show.
  std::vector<std::string> notices() {
    const std::string calls = bus_.busctl({"--json=short", "call", "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock", "GetCalls"});
    std::vector<std::string> found;
    // Each piece runs from one method name to the next. For the last one find() returns npos, the
    // length becomes very large, and substr() cuts it at the end of the text.
    for (std::size_t at = calls.find("\"Notify\""); at != std::string::npos; at = calls.find("\"Notify\"", at + 1)) {
      found.push_back(calls.substr(at, calls.find("\"Notify\"", at + 1) - at));
    }
    return found;
  }
  // Waits long enough for a notice that would come.
  void settle() { platform::pumpMainLoopUntil([] { return false; }, 500ms); }

  // A daemon of its own for each test means that the count of notices starts at zero.
  diro::testing::PrivateBus bus_{diro::testing::BusKind::session,
                                 {{"notification_daemon", "org.freedesktop.Notifications"}}};
};

TEST_F(DazaRaNoticeTest, OneNoticePerGiftThatBecomesFulfilled) {
  // Tells a missing program apart from a notice that was never sent, which would otherwise both
  // end in the same timeout below.
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/notify-send")) << "libnotify-bin is not installed";
  auto made = verifiedSession();
  invoice(*made, "g1");
  invoice(*made, "g2");
  // Sets what the fake function reports for the gift; the session learns of it only through the
  // refresh that follows.
  functions_.statuses["g1"] = {{"status", "fulfilled"}};
  refresh(*made, "g1");
  ASSERT_EQ(statusOf(*made, "g1"), "fulfilled");
  // The notice is sent by a separate program, so it arrives some time after the refresh has
  // completed and has to be waited for.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return notices().size() == 1; }, 10s)) << notices().size();
  const std::string notice = notices().front();
  EXPECT_NE(notice.find("\"Daza RA\""), std::string::npos) << notice;
  EXPECT_NE(notice.find("\"Your gift was fulfilled. 1,000,000 Rings credited.\""), std::string::npos) << notice;

  // Other gifts moving on, and the same gift seen again, show nothing more.
  functions_.statuses["g2"] = {{"status", "pending"}};
  refresh(*made, "g2");
  // Changes the giving state without touching a gift, so a session that announced every fulfilled
  // gift on any change would show g1 again.
  made->giving().setStatusMessage("anything");
  settle();
  EXPECT_EQ(notices().size(), 1u);

  // Back after another account: the gifts fulfilled before stay quiet.
  signIn("other");
  signIn("tester");
  // The reload brings g1 back already fulfilled. It must be taken as known and not as newly
  // changed, or each return would repeat old notices.
  runUntilComplete(made->load());
  functions_.statuses["g2"] = {{"status", "verification_required"}};
  refresh(*made, "g2");
  settle();
  EXPECT_EQ(notices().size(), 1u);
  // The second notice proves that the silence before was a choice: the session still watches after
  // the switch and announces a real change.
  functions_.statuses["g2"] = {{"status", "fulfilled"}};
  refresh(*made, "g2");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return notices().size() == 2; }, 10s));
}

TEST_F(DazaRaNoticeTest, WithoutTheNotifierNothingRunsAndNothingFails) {
  // Set before the session is made, since the path is taken over at that moment.
  notifySend_ = home_.path() / "no-notify-send";
  auto made = verifiedSession();
  invoice(*made, "g1");
  functions_.statuses["g1"] = {{"status", "fulfilled"}};
  refresh(*made, "g1");
  EXPECT_EQ(statusOf(*made, "g1"), "fulfilled");
  // The status sentence carries the news without the notifier, so a missing program costs only the
  // desktop notice.
  EXPECT_EQ(made->giving().statusMessage(),
            "Gift fulfilled. 1,000,000 Rings credited. Organization acknowledgment is still separate.");
  settle();
  EXPECT_TRUE(notices().empty());
}

}  // namespace
}  // namespace diro::rings
