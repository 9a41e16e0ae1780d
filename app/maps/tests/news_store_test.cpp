/*
 * Drives the news store through loading, refreshing and being destroyed, with a loopback server
 * for the network, a manual clock for time and a real preference file for the saved edition. A
 * load first looks for an edition on the device and then refreshes from the server, and listeners
 * collect the status texts along the way. Tests about timing hold a reply, a file write or a read,
 * act while it is pending, and then let it go to see that nothing late gets through. Waiting for
 * the held state before acting is what makes these tests repeatable.
 */
#include <diro/testing/preference_written.h>
#include "news_fixture.h"

#include <diro/maps/news_store.h>

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/held_flush.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

namespace diro::maps {
namespace {

using namespace std::chrono;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::Json;
using platform::runUntilComplete;

using test::kNewsHost;
constexpr const char* kHost = kNewsHost;

// Members are declared in order of dependence: the preferences use the directory and the held
// flush, and so come after both. Stores are local to the tests and are gone before any of these
// members.
class NewsStoreTest : public ::testing::Test {
 protected:
  // The clock's time is cut to microseconds, the resolution of the time type used for editions.
  platform::UtcTime now() const { return time_point_cast<microseconds>(clock_.now()); }

  Json story(const std::string& id, platform::UtcTime published) const { return test::newsStory(id, published); }
  std::string edition(const std::string& id, platform::UtcTime generated, Json stories) const {
    return test::newsEdition(id, generated, std::move(stories));
  }

  std::unique_ptr<DiroNewsStore> makeStore(std::optional<std::string> firstRun = std::nullopt) {
    auto store = std::make_unique<DiroNewsStore>(
        test::loopbackNewsDependencies(server_, preferences_, clock_, std::move(firstRun)));
    // Each notification is recorded, even if the text hasn't changed, with "-" for no status. The
    // raw pointer is captured because the unique_ptr itself moves out to the caller, while the
    // store stays at the same address.
    store->addListener([this, raw = store.get()] {
      statuses_.push_back(raw->status().value_or("-"));
    });
    return store;
  }

  // Runs before any member is destroyed, so a test that stops early between hold() and release()
  // doesn't leave a write waiting while the preferences are torn down.
  ~NewsStoreTest() override { writes_.release(); }

  platform::ManualClock clock_;
  LoopbackHttpsServer server_{{kHost}};
  testing::TemporaryDirectory directory_;
  // Holds the preference file's writes when told (hold(), release()).
  testing::HeldFlush writes_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json", writes_.flush()};
  std::vector<std::string> statuses_;
};

TEST_F(NewsStoreTest, OfflineTheFirstRunEditionShowsAndTheRefreshSaysItFailed) {
  // At 05:00 UTC the edition still belongs to the previous day, hence the 2025-12-30 in the texts
  // below.
  const auto generated = platform::parseIsoDateTime("2025-12-31T05:00:00Z");
  auto store = makeStore(edition("first", generated, Json::array({story("a", now() - hours(1))})));
  server_.route("/news/edition", ScriptedResponse{.dropConnection = true});
  runUntilComplete(store->load());
  // The number of notifications is part of the expectation: the second repeats the first text, and
  // the third adds that the refresh failed while the edition stays up.
  EXPECT_EQ(statuses_, (std::vector<std::string>{"Saved edition \u2022 2025-12-30",
                                                 "Saved edition \u2022 2025-12-30",
                                                 "Saved edition \u2022 2025-12-30 \u2022 Refresh unavailable"}));
  EXPECT_EQ(store->edition()->articles.size(), 1u);
  EXPECT_FALSE(store->refreshing());
  // The first-run edition is not saved as if fetched.
  EXPECT_FALSE(preferences_.getString("orvonix_times_edition_v1"));
  // A second load joins the finished one.
  runUntilComplete(store->load());
  // Still the single request of the first load, so loading again didn't start another refresh.
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(NewsStoreTest, WithNothingAtAllTheStatusSaysNewsIsUnavailable) {
  // With no argument the packaged edition can't be read, and nothing is saved either, so the
  // failed refresh leaves no edition to show.
  auto store = makeStore();
  server_.route("/news/edition", ScriptedResponse::text("busy", 503));
  runUntilComplete(store->load());
  EXPECT_EQ(store->status(), "News is unavailable. Try again when connected.");
  EXPECT_FALSE(store->edition());

  // An endpoint that is not configured, or not HTTPS with a host and no user, is never asked.
  for (const std::string endpoint : {std::string("/news/edition"), "http://" + std::string(kHost) + "/news/edition",
                                     "https://me@" + std::string(kHost) + "/news/edition"}) {
    SCOPED_TRACE(endpoint);
    DiroNewsStoreDependencies dependencies = test::loopbackNewsDependencies(server_, preferences_, clock_);
    dependencies.endpoint = endpoint;
    DiroNewsStore unconfigured(std::move(dependencies));
    runUntilComplete(unconfigured.refresh());
    EXPECT_EQ(unconfigured.status(), "News is unavailable. Try again when connected.");
  }
  // The one request is from the load at the top of the test. The three refreshes added none.
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(NewsStoreTest, ANewerEditionIsSavedAndAnEqualOneKeepsTheStoredEdition) {
  const auto generated = platform::parseIsoDateTime("2025-12-31T12:00:00Z");
  const std::string fetched = edition("e2", generated, Json::array({story("a", now() - hours(2))}));
  // The stored edition is 24 hours older than the served one, so the fetched edition has to
  // replace it on screen and in the preferences.
  preferences_.setString("orvonix_times_edition_v1",
                         edition("e1", generated - hours(24), Json::array({story("z", now() - hours(30))})));
  server_.route("/news/edition", ScriptedResponse::text(fetched, 200, "application/json"));
  auto store = makeStore();
  runUntilComplete(store->load());
  EXPECT_EQ(store->status(), "Edition \u2022 2025-12-31");
  EXPECT_EQ(store->edition()->editionId, "e2");
  // The reply is saved exactly as received, not written out again from the parsed edition.
  EXPECT_EQ(preferences_.getString("orvonix_times_edition_v1"), fetched);
  const auto request = server_.requests().at(0);
  EXPECT_EQ(request.headers.get("accept"), "application/json");

  // Another id and another story, but the same generation time. That time decides what counts as
  // newer, so e2 stays both shown and saved.
  server_.route("/news/edition",
                ScriptedResponse::text(edition("e3", generated, Json::array({story("b", now())})), 200));
  runUntilComplete(store->refresh());
  EXPECT_EQ(store->status(), "Edition \u2022 2025-12-31 \u2022 No newer edition");
  EXPECT_EQ(store->edition()->editionId, "e2");
  EXPECT_EQ(preferences_.getString("orvonix_times_edition_v1"), fetched);
}

TEST_F(NewsStoreTest, RedirectsOversizedAndInvalidRepliesAreRefusals) {
  const auto generated = platform::parseIsoDateTime("2025-12-31T12:00:00Z");
  // Gives the store something to fall back on. The load below meets a 503, so e1 is on screen
  // before the bad replies begin.
  preferences_.setString("orvonix_times_edition_v1",
                         edition("e1", generated, Json::array({story("a", now() - hours(1))})));
  auto store = makeStore();
  server_.route("/news/edition", ScriptedResponse::text("busy", 503));
  runUntilComplete(store->load());
  ASSERT_EQ(store->edition()->editionId, "e1");
  ScriptedResponse redirect = ScriptedResponse::text("", 302);
  redirect.headers.set("Location", server_.url(kHost, "/elsewhere"));
  // The redirect leads to a valid edition an hour newer than e1. If the store followed it, e9
  // would be shown, so the test can't pass by accident.
  server_.route("/elsewhere", ScriptedResponse::text(
                                  edition("e9", generated + hours(1), Json::array({story("x", now())}))));
  // The second reply is one byte over 1 MiB. The third sends 700 KiB and then 400 KiB: either
  // chunk fits, but together they make 1,100 KiB against 1,024, so the size must be added up while
  // reading. The last two are JSON without an edition's fields and bytes that aren't valid UTF-8.
  const ScriptedResponse replies[] = {
      redirect,
      ScriptedResponse::text(std::string(1024 * 1024 + 1, ' ')),
      ScriptedResponse{.status = 200, .chunks = {std::string(700 * 1024, ' '), std::string(400 * 1024, ' ')}},
      ScriptedResponse::text("{\"version\":1}"),
      ScriptedResponse::text("\xff\xfe"),
  };
  for (const ScriptedResponse& reply : replies) {
    server_.route("/news/edition", reply);
    runUntilComplete(store->refresh());
    EXPECT_EQ(store->status(), "Saved edition \u2022 2025-12-31 \u2022 Refresh unavailable");
    EXPECT_EQ(store->edition()->editionId, "e1");
  }
  // Shows that the redirect was not followed at all, rather than followed and its result thrown
  // away.
  EXPECT_TRUE(server_.requestsTo("/elsewhere").empty());
}

TEST_F(NewsStoreTest, ConcurrentRefreshesJoinAndADisposedStoreFinishesQuietly) {
  auto store = makeStore();
  ScriptedResponse held = ScriptedResponse::text(
      edition("e1", now(), Json::array({story("a", now())})));
  held.holdUntil = "edition";
  server_.route("/news/edition", held);
  int finished = 0;
  for (int i = 0; i < 2; ++i) {
    // The lambda captures nothing and gets the store and the counter as parameters. The lambda
    // object is gone at the end of the statement, while parameters are kept in the coroutine's
    // frame; captures would dangle after the first suspension.
    platform::spawn([](DiroNewsStore& s, int& done) -> platform::Task<void> {
      co_await s.refresh();
      ++done;
    }(*store, finished));
  }
  // Waits until the request has reached the server, so the checks that follow see a refresh that
  // is truly under way.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("edition") == 1; }, seconds(5)));
  EXPECT_TRUE(store->refreshing());
  server_.release("edition");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return finished == 2; }, seconds(5)));
  // Two callers finished on one request, so the second joined the refresh already running.
  EXPECT_EQ(server_.requests().size(), 1u);

  // The route still holds its reply, so this refresh stops at the same point and can be disposed
  // of halfway.
  platform::spawn(store->refresh());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("edition") == 1; }, seconds(5)));
  const std::size_t heard = statuses_.size();
  store->dispose();
  server_.release("edition");
  // Refreshing after dispose() must still complete. Otherwise this line would never return.
  runUntilComplete(store->refresh());
  store.reset();
  // Lets leftover continuations run before the count is compared, so a late notification would be
  // seen.
  platform::drainMainLoop();
  EXPECT_EQ(statuses_.size(), heard);

  // A store that goes while its fetch runs: the fetch ends and touches nothing.
  auto closing = makeStore();
  platform::spawn(closing->refresh());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("edition") == 1; }, seconds(5)));
  closing.reset();
  // The server sees the connection close before it has answered, so destroying the store ends the
  // fetch instead of leaving it to run.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return server_.requestsClosedBeforeAnswer() == 1; },
                                          seconds(5)));
  // Letting the reply go and draining the loop gives a late continuation its chance to touch the
  // destroyed store while the test is still watching.
  server_.release("edition");
  platform::drainMainLoop();
}

// The store goes while a fetched edition is being saved: the save ends, the edition is kept
// for offline reading, and the refresh touches nothing of the store that is gone.
TEST_F(NewsStoreTest, AStoreThatGoesWhileItsEditionIsSavedTouchesNothingWhenTheSaveEnds) {
  const std::string fetched = edition("e1", now(), Json::array({story("a", now())}));
  server_.route("/news/edition", ScriptedResponse::text(fetched));
  auto store = makeStore();
  // Held only now, so the write caught below is the one that saves the fetched edition.
  writes_.hold();
  // The task is kept in a variable because it has to be finished and checked after the store
  // itself is gone.
  testing::StartedTask<void> refreshing = testing::startTask(store->refresh());
  // From here on the fetch is over and the save is pending, which is the moment the store has to
  // disappear.
  ASSERT_TRUE(writes_.waitForWrites(1)) << "the edition is being saved";
  const std::size_t heard = statuses_.size();
  store.reset();
  writes_.release();
  ASSERT_TRUE(refreshing.finish());
  EXPECT_EQ(refreshing.failure(), "");
  // A second store opened on the same file reads what reached the disk, not what the first one
  // holds in memory.
  EXPECT_EQ(platform::PreferenceStore(preferences_.file()).getString(DiroNewsStore::kSavedEditionKey), fetched);
  EXPECT_EQ(statuses_.size(), heard) << "no listener hears from a store that is gone";
}

TEST_F(NewsStoreTest, AFetchThatOutlastsTwentyTwoSecondsIsGivenUp) {
  ScriptedResponse held = ScriptedResponse::text(edition("e1", now(), Json::array({story("a", now())})));
  held.holdUntil = "edition";
  server_.route("/news/edition", held);
  auto store = makeStore();
  platform::spawn(store->load());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server_.heldCount("edition") == 1; }, seconds(5)));
  // 21,999 ms is one short of the limit and the refresh must still be running. One more makes
  // 22,000 ms and ends it.
  clock_.advance(milliseconds(21999));
  platform::drainMainLoop();
  EXPECT_TRUE(store->refreshing());
  clock_.advance(milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !store->refreshing(); }, seconds(5)));
  EXPECT_EQ(store->status(), "News is unavailable. Try again when connected.");
  // The store has given up, but the server still holds the reply, so it is released before the
  // server is destroyed.
  server_.release("edition");
}

TEST_F(NewsStoreTest, AFirstRunReadThatHangsIsGivenUpAfterFiveSecondsAndConnectionsAreBounded) {
  DiroNewsStoreDependencies dependencies = test::loopbackNewsDependencies(server_, preferences_, clock_);
  platform::Completer<std::string> hanging;
  dependencies.readFirstRunEdition = [hanging]() -> platform::Task<std::string> {
    // The copy lives in the coroutine's frame and shares its state with the original, so
    // completing the original wakes it. The coroutine therefore no longer needs the lambda's
    // capture, which goes away with the store.
    platform::Completer<std::string> waiting = hanging;
    co_return co_await waiting;
  };
  std::vector<std::optional<platform::Milliseconds>> connectLimits;
  // Wraps the loopback factory to note the connect timeout asked for, since the fixture's factory
  // ignores its options.
  dependencies.httpClientFactory = [&connectLimits, factory = server_.httpClientFactory()](
                                       const platform::HttpClientOptions& options) {
    connectLimits.push_back(options.connectTimeout);
    return factory();
  };
  server_.route("/news/edition", ScriptedResponse::text("busy", 503));
  DiroNewsStore store(std::move(dependencies));
  bool loaded = false;
  platform::spawn([](DiroNewsStore& s, bool& done) -> platform::Task<void> {
    co_await s.load();
    done = true;
  }(store, loaded));
  // Lets the load reach its wait before the clock moves. Time advanced before the timer is set
  // would not count towards the five seconds.
  platform::drainMainLoop();
  clock_.advance(milliseconds(4999));
  platform::drainMainLoop();
  EXPECT_TRUE(server_.requests().empty()) << "still reading the packaged edition";
  clock_.advance(milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return loaded; }, seconds(5)));
  // The request must be absent at 4,999 ms and present after 5,000 ms: the refresh waits for the
  // local read, but no longer than that.
  EXPECT_EQ(server_.requests().size(), 1u) << "the refresh ran after the read was given up";
  EXPECT_EQ(store.status(), "News is unavailable. Try again when connected.");
  // One entry of ten seconds also shows that a single client was made.
  EXPECT_EQ(connectLimits, (std::vector<std::optional<platform::Milliseconds>>{milliseconds(10000)}));
  // The read ending late changes nothing.
  hanging.complete(edition("late", now(), Json::array({story("a", now())})));
  platform::drainMainLoop();
  EXPECT_FALSE(store.edition());
}

// The saved edition is read off the main loop; a read that hangs (a stalled disk) is given up
// after five seconds like the packaged one, and the refresh runs without it.
TEST_F(NewsStoreTest, ASavedEditionReadThatHangsIsGivenUpAfterFiveSeconds) {
  // The packaged edition is readable here, yet the end of the test expects no edition: once the
  // saved read has been given up, the packaged one is not shown in its place.
  DiroNewsStoreDependencies dependencies =
      test::loopbackNewsDependencies(server_, preferences_, clock_, edition("packaged", now(), Json::array({story("p", now())})));
  platform::Completer<std::optional<std::string>> hanging;
  int reads = 0;
  dependencies.readSavedEdition = [hanging, &reads]() -> platform::Task<std::optional<std::string>> {
    ++reads;
    platform::Completer<std::optional<std::string>> waiting = hanging;
    co_return co_await waiting;
  };
  server_.route("/news/edition", ScriptedResponse::text("busy", 503));
  auto store = std::make_unique<DiroNewsStore>(std::move(dependencies));
  bool loaded = false;
  platform::spawn([](DiroNewsStore& s, bool& done) -> platform::Task<void> {
    co_await s.load();
    done = true;
  }(*store, loaded));
  platform::drainMainLoop();
  // The read has started and is hanging, so the clock can now be moved against it.
  EXPECT_EQ(reads, 1);
  clock_.advance(milliseconds(4999));
  platform::drainMainLoop();
  EXPECT_TRUE(server_.requests().empty()) << "still reading the saved edition";
  clock_.advance(milliseconds(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return loaded; }, seconds(5)));
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_FALSE(store->edition()) << "neither the saved nor the packaged edition";
  EXPECT_EQ(store->status(), "News is unavailable. Try again when connected.");
  // The read ending late, even after the store is gone, changes nothing.
  store.reset();
  hanging.complete(edition("late", now(), Json::array({story("a", now())})));
  platform::drainMainLoop();
}

// Without a seam the saved edition comes from the preference file, read on a worker.
TEST_F(NewsStoreTest, TheSavedEditionIsReadFromThePreferenceFile) {
  // Waits until the value has been written, because the store reads the file and not the copy in
  // memory.
  ASSERT_TRUE(diro::testing::written(preferences_.setString(DiroNewsStore::kSavedEditionKey,
                                     edition("kept", now() - hours(1), Json::array({story("k", now() - hours(1))})))));
  server_.route("/news/edition", ScriptedResponse::text("busy", 503));
  std::unique_ptr<DiroNewsStore> store = makeStore(edition("packaged", now(), Json::array({story("p", now())})));
  runUntilComplete(store->load());
  ASSERT_TRUE(store->edition());
  // The packaged edition is an hour newer than the saved one. The saved one still wins, so
  // generation time doesn't decide between the two.
  EXPECT_EQ(store->edition()->editionId, "kept");
}

TEST_F(NewsStoreTest, AStoryLeavesAnOpenPageWhenItsSeventyTwoHoursEnd) {
  // At 71 hours this story has one hour left, while the other is an hour old and stays visible
  // throughout.
  const auto oldest = now() - hours(71);
  preferences_.setString("orvonix_times_edition_v1",
                         edition("e1", now() - hours(1),
                                 Json::array({story("old", oldest), story("new", now() - hours(1))})));
  server_.route("/news/edition", ScriptedResponse::text("offline", 503));
  auto store = makeStore();
  runUntilComplete(store->load());
  ASSERT_EQ(store->edition()->articles.size(), 2u);
  const std::size_t heard = statuses_.size();
  // Exactly 72 hours old: still shown.
  clock_.advance(hours(1));
  // Reaching the limit exactly must not notify listeners, as nothing has changed on the page yet.
  EXPECT_EQ(statuses_.size(), heard);
  EXPECT_EQ(store->edition()->articles.size(), 2u);
  // The timer's next step (a millisecond) is past 72 hours and 1 microsecond.
  clock_.advance(milliseconds(1));
  // The store noticed by itself: no load or refresh was called, and one notification announced
  // that the old story had gone.
  ASSERT_EQ(statuses_.size(), heard + 1);
  ASSERT_EQ(store->edition()->articles.size(), 1u);
  EXPECT_EQ(store->edition()->articles[0].id, "new");
}

}  // namespace
}  // namespace diro::maps
