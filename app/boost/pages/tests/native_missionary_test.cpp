// The missionaries program as its user meets it: a mission tapped, the places found around the
// home ZIP area, the active screen with its map and the main button, the info screen with its
// counters, all over scripted slots on the manual clock; and one walk over the backend's mission
// functions against the callable fake.

#include "boost_pages_fixture.h"
#include "map_tiles_fixture.h"
#include "mission_slots_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/boost/pages/native_missionary.h>
#include <diro/maps/mission_location.h>
#include <diro/maps/pages/missionaries_map.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/loopback_https_server.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;
using Screen = DiroMissionaryScreen;

// The map's tiles from a loopback server of their own, one colour for every tile.
struct LoopbackTiles {
  LoopbackTiles() {
    // One handler answers every path with the same picture. It reads `png` through `this` on each
    // request, so the object must not move while the server runs.
    server.route("/*", [this](const diro::testing::RecordedRequest&) {
      return diro::testing::ScriptedResponse::text(png, 200, "image/png");
    });
  }
  // The order of these members is needed: the picture exists before the server that hands it out,
  // and the loader, which uses the cache directory and a client from the server, comes last and is
  // destroyed first.
  const std::string png = maps::test::tilePng(0.82, 0.88, 0.80);
  diro::testing::LoopbackHttpsServer server{{maps::test::kTileHost}};
  diro::testing::TemporaryDirectory cache;
  maps::DiroMapTileLoader loader{{maps::test::testTileSettings(), cache.path(), server.httpClientFactory()()}};
};

// The program over scripted slots, a hand-moved clock and local map tiles. Tests drive it by key
// and read the result from the screen, the session or the calls that the slots recorded.
struct MissionaryScreen {
  // `adjust` changes the scripted slots before the page gets them.
  explicit MissionaryScreen(const std::function<void(DiroNativeBoostMissionInputAdapters&)>& adjust = {},
                            PageLook look = {})
      : harness(look) {
    // Adjustments can only replace or remove a slot before the page is built. Afterwards a test
    // changes the answers instead, through `standing` and `held` in `slots`.
    DiroNativeBoostMissionInputAdapters adapters = slots.adapters();
    if (adjust) adjust(adapters);
    program = &harness.open(std::make_unique<DiroNativeMissionary>(
        DiroNativeMissionaryOptions{.onBack = [this] { ++backs; },
                                    .onHome = [this] { ++homes; },
                                    .adapters = std::move(adapters),
                                    .clock = &clock,
                                    .tiles = &tiles.loader}));
  }
  Gtk::Widget& screen() { return harness.screen(); }
  const DiroMissionarySession& session() { return program->session(); }
  void tap(const std::string& key) {
    findRow(screen(), key);
    harness.tapAndSettle(key);
  }
  // The page handles the pop itself, also when it leaves from the missions screen; that case shows
  // only in `backs`.
  void back() {
    EXPECT_TRUE(harness.navigator().maybePop());
    harness.settle();
  }
  // Time passes for the program only here. The settle afterwards runs what the advance made due,
  // such as the arrival poll.
  void tick(int seconds = 1) {
    clock.advance(platform::Milliseconds(1000 * seconds));
    harness.settle();
  }
  std::string status() {
    if (!maybeFind(screen(), "native-missionary-status")) return "<none>";
    findRow(screen(), "native-missionary-status");
    return harness.labelText("native-missionary-status-text");
  }
  // Looked up anew on each call, since the page may have rebuilt the row after the last action.
  Gtk::Button& mainButton() {
    findRow(screen(), "native-missionary-check-arrival");
    return find<Gtk::Button>(screen(), "native-missionary-check-arrival");
  }

  // The page holds pointers to the clock and the tile loader and calls into the slots. All three
  // are declared before the harness, so they outlive the page.
  Slots slots;
  platform::ManualClock clock;
  LoopbackTiles tiles;
  BoostPageHarness harness;
  DiroNativeMissionary* program = nullptr;
  int backs = 0;
  int homes = 0;
};

// The whole mission on scripted slots. With a search origin the tap itself finds the places and
// takes the first, skipping the places screen. A poll that finds the user too far away is silent,
// while a press with the same result says so.
TEST(NativeMissionaryTest, WithASavedZipAMissionLandsOnTheActiveScreenAndOnlyThePressClaims) {
  MissionaryScreen missionary;
  EXPECT_TRUE(showsText(missionary.screen(), "Missionaries"));
  missionary.tap("native-missionary-mission-prayer-anointing");
  ASSERT_EQ(missionary.session().screen(), Screen::active);
  EXPECT_NE(maybeFind(missionary.screen(), "native-missionary-active"), nullptr);
  EXPECT_TRUE(showsText(missionary.screen(), "Active Mission"));
  EXPECT_EQ(missionary.session().selectedPlace()->id, "chapel") << "the first place found";
  EXPECT_NE(maybeFind(missionary.screen(), "native-missionary-map"), nullptr) << "the map shows the chapel";
  findRow(missionary.screen(), "native-missionary-mission-details");
  EXPECT_EQ(missionary.harness.labelText("native-missionary-mission-details-text"),
            "With permission, pray and anoint with olive oil.\n\nDestination: Grace Chapel\n1 Main St\n\n"
            "Reward: 400000 Rings \u2022 150 XP");
  const std::string visit = "Visit Grace Chapel, then confirm when your mission is complete.";
  EXPECT_EQ(missionary.status(), visit);
  // The map sits in a list row of its own, which is brought up before the map is read.
  findRow(missionary.screen(), "native-missionary-map-row");
  auto& map = find<maps::MissionariesMap>(missionary.screen(), "native-missionary-map");
  EXPECT_EQ(map.parameters().destinationLatitude, 40.002) << "the pin on the chapel";
  EXPECT_TRUE(map.parameters().showUser) << "centred on the GPS fix with the user's marker";
  // The centre is the user's fix and the pin is the destination; they are separate parameters and
  // must not be mixed up.
  EXPECT_EQ(map.parameters().latitude, kGps.latitude);
  EXPECT_NE(maybeFind(map, "map-destination-pin"), nullptr);

  missionary.tick(2);
  EXPECT_EQ(missionary.status(), visit) << "the poll outside the radius says nothing";
  missionary.tap("native-missionary-check-arrival");
  EXPECT_EQ(missionary.status(), "Get closer to the location to unlock your Rings.");

  // Replaces the arrival slot's answer for later checks. The next press gets both the arrival and
  // the reward in one go.
  missionary.slots.arrival.standing = ArrivalResult::success("Ready", true);
  missionary.tap("native-missionary-check-arrival");
  EXPECT_EQ(missionary.status(), "Rings granted.");
  EXPECT_TRUE(showsText(missionary.screen(), "Mission Complete"));
  EXPECT_TRUE(showsText(missionary.screen(), "REWARD VERIFIED"));
  EXPECT_FALSE(missionary.mainButton().is_sensitive());
  // Lets the clock run on after completion. The button must stay disabled, and the single reward
  // call below shows that the mission was not claimed a second time.
  missionary.tick(2);
  EXPECT_FALSE(missionary.mainButton().is_sensitive()) << "stays disabled";
  EXPECT_EQ(missionary.slots.reward.calls.size(), 1u);

  missionary.tap("native-missionary-info");
  EXPECT_TRUE(showsText(missionary.screen(), "MISSIONARIES"));
  findRow(missionary.screen(), "native-missionary-progress");
  // The 400000 Rings are the reward promised in the mission details, added once. One mission
  // leaves the level at Pilgrim.
  EXPECT_EQ(missionary.harness.labelText("native-missionary-progress-text"),
            "Current Level: Pilgrim\nMissions: 1\nPlaces: 1\nRings: 400000");
}

TEST(NativeMissionaryTest, WithoutASavedZipThePlacesScreenSaysWhyAndListsNothing) {
  MissionaryScreen missionary;
  // The slot's failure message is shown to the user word for word as the status, so its wording
  // matters.
  missionary.slots.origin.standing = FixResult::failure("Save your home ZIP code on the info screen first.");
  missionary.tap("native-missionary-mission-share-verse");
  EXPECT_EQ(missionary.session().screen(), Screen::places);
  EXPECT_TRUE(showsText(missionary.screen(), "Share the Word \u2022 restaurant"));
  EXPECT_EQ(missionary.status(), "Save your home ZIP code on the info screen first.");
  EXPECT_EQ(maybeFind(missionary.screen(), "native-missionary-nearby-title"), nullptr);
  EXPECT_EQ(maybeFind(missionary.screen(), "native-missionary-map"), nullptr) << "nothing to centre a map on";

  // Start is refused without a place: the status changes and the screen does not.
  missionary.tap("native-missionary-start");
  EXPECT_EQ(missionary.status(), "Select or prepare a place first.");
  EXPECT_EQ(missionary.session().screen(), Screen::places);

  missionary.back();
  EXPECT_EQ(missionary.session().screen(), Screen::missions);
  // Leaving the places screen also clears its message, so it does not follow the user to the
  // missions.
  EXPECT_EQ(missionary.status(), "<none>");
  missionary.back();
  EXPECT_EQ(missionary.backs, 1);
}

TEST(NativeMissionaryTest, ListedPlacesShowTheirRatingAndAReplyAfterCancellingChangesNothing) {
  // With a GPS origin only, the user chooses from the list.
  MissionaryScreen missionary([](DiroNativeBoostMissionInputAdapters& adapters) { adapters.readSearchOrigin = nullptr; });
  missionary.tap("native-missionary-mission-prayer-anointing");
  EXPECT_TRUE(missionary.slots.places.calls.empty());
  missionary.tap("native-missionary-find-places");
  EXPECT_EQ(missionary.status(), "Choose your destination.");
  findRow(missionary.screen(), "native-missionary-connected-place-chapel");
  // The rating follows the address after a bullet, as in "1 Main St • 4.5"; a place without one
  // shows no bullet either.
  EXPECT_TRUE(showsText(missionary.screen(), "1 Main St \u2022 4.5"));
  findRow(missionary.screen(), "native-missionary-connected-place-diner");
  EXPECT_TRUE(showsText(missionary.screen(), "2 Main St")) << "no rating, the address alone";
  EXPECT_NE(maybeFind(missionary.screen(), "native-missionary-map"), nullptr) << "centred on the GPS fix";

  missionary.tap("native-missionary-connected-place-chapel");
  EXPECT_EQ(missionary.status(), "Connected place selected: Grace Chapel.");
  missionary.tap("native-missionary-start");
  ASSERT_EQ(missionary.session().screen(), Screen::active);

  missionary.slots.arrival.standing = ArrivalResult::success("Ready", true);
  // Holding the reward makes room for the cancel between the claim and its answer. The button
  // shows CHECKING… and is disabled for that time.
  missionary.slots.reward.held = true;
  missionary.tap("native-missionary-check-arrival");
  EXPECT_TRUE(showsText(missionary.screen(), "CHECKING\u2026"));
  EXPECT_FALSE(missionary.mainButton().is_sensitive());
  missionary.tap("native-missionary-cancel");
  EXPECT_EQ(missionary.session().screen(), Screen::missions);
  // The answer arrives only after the mission was cancelled. It must not complete the mission, set
  // a status or raise the counters, which are read at zero below.
  missionary.slots.reward.release();
  missionary.harness.settle();
  EXPECT_EQ(missionary.status(), "<none>") << "the late reward changes nothing";
  EXPECT_FALSE(missionary.session().completed());
  missionary.tap("native-missionary-info");
  findRow(missionary.screen(), "native-missionary-progress");
  EXPECT_EQ(missionary.harness.labelText("native-missionary-progress-text"),
            "Current Level: Pilgrim\nMissions: 0\nPlaces: 0\nRings: 0");
}

// Two parts: a ZIP saved from the info screen, and a place the user only names. Such a draft can
// be selected and started, but it has no coordinates to check an arrival against.
TEST(NativeMissionaryTest, TheInfoScreenSavesTheZipAndAPlaceDraftIsNeverVerified) {
  MissionaryScreen missionary([](DiroNativeBoostMissionInputAdapters& adapters) {
    adapters.readSearchOrigin = nullptr;
    adapters.loadMissionZip = nullptr;
  });
  missionary.tap("native-missionary-info");
  missionary.harness.type("native-missionary-zip", "07030");
  missionary.tap("native-missionary-save-zip");
  // The ZIP travels as text, so the leading zero of "07030" is kept.
  EXPECT_EQ(missionary.slots.saveZip.calls, (std::vector<std::string>{"07030"}));
  findRow(missionary.screen(), "native-missionary-zip-message");
  EXPECT_EQ(missionary.harness.labelText("native-missionary-zip-message-text"), "ZIP saved.");
  missionary.back();
  EXPECT_EQ(missionary.session().screen(), Screen::missions);

  missionary.tap("native-missionary-mission-share-verse");
  diro::testing::tap(find(findRow(missionary.screen(), "native-missionary-local-place"), "native-missionary-local-place"));
  missionary.harness.settle();
  missionary.harness.type("native-missionary-local-place-name-input", "Community center");
  missionary.harness.tapAndSettle("native-missionary-use-local-place");
  EXPECT_EQ(missionary.status(),
            "Local place draft selected. It has no GPS coordinates and is not a verified nearby result.");
  missionary.tap("native-missionary-start");
  missionary.tap("native-missionary-check-arrival");
  EXPECT_EQ(missionary.status(),
            "This local place draft has no verified coordinates. Choose a connected place before checking arrival.");
  // The draft is turned down before the position is read; neither starting nor checking asks for a
  // GPS fix.
  EXPECT_TRUE(missionary.slots.gps.calls.empty());
}

// The backend's mission functions in the slots, as the home fills them: the places, the
// arrival and the reward come from the callable functions; the GPS is the maps subsystem's and
// is scripted here.
TEST(NativeMissionaryTest, TheBackendsMissionFunctionsCarryAMissionToItsReward) {
  // Runs the mapping code between the slots and the callable functions for real, against a fake
  // backend. It covers the search, an arrival that is refused and then granted, and the reward.
  accounts::testing::SignedInTestAccount account;
  auto controller = account.controller;
  // Captures the controller by value, and the adapters below each copy the invoker, so no adapter
  // refers to a local of this test.
  const maps::DiroBackendInvoker invoker = [controller](std::string name, platform::Json data) {
    return controller->callAuthenticated(std::move(name), std::move(data));
  };
  // The fake arrival function captures this by reference and reads it on each call, so flipping it
  // later changes the next answer without registering the function again.
  platform::Json arrived = false;
  account.backend.function("searchDiroPlaces", [](const diro::testing::FakeCallableRequest&) {
    return diro::testing::FakeFirebaseBackend::result(
        {{"places", platform::Json::array({{{"id", "chapel"}, {"name", "Grace Chapel"}, {"latitude", 40.002},
                                            {"longitude", -74.002}, {"address", "1 Main St"}, {"rating", 4.5}}})}});
  });
  account.backend.function("observeDiroMissionArrival", [&](const diro::testing::FakeCallableRequest&) {
    return diro::testing::FakeFirebaseBackend::result({{"arrived", arrived}});
  });
  account.backend.function("completeDiroMission", [](const diro::testing::FakeCallableRequest&) {
    return diro::testing::FakeFirebaseBackend::result({{"status", "awarded"}});
  });

  MissionaryScreen missionary([&](DiroNativeBoostMissionInputAdapters& adapters) {
    // With no search origin the search starts from the scripted GPS fix, and only on a press.
    adapters.readSearchOrigin = nullptr;
    adapters.findMissionPlaces = [invoker](DiroNativeMissionPlacesRequest request) {
      return maps::findMissionariesPlacesFromCallable(std::move(request), invoker);
    };
    adapters.recordArrival = [invoker](DiroNativeArrivalRequest request) {
      return maps::recordMissionariesArrival(std::move(request), invoker);
    };
    adapters.completeMission = [invoker](DiroNativeRewardRequest request) {
      return maps::completeMissionariesMission(std::move(request), invoker);
    };
  });
  // The fix has exactly the chapel's coordinates, yet the first check still ends without an
  // arrival, because the backend's `arrived` is false. The backend's answer decides, not the
  // distance alone.
  missionary.slots.gps.standing = FixResult::success(
      "GPS ready.", DiroNativeGpsFix{40.002, -74.002, 10, platform::UtcTime(std::chrono::milliseconds(1767225600000))});
  missionary.tap("native-missionary-mission-prayer-anointing");
  missionary.tap("native-missionary-find-places");
  // These calls go through the callable client and may outlast one settle, so the test waits for
  // the session to stop being busy.
  pumpUntil([&] { return !missionary.session().busy(); }, "the places found");
  missionary.harness.settle();
  ASSERT_EQ(missionary.session().places().size(), 1u) << missionary.status();
  // The mission's id is turned into the kind of place to search for: prayer-anointing asks for
  // "church".
  EXPECT_EQ(account.backend.calls("searchDiroPlaces").at(0).data.at("placeType"), "church");
  missionary.tap("native-missionary-connected-place-chapel");
  missionary.tap("native-missionary-start");
  // Starting the mission triggers this check by itself, before any press. It is waited for in two
  // steps, first the request reaching the backend, then the session taking in the answer.
  pumpUntil([&] { return account.backend.calls("observeDiroMissionArrival").size() == 1; }, "the first check");
  pumpUntil([&] { return !missionary.session().busy(); }, "the first check answered");
  EXPECT_EQ(missionary.status(), "Visit Grace Chapel, then confirm when your mission is complete.");

  arrived = true;
  missionary.tap("native-missionary-check-arrival");
  // Ends on completion or when the session goes idle, so a refused claim fails the assertions
  // below instead of keeping this wait going. The second wait covers a session that is already
  // completed but still busy.
  pumpUntil([&] { return missionary.session().completed() || !missionary.session().busy(); }, "the reward");
  pumpUntil([&] { return !missionary.session().busy(); }, "the reward answered");
  missionary.harness.settle();
  EXPECT_TRUE(missionary.session().completed()) << missionary.status();
  EXPECT_EQ(missionary.status(), "Mission complete. Your Rings are in your account.");
  EXPECT_EQ(account.backend.calls("completeDiroMission").at(0).data.at("missionId"), "prayer-anointing");
  // The backend replies with a status alone, so the amount is the one the program knows for this
  // mission.
  EXPECT_EQ(missionary.session().ringsEarned(), 400000);
}

// The active mission with its map in every look it follows, each screenshot held to the
// readable-text rule.
TEST(NativeMissionaryTest, ScreenshotsInEveryLook) {
  for (const ScreenshotLook& c : screenshotLooks()) {
    SCOPED_TRACE(c.name);
    MissionaryScreen missionary({}, c.look);
    missionary.tap("native-missionary-mission-prayer-anointing");
    // The map's row is brought up first, so that its tiles are being loaded when the wait below
    // starts.
    findRow(missionary.screen(), "native-missionary-map-row");
    // Without this wait the picture could be taken with tiles still missing and differ from run to
    // run.
    pumpUntil([&] { return missionary.tiles.loader.loadsInFlight() == 0; }, "the map's tiles");
    missionary.harness.settle();
    saveScreenshot(missionary.screen(), "missionaries-active" + c.name);
  }
}

}  // namespace
}  // namespace diro::boost
