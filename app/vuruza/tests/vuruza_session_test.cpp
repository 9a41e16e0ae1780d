// The session on a manual clock: one load, background refreshes when suggestions are six
// hours old, identical discoveries joined, and the refresh's message.

#include "vuruza_fixtures.h"

#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/vuruza/vuruza_session.h>

#include <gtest/gtest.h>

namespace diro::vuruza {
namespace {

using namespace std::chrono_literals;
using platform::runUntilComplete;
using platform::Task;
using testing::ChmodOnDemand;
using testing::experience;
using testing::TemporaryHome;

// Drives one VuruzaSession against a store in a temporary home, with the discovery service, the
// signed-in account and the foreground state replaced by fixture members that a test may change
// while work is running. A test usually saves aged suggestions through one store, opens a second
// one with the session, runs initialize() and then moves the manual clock. Requests land in
// `asked`, and results are read back from the session's message and the store's suggestions.
// `gate` holds a discovery open so that a test can change something before the answer arrives.
const std::string kOwner = "uid-ana";

// Members are destroyed in reverse order, so the subscription, session and store go before the
// clock, signal, tools and home that they use.
class VuruzaSessionTest : public ::testing::Test {
 protected:
  std::shared_ptr<VuruzaStore> openStore() {
    return VuruzaStore::onDevice(kOwner, {.tools = chmod.tools(), .clock = &clock});
  }

  // The owner's file holds Oslo preferences and one suggestion refreshed `age` ago.
  void savedSuggestionsAged(platform::Milliseconds age, std::string area = "Oslo") {
    auto earlier = openStore();
    runUntilComplete(earlier->load());
    // The preferences go first because saving a new area empties the suggestions and their refresh
    // time. With an age of 6h, the suggestion is stamped 00:00 and the clock then stands at 06:00.
    runUntilComplete(earlier->savePreferences(VuruzaPreferences({.area = area})));
    runUntilComplete(earlier->saveSuggestions({experience("old")}, [] { return true; }));
    clock.advance(age);
  }

  // The callbacks read `signedIn` and `resumed` at each call, so a change made later in a test
  // reaches the running session. The listener is added before initialize() is run, which the exact
  // counts of `notifications` in the tests depend on.
  void startSession() {
    store = openStore();
    session = VuruzaSession::create(
        [this](VuruzaDiscoveryRequest r) { return fakeDiscover(std::move(r)); },
        [this] { return signedIn; }, [this] { ++clientCloses; }, kOwner, store,
        {.clock = &clock,
         .foreground = {.isResumed = [this] { return resumed; },
                        .listen =
                            [this](std::function<void(bool)> listener) {
                              return lifecycle.subscribe(
                                  [listener](const bool& state) { listener(state); });
                            }}});
    subscription = session->listen([this] { ++notifications; });
  }

  // The request is recorded before any waiting, so a test can see that a discovery has begun while
  // `gate` still holds it. `failing` is read only after the gate opens.
  Task<std::vector<VuruzaExperience>> fakeDiscover(VuruzaDiscoveryRequest request) {
    asked.push_back(request);
    if (gate) {
      // The coroutine awaits its own handle, which stays in its frame even when a test resets or
      // replaces `gate`.
      platform::Completer<void> waiting = *gate;
      co_await waiting;
    }
    if (failing) throw StateError("The service failed.");
    co_return answer;
  }

  // Needed where the store writes, since its chmod is a separate process that drain() does not
  // wait for. Callers assert the result, so running out of time fails the test.
  bool waitUntil(const std::function<bool()>& condition) {
    return platform::pumpMainLoopUntil(condition, std::chrono::seconds(10));
  }

  // Lets every step that is ready run, several rounds deep, without waiting.
  static void drain() {
    // One pass can make further steps ready, hence the repeats. Tests use this to show that
    // nothing was asked, where there is no condition to wait for.
    for (int i = 0; i < 20; ++i) platform::drainMainLoop();
  }

  std::vector<std::string> suggestionIds() const {
    std::vector<std::string> ids;
    for (const auto& e : store->suggestions()) ids.push_back(e.id());
    return ids;
  }

  TemporaryHome home;
  ChmodOnDemand chmod;
  platform::ManualClock clock{std::chrono::sys_days(std::chrono::year(2026) / 10 / 1)};
  std::optional<std::string> signedIn = kOwner;
  std::optional<bool> resumed;
  platform::Signal<bool> lifecycle;
  std::vector<VuruzaDiscoveryRequest> asked;
  std::vector<VuruzaExperience> answer = {experience("fresh")};
  std::optional<platform::Completer<void>> gate;
  bool failing = false;
  int clientCloses = 0;
  int notifications = 0;
  std::shared_ptr<VuruzaStore> store;
  std::shared_ptr<VuruzaSession> session;
  platform::Subscription subscription;
};

TEST_F(VuruzaSessionTest, WithoutAnAreaNothingIsAskedAndTheNextLookIsInSixHours) {
  startSession();
  runUntilComplete(session->initialize());
  drain();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(notifications, 1) << "the attempt after loading ends quietly";
  // The clock moves from 00:00 to 05:59:59 and then to 06:00:00, so the count rises exactly at the
  // six-hour limit, not before.
  clock.advance(6h - 1s);
  drain();
  EXPECT_EQ(notifications, 1);
  clock.advance(1s);
  drain();
  EXPECT_EQ(notifications, 2) << "the timer tried again after six hours";
  EXPECT_TRUE(asked.empty());
}

TEST_F(VuruzaSessionTest, FreshSuggestionsWaitUntilTheyAreSixHoursOld) {
  // The wait covers only what is left of the six hours: the suggestions are 5h59m old, stay
  // untouched at 5:59:59 and are refreshed at exactly 6:00:00.
  savedSuggestionsAged(5h + 59min);
  startSession();
  runUntilComplete(session->initialize());
  drain();
  EXPECT_TRUE(asked.empty());
  clock.advance(59s);
  drain();
  EXPECT_TRUE(asked.empty());
  clock.advance(1s);
  // Both conditions matter: refreshing() is also false before the refresh starts, and `asked`
  // fills before the result is stored.
  ASSERT_TRUE(waitUntil([&] { return !asked.empty() && !session->refreshing(); }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"fresh"});
}

TEST_F(VuruzaSessionTest, StaleSuggestionsAreRefreshedRightAfterLoading) {
  savedSuggestionsAged(6h);
  startSession();
  bool sawRefreshing = false;
  auto watch = session->listen([&] { sawRefreshing = sawRefreshing || session->refreshing(); });
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return notifications == 2; }));
  EXPECT_TRUE(sawRefreshing);
  EXPECT_FALSE(session->refreshing());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].mode, "discover");
  EXPECT_EQ(asked[0].issueKind, "event");
  EXPECT_EQ(asked[0].preferences.area(), "Oslo");
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"fresh"});
  EXPECT_EQ(store->refreshedAt(), std::chrono::floor<std::chrono::microseconds>(clock.now()));
}

TEST_F(VuruzaSessionTest, InTheBackgroundTheRefreshWaitsForTheForeground) {
  savedSuggestionsAged(6h);
  resumed = false;
  startSession();
  runUntilComplete(session->initialize());
  drain();
  EXPECT_TRUE(asked.empty());
  clock.advance(6h);
  drain();
  EXPECT_TRUE(asked.empty());
  // Set before the signal, so that isResumed() already agrees if the session asks while handling
  // it.
  resumed = true;
  lifecycle.emit(true);
  ASSERT_TRUE(waitUntil([&] { return !asked.empty() && !session->refreshing(); }));
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"fresh"});
}

TEST_F(VuruzaSessionTest, AFailedRefreshKeepsTheSuggestionsAndWaitsSixHours) {
  savedSuggestionsAged(6h);
  failing = true;
  startSession();
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return notifications == 2; }));
  EXPECT_EQ(session->message(), kVuruzaRefreshFailed);
  EXPECT_FALSE(session->refreshing());
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"old"});

  failing = false;
  // The pause counts from the failure and not from the suggestions' age, which is already past six
  // hours. The failure falls at 06:00, so 11:59:59 brings no second request and 12:00:00 does.
  clock.advance(6h - 1s);
  drain();
  EXPECT_EQ(asked.size(), 1u);
  clock.advance(1s);
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 2 && !session->refreshing(); }));
  EXPECT_FALSE(session->message());
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"fresh"});
}

TEST_F(VuruzaSessionTest, ResultsForAnOutdatedSnapshotAreDropped) {
  savedSuggestionsAged(6h);
  gate.emplace();
  startSession();
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  // Saving an experience while the refresh runs changes what the refresh was asked for...
  runUntilComplete(store->consider(experience("saved")));
  // The discovery still succeeds with "fresh", but the considered list it was based on has
  // changed, so "old" must stay.
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return !session->refreshing(); }));
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"old"});

  // ...notes on a considered experience do not.
  clock.advance(6h);
  gate.emplace();
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 2; }));
  runUntilComplete(store->saveNotes("saved", "Bring a coat"));
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return !session->refreshing() && suggestionIds()[0] == "fresh"; }));
  EXPECT_EQ(asked[1].previous.at(0), "saved");
}

TEST_F(VuruzaSessionTest, IdenticalRequestsShareOneDiscovery) {
  savedSuggestionsAged(6h);
  gate.emplace();
  startSession();
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  // The page asks for exactly what the refresh asks for.
  VuruzaDiscoveryRequest same;
  same.preferences = store->preferences();
  std::vector<VuruzaExperience> pageGot;
  bool pageDone = false;
  // The lambda object is gone once this statement ends, so everything the coroutine needs arrives
  // as parameters, which its frame keeps; captures would dangle.
  platform::spawn([](std::shared_ptr<VuruzaSession> s, VuruzaDiscoveryRequest r,
                     std::vector<VuruzaExperience>* got, bool* done) -> Task<void> {
    Task<std::vector<VuruzaExperience>> asking = s->recommend(std::move(r));
    *got = co_await std::move(asking);
    *done = true;
  }(session, same, &pageGot, &pageDone));
  // The page's request has to join before the gate opens, or the refresh could finish first and
  // leave nothing to share.
  drain();
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return pageDone && !session->refreshing(); }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(pageGot, store->suggestions());

  VuruzaDiscoveryRequest other = same;
  other.mode = "ultra";
  gate.reset();
  runUntilComplete(session->recommend(other));
  EXPECT_EQ(asked.size(), 2u) << "a different request runs on its own";
}

TEST_F(VuruzaSessionTest, APageDiscoveryClearsTheRefreshMessage) {
  savedSuggestionsAged(6h);
  failing = true;
  startSession();
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return session->message().has_value() && !session->refreshing(); }));
  failing = false;
  const int before = notifications;
  VuruzaDiscoveryRequest page;
  page.preferences = VuruzaPreferences({.area = "Bergen"});
  EXPECT_EQ(runUntilComplete(session->recommend(page)).size(), 1u);
  EXPECT_FALSE(session->message());
  EXPECT_EQ(notifications, before + 1);
}

TEST_F(VuruzaSessionTest, AnotherAccountEndsTheRefreshWithoutAMessage) {
  savedSuggestionsAged(6h);
  gate.emplace();
  startSession();
  runUntilComplete(session->initialize());
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  // The account changes while the discovery is held, so the check has to be made again when the
  // answer arrives, not just at the start.
  signedIn = "uid-ben";
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return !session->refreshing(); }));
  EXPECT_FALSE(session->message());
  EXPECT_EQ(suggestionIds(), std::vector<std::string>{"old"});
  EXPECT_FALSE(session->owned());
  try {
    runUntilComplete(session->recommend({}));
    ADD_FAILURE() << "a session of another account discovered";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), kVuruzaAccountChanged);
  }
}

TEST_F(VuruzaSessionTest, CloseEndsEverythingOnce) {
  startSession();
  runUntilComplete(session->initialize());
  drain();
  EXPECT_EQ(clock.pendingTimers(), 1u);
  // Taken before closing, because the page keeps this callback; it must answer with StateError
  // after close() and even once the session object is released.
  VuruzaDiscover pageRecommend = session->recommendCallback();
  VuruzaDiscoveryRequest page;
  page.preferences = VuruzaPreferences({.area = "Bergen"});
  EXPECT_EQ(runUntilComplete(pageRecommend(page)).size(), 1u);
  runUntilComplete(session->close());
  runUntilComplete(session->close());
  EXPECT_EQ(clientCloses, 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_FALSE(lifecycle.hasSubscribers());
  EXPECT_THROW(runUntilComplete(store->consider(experience("e1"))), StateError);
  EXPECT_THROW(runUntilComplete(session->initialize()), StateError);
  EXPECT_THROW(runUntilComplete(pageRecommend(page)), StateError);
  session.reset();
  EXPECT_THROW(runUntilComplete(pageRecommend(page)), StateError) << "the page outlived the session";
}

TEST_F(VuruzaSessionTest, AStoreThatCannotBeLoadedFailsEveryInitialize) {
  testing::writeText(home.path() / ".local/share/diro/vuruza" /
                         (platform::sha256Hex(kOwner) + ".json"),
                     R"({"version":2})");
  startSession();
  // The second round shows that a failed load is not mistaken for a finished one: initialize()
  // throws again instead of returning.
  for (int i = 0; i < 2; ++i) {
    try {
      runUntilComplete(session->initialize());
      ADD_FAILURE() << "the store loaded";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Vuruza storage belongs to another owner or is unsupported.");
    }
  }
  drain();
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace diro::vuruza
