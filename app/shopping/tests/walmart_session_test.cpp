// The merchant workflow session against the loopback browser service in merchant mode: one
// connection, one action at a time, replies applied only in their own generation, the
// visibility chain, remembering, and the end on a change of account.

#include "walmart_fixture.h"

#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

namespace diro::shopping::testing {
namespace {

using diro::testing::startTask;
using platform::runUntilComplete;

// Runs a merchant session through the full path of session, API, browser controller and loopback
// service, and judges it by its public state and by the decoded actions the service received.
// Tests script a reply by action kind, or hold it so that another call can overlap, then release
// it. A session made by connected() has already sent one "observe", so the recorded actions start
// with that entry.
class WalmartSessionTest : public ::testing::Test, public WalmartFixture {
 protected:
  std::shared_ptr<WalmartSession> connected() {
    auto session = makeSession();
    runUntilComplete(session->connect());
    return session;
  }
};

TEST_F(WalmartSessionTest, TwoConnectsOpenOneBrowserSessionAndObserve) {
  rememberedAccount = true;
  auto session = makeSession();
  // Both connects start before either can finish, so the second has to join the first. The third,
  // made after they are done, must find the connection in place. One browser session and one
  // "observe" for three calls proves both.
  auto first = startTask(session->connect());
  auto second = startTask(session->connect());
  EXPECT_TRUE(session->busy());
  ASSERT_TRUE(first.finish() && second.finish());
  runUntilComplete(session->connect());
  EXPECT_EQ(service.sessionIds().size(), 1u);
  // The remembered flag that the account route answers with has to be carried into the request
  // that opens the browser session.
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kSessions).at(0).json().at("remember"), true);
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kSessions).at(0).json().at("action"), "account");
  EXPECT_EQ(kinds(), (std::vector<std::string>{"observe"}));
  EXPECT_EQ(actions.at(0).at("protocol"), "walmart.workflow.v1");
  EXPECT_EQ(actions.at(0).at("actionId").get<std::string>().size(), 36u);
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(session->stage(), WalmartStage::browsing);
}

TEST_F(WalmartSessionTest, AFailedConnectionKeepsTheWorkspaceAndIsNotRetried) {
  service.capabilities["available"] = false;
  auto session = makeSession();
  int notices = 0;
  auto listening = session->listen([&] { ++notices; });
  // Connecting does not throw when the browser is unavailable. The failure is told through stage
  // and message, and listeners hear of it along the way.
  runUntilComplete(session->connect());
  EXPECT_EQ(session->stage(), WalmartStage::unavailable);
  EXPECT_EQ(session->message(), "Walmart could not connect. Your native workspace is kept here.");
  EXPECT_FALSE(session->busy());
  EXPECT_GE(notices, 2);
  // The outcome of the first connect is kept even though it failed: a second call completes
  // without asking for the capabilities again.
  runUntilComplete(session->connect());
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kCapabilities).size(), 1u);
  // Later actions still go out, and fail in the controller without a browser session.
  runUntilComplete(session->search("milk"));
  EXPECT_EQ(session->message(), "We could not confirm this step. Check the connection and try again.");
  EXPECT_TRUE(actions.empty());
}

TEST_F(WalmartSessionTest, ActSendsNothingBeforeConnectWhileBusyOrAfterClose) {
  auto session = makeSession();
  runUntilComplete(session->search("before"));
  EXPECT_TRUE(actions.empty());

  runUntilComplete(session->connect());
  // The held search keeps the session busy. Navigate and rememberSession complete at once in that
  // time and are discarded, not queued: after the release the list is still "observe", "search".
  holdKind = "search";
  auto searching = startTask(session->search("oat milk"));
  ASSERT_TRUE(waitFor([&] { return service.server().heldCount("action") == 1; }));
  EXPECT_TRUE(session->busy());
  runUntilComplete(session->navigate(WalmartTab::cart));
  runUntilComplete(session->rememberSession());
  service.server().release("action");
  ASSERT_TRUE(searching.finish());
  EXPECT_EQ(kinds(), (std::vector<std::string>{"observe", "search"}));
  EXPECT_EQ(actions.at(1).at("payload"), (Json{{"query", "oat milk"}}));

  // Closing ends ownership and deletes the browser session once. A resume after it is ignored, and
  // a second close finds the first one's work and sends no further delete.
  runUntilComplete(session->close());
  runUntilComplete(session->resume());
  EXPECT_EQ(kinds().size(), 2u);
  EXPECT_FALSE(session->owned());
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 1u);
  runUntilComplete(session->close());  // the same closing
  EXPECT_EQ(service.requestsOf(FakeBrowserService::kDelete).size(), 1u);
}

TEST_F(WalmartSessionTest, HidingDuringASearchDropsItsReply) {
  auto session = connected();
  // The scripted reply differs from the current state in both stage and observation, so applying
  // it by mistake would show.
  script("search", Json{{"stage", "signInNeeded"}, {"observation", {{"kind", "identifier"}}}});
  holdKind = "search";
  auto searching = startTask(session->search("coat"));
  ASSERT_TRUE(waitFor([&] { return service.server().heldCount("action") == 1; }));
  // Hiding starts a new generation and frees the session at once, without waiting for the search.
  // When the search's reply comes in it belongs to the old generation, so the stage stays browsing
  // and no observation appears.
  auto hiding = startTask(session->setVisible(false));
  EXPECT_FALSE(session->busy());
  service.server().release("action");
  ASSERT_TRUE(searching.finish() && hiding.finish());
  EXPECT_EQ(session->stage(), WalmartStage::browsing);
  EXPECT_EQ(session->observation(), std::nullopt);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"observe", "search", "visibility"}));
  EXPECT_EQ(actions.back().at("payload"), (Json{{"visible", false}}));
  // Repeating a value sends nothing, while a real change does. That makes four actions: observe,
  // search, and one visibility each for hiding and showing.
  runUntilComplete(session->setVisible(false));  // the same value: nothing more
  runUntilComplete(session->setVisible(true));
  EXPECT_EQ(actions.back().at("payload"), (Json{{"visible", true}}));
  EXPECT_EQ(kinds().size(), 4u);
}

TEST_F(WalmartSessionTest, RepliesSetStageObservationAndMessage) {
  auto session = connected();
  // A reply that names the unavailable stage is a valid answer, so it gets its own message and not
  // the one for a step that could not be confirmed. The next good reply clears it.
  script("search", Json{{"stage", "unavailable"}});
  runUntilComplete(session->search("tea"));
  EXPECT_EQ(session->message(), "This step needs a supported Walmart page. Your place is kept.");
  script("resume", Json{{"stage", "verificationNeeded"}, {"checkpoint", "code"},
                        {"observation", {{"kind", "code"}, {"challengeId", {{"n", 7}}}}}});
  runUntilComplete(session->resume());
  EXPECT_EQ(session->message(), std::nullopt);
  EXPECT_EQ(session->checkpoint(), WalmartCheckpoint::code);
  // The challenge id is an object here, {"n":7}, and must come back unchanged. The session hands
  // it on without reading anything into it.
  EXPECT_EQ(session->observationKind(), "code");
  EXPECT_EQ(session->challengeId(), (platform::OrderedJson{{"n", 7}}));

  // A checkpoint that names no member rejects the whole reply: the checkpoint stays, the
  // observation stays cleared.
  script("loginCode", Json{{"stage", "browsing"}, {"checkpoint", "sms"}, {"observation", {{"kind", "selection"}}}});
  // The payload is built before act runs, so challengeId is still taken from the current
  // observation. Starting the action then clears that observation.
  runUntilComplete(session->act("loginCode", {{"challengeId", session->challengeId()}, {"code", "123456"}}));
  EXPECT_EQ(session->stage(), WalmartStage::unavailable);
  EXPECT_EQ(session->message(), "We could not confirm this step. Check the connection and try again.");
  EXPECT_EQ(session->checkpoint(), WalmartCheckpoint::code);
  EXPECT_EQ(session->observation(), std::nullopt);

  // The bad replies are an unknown stage, an observation that is not an object, a missing stage
  // and an HTTP error. Each is preceded by a good resume that clears the message; without it, the
  // text left by the previous case would let the next one pass.
  for (const Json& bad : {Json{{"stage", "shopping"}}, Json{{"stage", "browsing"}, {"observation", "x"}},
                          Json{{"observation", nullptr}}, Json{{"status", 503}}}) {
    SCOPED_TRACE(bad.dump());
    script("resume", Json{{"stage", "browsing"}});
    runUntilComplete(session->resume());
    ASSERT_EQ(session->message(), std::nullopt);
    script("resume", bad);
    runUntilComplete(session->resume());
    EXPECT_EQ(session->stage(), WalmartStage::unavailable);
    EXPECT_EQ(session->message(), "We could not confirm this step. Check the connection and try again.");
  }
}

TEST_F(WalmartSessionTest, HiddenBeforeConnectingTheConnectionTellsTheServiceInsteadOfObserving) {
  auto session = makeSession();
  // Without a connection the new visibility is merely noted: no request of any sort is made.
  // Connect then delivers it in the place where "observe" would go, so a hidden workspace is not
  // observed on opening.
  runUntilComplete(session->setVisible(false));
  EXPECT_TRUE(service.server().requests().empty());
  runUntilComplete(session->connect());
  EXPECT_EQ(kinds(), (std::vector<std::string>{"visibility"}));
  EXPECT_EQ(actions.at(0).at("payload"), (Json{{"visible", false}}));
  runUntilComplete(session->setVisible(true));
  EXPECT_EQ(kinds(), (std::vector<std::string>{"visibility", "visibility"}));
  EXPECT_EQ(actions.at(1).at("payload"), (Json{{"visible", true}}));
}

// A failed visibility step has its own text, because the service and the session may now disagree
// about what is shown. Asking for a reopening differs from the usual advice to try again.
TEST_F(WalmartSessionTest, AFailedVisibilityStepAsksToReopen) {
  auto session = connected();
  script("visibility", Json{{"status", 500}});
  runUntilComplete(session->setVisible(false));
  EXPECT_EQ(session->stage(), WalmartStage::unavailable);
  EXPECT_EQ(session->message(), "The Walmart connection needs to be reopened.");
}

TEST_F(WalmartSessionTest, RememberingTellsItsOutcome) {
  auto session = connected();
  runUntilComplete(session->rememberSession());
  EXPECT_EQ(session->message(),
            "This Walmart session will be saved encrypted when it closes. You can forget it here.");
  EXPECT_EQ(actions.back().at("payload"), Json::object());
  // Failure is tried straight after success, so the earlier promise to save has to be replaced.
  // The session must also be free again, or later actions would be discarded as made while busy.
  script("rememberSession", Json{{"status", 500}});
  runUntilComplete(session->rememberSession());
  EXPECT_EQ(session->message(), "The Walmart session could not be remembered.");
  EXPECT_FALSE(session->busy());
}

TEST_F(WalmartSessionTest, AChangeOfAccountEndsTheSession) {
  auto session = connected();
  // The call is just a prompt to compare: the scope still equals the owner, so ownership and
  // message stay untouched.
  session->identityChanged();
  EXPECT_TRUE(session->owned());
  EXPECT_EQ(session->message(), std::nullopt);

  holdKind = "search";
  auto searching = startTask(session->search("coat"));
  ASSERT_TRUE(waitFor([&] { return service.server().heldCount("action") == 1; }));
  // The session reads scope through a callback, so this assignment alone does nothing until
  // identityChanged compares it with the owner.
  scope = "uid-bea";
  signedIn = "uid-bea";
  session->identityChanged();
  EXPECT_FALSE(session->owned());
  EXPECT_FALSE(session->busy());
  EXPECT_EQ(session->stage(), WalmartStage::unavailable);
  EXPECT_EQ(session->message(), "Account changed. Reopen Walmart for your current account.");
  // The late reply to the search must not overwrite the account message, nor bring the ended
  // session back to life.
  service.server().release("action");
  ASSERT_TRUE(searching.finish());
  EXPECT_EQ(session->message(), "Account changed. Reopen Walmart for your current account.");
  // Ending the session starts the controller's closing but doesn't wait for it, hence the wait
  // here. Connect and resume are then ignored, and the recorded actions stop at the search.
  ASSERT_TRUE(waitFor([&] { return session->api().controller().isClosed(); }));
  runUntilComplete(session->connect());
  runUntilComplete(session->resume());
  EXPECT_EQ(kinds(), (std::vector<std::string>{"observe", "search"}));
}

}  // namespace
}  // namespace diro::shopping::testing
