/*
 * Drives a browser controller against a loopback service through the shared fixture, from
 * construction and opening to input, stream messages and closing. A test sets the service's next
 * answers first, then opens a session, and afterwards looks at the requests the service recorded
 * and at the controller's state. The fixture's manual clock, switchable account and holdable token
 * source let the tests reach timeouts and account changes without waiting for real time. Stream
 * messages arrive through the main loop, so their effects are awaited with waitFor.
 */
#include "browser_fixture.h"

#include <diro/browser/ostrel_browser_failure.h>
#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::browser::testing {
namespace {

using namespace std::chrono_literals;

const std::string kDisconnectedSentence =
    "Browser disconnected. Close and open again; uncertain inputs are not replayed.";

class BrowserControllerTest : public ::testing::Test, public BrowserFixture {
 protected:
  // The error `open` ended with: a failure's code, or another error's text.
  std::string openOutcome(OstrelBrowserController& controller, std::string action, bool remember,
                          std::optional<std::string> query) {
    // The failure handler stands first so that a failure gives its code; the general handler gives
    // the text of errors such as a FormatError.
    try {
      platform::runUntilComplete(controller.open(std::move(action), remember, std::move(query)));
      return "opened";
    } catch (const OstrelBrowserFailure& failure) {
      return failure.code();
    } catch (const std::exception& error) {
      return error.what();
    }
  }
};

TEST_F(BrowserControllerTest, ConstructionRefusesAnInsecureServiceAndMisplacedHandOffs) {
  auto probe = [] { return std::optional<std::string>("uid-ada"); };
  auto tokens = []() -> platform::Task<std::string> { co_return std::string("t"); };
  EXPECT_THROW(OstrelBrowserController("http://browser.example.test", probe, "uid-ada", tokens),
               FormatError);
  OstrelBrowserController::Options merchant;
  // The address and state are well formed here, yet a controller without genericBrowser refuses
  // the hand-off with an ArgumentError.
  merchant.oauthRedirect.emplace("http://127.0.0.1:4000/callback", std::string(32, 'a'));
  EXPECT_THROW(OstrelBrowserController(service.base(), probe, "uid-ada", tokens, merchant),
               ArgumentError);
  OstrelBrowserController::Options badHandOff;
  badHandOff.genericBrowser = true;
  // The redirect object itself is built without an error, outside EXPECT_THROW; it is the
  // controller's constructor that refuses this one.
  badHandOff.oauthRedirect.emplace("http://localhost:4000/callback", std::string(32, 'a'));
  EXPECT_THROW(OstrelBrowserController(service.base(), probe, "uid-ada", tokens, badHandOff),
               FormatError);
}

TEST_F(BrowserControllerTest, OpeningSendsTheSessionRequestAndConnectsTheStream) {
  // The limit is shown in MiB: 2147483648 / 1048576 = 2048, the number in the notice below.
  service.sessionExtras = Json{{"serverDownloads", true}, {"serverDownloadMaxBytes", 2147483648},
                               {"keyboard", "surfer.keyboard.v1"}};
  auto controller = makeController();
  // Set before opening, because the session request carries the viewport; the merchant test, which
  // sets none, sends 400 by 700.
  controller->setViewport(412, 732);
  openGeneral(*controller, "https://www.example.com/start");
  EXPECT_EQ(controller->sessionId(), "session-1");
  // Compared as text, so the order of the members is part of the check.
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kSessions).at(0).body,
            R"({"merchant":"browser","action":"open","query":"https://www.example.com/start",)"
            R"("viewport":{"width":412,"height":732},"remember":false})");
  // No capabilities for a general session without a hand-off.
  EXPECT_TRUE(service.requestsOf(FakeBrowserService::kCapabilities).empty());
  EXPECT_EQ(controller->serverDownloadNotice(),
            "Downloads go to Cloud Dara / Server · up to 2048 MiB per file.");
  EXPECT_TRUE(controller->supportsExtendedKeyboard());
  EXPECT_FALSE(controller->supportsScrollAnchor());
  EXPECT_EQ(controller->urlOrigin(), "Connecting…");

  auto notPublic = makeController();
  // The same controller is asked twice: a refused open does not change the answer to the next one.
  // A plain http address and an absent one get the same sentence.
  EXPECT_EQ(openOutcome(*notPublic, "open", false, "http://www.example.com/"),
            "Public HTTPS address required.");
  EXPECT_EQ(openOutcome(*notPublic, "open", false, std::nullopt), "Public HTTPS address required.");
}

TEST_F(BrowserControllerTest, MerchantAndHandOffSessionsAskForCapabilitiesFirst) {
  // Set before the open, whose capability answer decides what cartPreparationAvailable() reports.
  service.capabilities["cartPreparationAvailable"] = true;
  auto merchant = makeController(false);
  EXPECT_EQ(openOutcome(*merchant, "account", true, std::nullopt), "opened");
  EXPECT_TRUE(merchant->cartPreparationAvailable());
  EXPECT_EQ(merchant->urlOrigin(), "Connecting to Walmart…");
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kSessions).at(0).body,
            R"({"merchant":"walmart","action":"account","query":null,)"
            R"("viewport":{"width":400,"height":700},"remember":true})");

  const accounts::DiroBrowserOAuthRedirect handOff("http://127.0.0.1:4000/callback",
                                                   std::string(40, 'S'));
  // A hand-off cannot be combined with remember, whatever the service offers.
  auto remembering = makeController(true, handOff);
  EXPECT_EQ(openOutcome(*remembering, "open", true, "https://www.example.com/"),
            "OAuth sessions are transient.");
  // The service's capability answer decides here: the same open fails while it says false and
  // succeeds once it says true, each time with a new controller.
  service.capabilities["oauthRedirectAvailable"] = false;
  auto refused = makeController(true, handOff);
  EXPECT_EQ(openOutcome(*refused, "open", false, "https://www.example.com/"), "browser_unavailable");
  service.capabilities["oauthRedirectAvailable"] = true;
  auto accepted = makeController(true, handOff);
  EXPECT_EQ(openOutcome(*accepted, "open", false, "https://www.example.com/"), "opened");
  // The latest request is the accepted hand-off's; the merchant's is still at index 0.
  const Json body = Json::parse(service.requestsOf(FakeBrowserService::kSessions).back().body);
  EXPECT_EQ(body.at("oauthRedirect"),
            (Json{{"redirectUri", "http://127.0.0.1:4000/callback"}, {"state", std::string(40, 'S')}}));
  // No server downloads on a hand-off session, and no notice either.
  EXPECT_EQ(accepted->serverDownloadNotice(), std::nullopt);
}

TEST_F(BrowserControllerTest, TwoClosesSendOneDelete) {
  auto controller = makeController();
  openGeneral(*controller);
  // Both closes are called before either is waited for, and a third follows when the session is
  // already closed. They must share one cleanup, since a second DELETE would show in the count.
  auto first = controller->close();
  auto second = controller->close();
  platform::runUntilComplete(std::move(first));
  platform::runUntilComplete(std::move(second));
  platform::runUntilComplete(controller->close());
  ASSERT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 1u);
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).at(0).path,
            "/api/v1/ostrel/browser/sessions/session-1");
  EXPECT_TRUE(controller->isClosed());
  EXPECT_TRUE(transport->isAborted());
  EXPECT_EQ(controller->errorMessage(), std::nullopt);
  // The service sees the end of the stream a little later than the controller does, hence the
  // wait.
  EXPECT_TRUE(waitFor([&] { return !service.stream()->isOpen(); }));
}

TEST_F(BrowserControllerTest, AHangingTokenSourceIsAbandonedAtTheCleanupBudget) {
  auto controller = makeController();
  openGeneral(*controller);
  // Set after the session is open, so that it is the closing that waits for a token that does not
  // come.
  holdTokens = true;
  bool closed = false;
  // The references are parameters, which live in the coroutine's frame; the controller and the
  // flag must outlive the spawned task.
  auto closing = [](OstrelBrowserController& c, bool& done) -> platform::Task<void> {
    platform::Task<void> waiting = c.close();
    co_await std::move(waiting);
    done = true;
  };
  platform::spawn(closing(*controller, closed));
  // Lets the closing reach its wait before the clock moves, so that the budget is counted from the
  // unmoved time.
  settle();
  // The budget is 15 s: at 14999 ms the close still waits and the transport is untouched, and 1 ms
  // more ends both.
  clock.advance(14999ms);
  settle();
  EXPECT_FALSE(closed);
  EXPECT_FALSE(transport->isAborted());
  clock.advance(1ms);
  ASSERT_TRUE(waitFor([&] { return closed; }));
  EXPECT_TRUE(transport->isAborted());
  // Without a token no DELETE goes out, yet the close completes.
  EXPECT_TRUE(service.requestsOf(FakeBrowserService::kDelete).empty());
  // The abandoned step is recorded like any other cleanup error.
  EXPECT_EQ(controller->failure()->code(), "unknown");
}

TEST_F(BrowserControllerTest, AReplyRefusedForItsDownloadLimitStillGetsItsDelete) {
  // A limit of 0 is refused although the reply's session id is valid.
  service.sessionExtras = Json{{"serverDownloads", true}, {"serverDownloadMaxBytes", 0}};
  auto controller = makeController();
  EXPECT_EQ(openOutcome(*controller, "open", false, "https://www.example.com/"),
            "Invalid download limit");
  // The id is kept although opening failed. That is what lets close() delete the session on the
  // service, while no stream was ever connected.
  EXPECT_EQ(controller->sessionId(), "session-1");
  EXPECT_EQ(service.stream(), nullptr);
  platform::runUntilComplete(controller->close());
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 1u);

  // The capability must be a boolean; text is refused with its own message. The session is deleted
  // as well, which brings the count from 1 to 2.
  service.sessionExtras = Json{{"serverDownloads", "yes"}};
  auto capability = makeController();
  EXPECT_EQ(openOutcome(*capability, "open", false, "https://www.example.com/"),
            "Invalid download capability");
  platform::runUntilComplete(capability->close());
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 2u);

  // A reply without a valid id has nothing to delete.
  service.scriptNext(FakeBrowserService::kSessions,
                     ScriptedResponse::json(Json{{"protocol", "ostrel.browser.v1"}, {"sessionId", "a b"}}));
  auto invalid = makeController();
  EXPECT_EQ(openOutcome(*invalid, "open", false, "https://www.example.com/"), "Invalid session");
  platform::runUntilComplete(invalid->close());
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 2u);
}

TEST_F(BrowserControllerTest, AnotherAccountEndsTheSessionWithoutDeletingForIt) {
  auto controller = makeController();
  openGeneral(*controller);
  // The controller asks for the signed-in account when input comes, not just at construction, so
  // the switch takes effect with the next call.
  signedIn = "uid-bob";
  try {
    controller->control("back");
    FAIL() << "input for another account";
  } catch (const OstrelBrowserFailure& failure) {
    EXPECT_EQ(failure.code(), "identity_changed");
  }
  platform::runUntilComplete(controller->close());
  // The session belongs to uid-ada, so no DELETE is sent while uid-bob is signed in.
  EXPECT_TRUE(service.requestsOf(FakeBrowserService::kDelete).empty());
  EXPECT_EQ(controller->errorMessage(),
            "Signed-in account changed or needs verification. Close this browser and sign in again.");
}

TEST_F(BrowserControllerTest, ServiceErrorsUseGeneralWordingOnlyInTheGeneralBrowser) {
  auto general = makeController();
  openGeneral(*general);
  // This wording names no shop, while the merchant session further down gets a sentence that does.
  service.stream()->sendText(R"({"type":"error","code":"capacity_reached"})");
  ASSERT_TRUE(waitFor([&] { return general->failure().has_value(); }));
  EXPECT_EQ(general->failure()->code(), "capacity_reached");
  EXPECT_EQ(general->errorMessage(), "Browser is busy. Close this browser and try opening it later.");

  auto merchant = makeController(false);
  platform::runUntilComplete(merchant->open("account", false));
  // The merchant's is the second session on this service; waiting for the count of 2 keeps the
  // next message from being sent before that session exists.
  ASSERT_TRUE(waitFor([&] { return service.sessionIds().size() == 2 && service.stream(); }));
  ASSERT_TRUE(waitFor([&] { return service.stream()->isOpen(); }));
  service.stream()->sendText(R"({"type":"error","code":"session_expired"})");
  ASSERT_TRUE(waitFor([&] { return merchant->failure().has_value(); }));
  EXPECT_EQ(merchant->errorMessage(),
            "This session expired. Open Walmart again and review your current checkout.");
}

TEST_F(BrowserControllerTest, ClosingDuringADownloadSaysItStopped) {
  // No limit is given here, and the notice then speaks of 256 MiB.
  service.sessionExtras = Json{{"serverDownloads", true}};
  auto controller = makeController();
  openGeneral(*controller);
  EXPECT_EQ(controller->serverDownloadNotice(),
            "Downloads go to Cloud Dara / Server · up to 256 MiB per file.");
  service.stream()->sendText(
      R"({"type":"server_download","status":"uploading","name":"report.pdf","folder":"Server"})");
  ASSERT_TRUE(waitFor([&] { return controller->serverDownloadStatus() == "uploading"; }));
  EXPECT_EQ(controller->serverDownloadNotice(), "Uploading report.pdf to Cloud Dara / Server…");
  platform::runUntilComplete(controller->close());
  // The status keeps the last value the service sent, while the notice also takes the closed
  // session into account. Reading the status alone would suggest that the upload still runs.
  EXPECT_EQ(controller->serverDownloadStatus(), "uploading");
  EXPECT_EQ(controller->serverDownloadNotice(),
            "Server download stopped when this browser session ended. Check Cloud Dara / Server.");
}

TEST_F(BrowserControllerTest, AnOAuthCallbackEndsTheSessionWithoutAnError) {
  const accounts::DiroBrowserOAuthRedirect handOff("http://127.0.0.1:4000/callback",
                                                   std::string(40, 'S'));
  auto controller = makeController(true, handOff);
  openGeneral(*controller);
  // Cleanup fails, and still no error is shown.
  service.scriptNext(FakeBrowserService::kDelete, ScriptedResponse::text("gone", 500));
  // The state equals the one in the hand-off. The message alone ends the session, before the test
  // calls close().
  service.stream()->sendText(
      Json{{"type", "oauth_callback"}, {"state", std::string(40, 'S')}, {"code", "abc"}}.dump());
  ASSERT_TRUE(waitFor([&] { return controller->isClosed(); }));
  // Waits for the cleanup to finish, so that the checks below also cover the failed DELETE.
  platform::runUntilComplete(controller->close());
  ASSERT_TRUE(controller->oauthCallback().has_value());
  EXPECT_EQ(controller->oauthCallback()->code(), "abc");
  EXPECT_EQ(controller->errorMessage(), std::nullopt);
  EXPECT_EQ(controller->failure(), std::nullopt);
  // The callback is handed out only while the account that opened the session is signed in; after
  // the switch the stored code is withheld.
  signedIn = "uid-bob";
  EXPECT_EQ(controller->oauthCallback(), std::nullopt);
}

// Grants of about 4 s make the stream's lease run in seconds of the manual clock.
struct LeaseCase {
  // Added to each check, so a failed one tells which row it belongs to.
  const char* name;
  // The answer to "device_auth", given the pending grant's expiry; nullopt for silence.
  std::function<std::optional<Json>(std::int64_t)> answer;
  // Whether the stream is still open when the first grant expires.
  bool keeps;
};

// A grant lasts 4 s and its renewal is sent after 2 s. With an opening at second 100, the renewal
// goes out at 102, the pending grant runs to 106 and the first one to 104. An answer keeps the
// stream only if it has exactly the two members and the number 106; with 107, "106" as text, a
// further member or no answer, the stream ends at 104.
TEST(BrowserLeaseTable, RenewalKeepsOrEndsTheStream) {
  const LeaseCase cases[] = {
      {"exact", [](std::int64_t expires) -> std::optional<Json> { return Json{{"type", "device_auth_ok"}, {"expires", expires}}; },
       true},
      {"silence", [](std::int64_t) -> std::optional<Json> { return std::optional<Json>(); }, false},
      {"third key",
       [](std::int64_t expires) -> std::optional<Json> {
         return Json{{"type", "device_auth_ok"}, {"expires", expires}, {"renewed", true}};
       },
       false},
      {"expires as text",
       [](std::int64_t expires) -> std::optional<Json> {
         return Json{{"type", "device_auth_ok"}, {"expires", std::to_string(expires)}};
       },
       false},
      {"another expiry",
       [](std::int64_t expires) -> std::optional<Json> { return Json{{"type", "device_auth_ok"}, {"expires", expires + 1}}; },
       false},
  };
  for (const LeaseCase& c : cases) {
    // Each row gets its own fixture with 4 s grants in place of the default 60 s, so no clock or
    // session carries over.
    BrowserFixture fixture(std::chrono::seconds(4));
    auto controller = fixture.makeController();
    fixture.openGeneral(*controller);
    const auto start = std::chrono::duration_cast<std::chrono::seconds>(
                           fixture.clock.now().time_since_epoch()).count();
    // One millisecond short of half the grant's life, no renewal may have been sent.
    fixture.clock.advance(1999ms);
    fixture.settle();
    EXPECT_TRUE(fixture.service.deviceAuths().empty()) << c.name;
    fixture.clock.advance(1ms);
    ASSERT_TRUE(fixture.waitFor([&] { return fixture.service.deviceAuths().size() == 1; })) << c.name;
    const Json renewal = fixture.service.deviceAuths().at(0);
    EXPECT_EQ(renewal.size(), 2u) << c.name;
    // The device name comes from the fixture's key store, which shows that the renewal is made for
    // the enrolled device.
    EXPECT_EQ(renewal.at("headers").at("X-Diro-Device"), "pinephone-7f3a") << c.name;
    EXPECT_EQ(renewal.at("headers").size(), 4u) << c.name;
    // The renewal happens 2 s after the start and grants 4 s more, so the pending expiry is start
    // + 6. The silent row sends nothing.
    if (auto answer = c.answer(start + 2 + 4)) fixture.service.stream()->sendText(answer->dump());
    fixture.settle();
    fixture.clock.advance(2000ms);  // the first grant's expiry
    if (c.keeps) {
      fixture.settle();
      EXPECT_TRUE(fixture.service.stream()->isOpen()) << c.name;
      EXPECT_FALSE(controller->failure().has_value()) << c.name;
    } else {
      ASSERT_TRUE(fixture.waitFor([&] { return !fixture.service.stream()->isOpen(); })) << c.name;
      // The client itself closes the stream, with the WebSocket code for a policy violation, and
      // the user sees the ordinary sentence for a lost connection.
      EXPECT_EQ(fixture.service.stream()->clientCloseCode(), 1008) << c.name;
      ASSERT_TRUE(fixture.waitFor([&] { return controller->failure().has_value(); })) << c.name;
      EXPECT_EQ(controller->failure()->code(), "disconnected") << c.name;
      EXPECT_EQ(controller->errorMessage(), kDisconnectedSentence) << c.name;
    }
  }
}

}  // namespace
}  // namespace diro::browser::testing
