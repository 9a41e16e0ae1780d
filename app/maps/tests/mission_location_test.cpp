/*
 * Checks how a mission gets a position and turns it into a reward: a ZIP code looked up over HTTPS
 * and saved to a file, a GPS fix judged against a place, and the backend functions that search for
 * places, record an arrival and complete the mission. The ZIP tests share a loopback server and a
 * temporary directory, and the callable tests share a signed-in account with a fake backend.
 * Coroutines are driven to their end with runUntilComplete, so a test's steps run in the order
 * written, and later steps build on the file or fake replies left by earlier ones.
 */
#include <diro/maps/mission_location.h>

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace diro::maps {
namespace {

using namespace std::chrono;
using accounts::testing::SignedInTestAccount;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::Json;
using platform::runUntilComplete;

constexpr const char* kZipHost = "zip.example.test";

// Gives each test its own server, directory and setup, so a saved ZIP or a replaced flush can't
// leak into the next test. The setup is declared last and is therefore destroyed first, which lets
// go of its HTTP client while the server still exists.
class MissionZipTest : public ::testing::Test {
 protected:
  MissionZipTest() {
    // The diro directory is not created here. The failure test saves without creating it, so it
    // also relies on saveMissionariesZip making the parent directory.
    setup_.areaFile = config_ / "diro" / "missionaries-area.json";
    setup_.zipLookupOrigin = std::string("https://") + kZipHost;
    setup_.http = server_.httpClientFactory()();
  }
  // Takes Json rather than strings so that a case can send coordinates of the wrong type. A good
  // reply carries them as text, such as "40.7484"; the same values as JSON numbers are refused.
  static Json lookup(Json latitude, Json longitude) {
    return {{"post code", "10001"},
            {"places", Json::array({{{"latitude", latitude}, {"longitude", longitude}}})}};
  }

  LoopbackHttpsServer server_{{kZipHost}};
  testing::TemporaryDirectory config_;
  DiroMissionAreaSetup setup_;
};

TEST_F(MissionZipTest, OnlyFiveAsciiDigitsAreLookedUp) {
  // The spaces before and after 10001 show that input is refused rather than trimmed, and 10a01
  // has the right length but a letter in it.
  for (const char* zip : {" 10001", "1000", "100011", "10a01", "10001 ", ""}) {
    SCOPED_TRACE(zip);
    const auto result = runUntilComplete(saveMissionariesZip(zip, setup_));
    EXPECT_EQ(result.message, "Enter a five-digit US ZIP code.");
    EXPECT_FALSE(result.succeeded());
  }
  // The check has to come before the network: a malformed ZIP must not even reach the lookup
  // service.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(MissionZipTest, ASavedZipIsPrivateAndBecomesTheSearchOrigin) {
  EXPECT_EQ(runUntilComplete(readMissionariesSearchOrigin(setup_)).message,
            "Set your home ZIP code in Info to find destinations.");
  // Having no file yet is an ordinary state for the loader, which answers with an empty string
  // instead of failing.
  EXPECT_EQ(runUntilComplete(loadMissionariesZip(setup_)), "");
  // A pending file left readable by an earlier run is made private before it is written.
  std::filesystem::create_directories(setup_.areaFile.parent_path());
  const std::string pending = setup_.areaFile.string() + ".pending";
  // The temporary stream closes at the end of this statement, so the file exists with its old
  // content before chmod changes its mode.
  std::ofstream(pending) << "old";
  ::chmod(pending.c_str(), 0644);

  server_.route("/us/10001", ScriptedResponse::json(lookup("40.7484", "-73.9967")));
  const auto saved = runUntilComplete(saveMissionariesZip("10001", setup_));
  EXPECT_TRUE(saved.succeeded());
  EXPECT_EQ(saved.message, "ZIP saved. Choose a mission to see your destination.");
  const auto requests = server_.requests();
  // Asserted rather than expected because the next line indexes the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");

  struct stat info {};
  ASSERT_EQ(::stat(setup_.areaFile.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions, which must be read and write for
  // the owner alone. A mode given to open applies when a file is created, so reusing the 0644
  // pending file without changing its mode would end in 0644 here.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(setup_.areaFile.string() + ".pending"));
  std::ifstream in(setup_.areaFile);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole text is compared, so key order and number format count too. The coordinates arrive
  // as strings and are stored as numbers.
  EXPECT_EQ(text, R"({"zip":"10001","latitude":40.7484,"longitude":-73.9967})");

  EXPECT_EQ(runUntilComplete(loadMissionariesZip(setup_)), "10001");
  const auto origin = runUntilComplete(readMissionariesSearchOrigin(setup_));
  // An origin taken from a ZIP has accuracy 0 and no timestamp, unlike a GPS reading. The arrival
  // test below shows that a fix without a timestamp is not enough to record a visit.
  EXPECT_EQ(origin, (DiroNativeAdapterResult<DiroNativeGpsFix>::success(
                        "Ready", DiroNativeGpsFix{40.7484, -73.9967, 0, std::nullopt})));
}

TEST_F(MissionZipTest, LookupAndWriteFailuresLeaveTheSavedZipAlone) {
  server_.route("/us/10001", ScriptedResponse::json(lookup("40.7484", "-73.9967")));
  // The failures below prove something only if a good ZIP is already stored, hence the assertion.
  ASSERT_TRUE(runUntilComplete(saveMissionariesZip("10001", setup_)).succeeded());
  struct Case {
    const char* name;
    ScriptedResponse reply;
    const char* message;
  };
  // A 404 means that the ZIP is unknown and has its own message. The other replies share the
  // general one, including a latitude of 91.0, which is one degree beyond the valid range, and an
  // answer with no places in it.
  const Case cases[] = {
      {"404", ScriptedResponse::json({{"error", "none"}}, 404),
       "ZIP code not found. Check it and try again."},
      {"empty places", ScriptedResponse::json({{"places", Json::array()}}),
       "Could not save that ZIP. Check your connection and try again."},
      {"latitude past the pole", ScriptedResponse::json(lookup("91.0", "0")),
       "Could not save that ZIP. Check your connection and try again."},
      {"coordinates as numbers", ScriptedResponse::json(lookup(40.7, -73.9)),
       "Could not save that ZIP. Check your connection and try again."},
      {"not JSON", ScriptedResponse::text("<html>"),
       "Could not save that ZIP. Check your connection and try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route("/us/20002", c.reply);
    EXPECT_EQ(runUntilComplete(saveMissionariesZip("20002", setup_)).message, c.message);
    // Read back after each failure, so a case that damages the file is named by the trace instead
    // of showing up later.
    EXPECT_EQ(runUntilComplete(loadMissionariesZip(setup_)), "10001");
  }
  // A flush that fails keeps the old file and leaves no pending file behind.
  server_.route("/us/20002", ScriptedResponse::json(lookup("1.5", "2.5")));
  // Reports failure the way fsync does, with -1 and errno set. The lookup itself succeeds this
  // time, so the save gets as far as writing. The setup belongs to this test, so nothing has to be
  // restored.
  setup_.flush = [](int) {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(runUntilComplete(saveMissionariesZip("20002", setup_)).message,
            "Could not save that ZIP. Check your connection and try again.");
  EXPECT_EQ(runUntilComplete(loadMissionariesZip(setup_)), "10001");
  EXPECT_FALSE(std::filesystem::exists(setup_.areaFile.string() + ".pending"));
}

// The rule under test is distance + accuracy <= radius. With an accuracy of 25 m and a radius of
// 120 m, a fix may be at most 95 m away: 95.01 + 25 = 120.01 is already outside.
TEST(MissionArrival, DistancePlusAccuracyMustFitTheRadius) {
  // One degree of latitude is 111,194.93 m on this sphere.
  const double metresPerDegree = 12742000.0 * M_PI / 360.0;
  // Moves the fix straight north of the place at latitude 10, so the wanted distance converts to
  // degrees by one division and longitude plays no part. Passing nullopt gives a place without a
  // map position.
  auto request = [&](double metresNorth, std::optional<double> placeLatitude = 10.0) {
    DiroNativeArrivalRequest r;
    r.fix = {10.0 + metresNorth / metresPerDegree, 20.0, 25, platform::UtcTime(seconds(1767225600))};
    r.place = {"p1", "Chapel", "1 Main St", placeLatitude, 20.0, std::nullopt};
    r.radiusMeters = 120;
    r.missionId = "m1";
    return r;
  };
  EXPECT_NEAR(haversineMeters(10, 20, 10 + 95 / metresPerDegree, 20), 95, 1e-6);
  // Stops a millionth of a metre short of the limit, so rounding in the distance formula can't tip
  // the result. The exact edge is tested separately below.
  EXPECT_EQ(verifyMissionariesArrival(request(95 - 1e-6)).value, true);
  EXPECT_EQ(verifyMissionariesArrival(request(95.01)).value, false);
  // Exactly on the edge: distance plus accuracy equals the radius.
  auto edge = request(95);
  // The radius is built from the same distance function instead of the literal 120, so both sides
  // of the comparison agree to the last bit and the test shows that the limit is inclusive.
  edge.radiusMeters = haversineMeters(edge.fix.latitude, 20, 10, 20) + 25;
  EXPECT_EQ(verifyMissionariesArrival(edge).value, true);
  EXPECT_EQ(verifyMissionariesArrival(request(95, std::nullopt)).message,
            "Choose a destination with a map location.");
  auto negative = request(10);
  // Without a check of its own, a negative accuracy would make the sum smaller, here 10 - 1 = 9,
  // and the fix would pass as an arrival.
  negative.fix.accuracyMeters = -1;
  EXPECT_EQ(verifyMissionariesArrival(negative).message, "Waiting for a valid GPS fix.");
}

class MissionCallableTest : public ::testing::Test {
 protected:
  // The returned function keeps its own copy of the controller handle, so it doesn't refer to a
  // local variable that is gone after the return.
  DiroBackendInvoker invoker() {
    auto controller = account_.controller;
    return [controller](std::string name, Json data) {
      return controller->callAuthenticated(std::move(name), std::move(data));
    };
  }
  SignedInTestAccount account_;
};

TEST_F(MissionCallableTest, PlacesAreReadLeniently) {
  // Four entries come back and two survive. The second has an empty address and no rating and is
  // kept; the third is dropped because its latitude is a string, and the fourth because it is not
  // an object.
  account_.backend.function("searchDiroPlaces", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result(
        {{"places", Json::array({{{"id", "a"}, {"name", "Chapel"}, {"latitude", 1}, {"longitude", 2},
                                  {"address", "1 Main St"}, {"rating", 4.5}},
                                 {{"id", "b"}, {"name", "Park"}, {"latitude", 1}, {"longitude", 2},
                                  {"address", ""}},
                                 {{"id", "c"}, {"name", "Hall"}, {"latitude", "1"}, {"longitude", 2}},
                                 "not an object"})}});
  });
  DiroNativeMissionPlacesRequest request{{40, -74, 25, std::nullopt}, "church", std::nullopt, 3, 25000};
  const auto found = runUntilComplete(findMissionariesPlacesFromCallable(request, invoker()));
  EXPECT_EQ(found.message, "Choose your destination.");
  ASSERT_EQ(found.value->size(), 2u);
  EXPECT_EQ(found.value->at(0), (DiroNativeMissionPlace{"a", "Chapel", "1 Main St", 1, 2, 4.5}));
  EXPECT_EQ(found.value->at(1).address, "Street address not listed \u2014 use the map pin");
  const Json sent = account_.backend.calls("searchDiroPlaces").at(0).data;
  // The absent search query is sent as an explicit null rather than left out, and the accuracy of
  // the fix is not sent at all.
  EXPECT_EQ(sent, (Json{{"latitude", 40}, {"longitude", -74}, {"radiusMeters", 25000},
                        {"placeType", "church"}, {"searchQuery", nullptr}, {"maxResults", 3}}));

  // Leniency ends at the list itself: one bad entry is skipped, but a places value that isn't an
  // array fails the whole search.
  account_.backend.function("searchDiroPlaces", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"places", "none"}});
  });
  EXPECT_EQ(runUntilComplete(findMissionariesPlacesFromCallable(request, invoker())).message,
            "Nearby places could not load. Check your connection and try again.");
}

TEST_F(MissionCallableTest, ArrivalIsRecordedOnlyForATimedFixInsideTheRadius) {
  // The fake backend captures this by reference, so assigning to it later changes the next reply
  // without registering the function again.
  Json arrived = true;
  account_.backend.function("observeDiroMissionArrival", [&](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"arrived", arrived}});
  });
  // The radius keeps its default. The fix lies on the place, so the distance is 0 and that default
  // has to cover the 25 m of accuracy.
  DiroNativeArrivalRequest request;
  request.fix = {10, 20, 25, platform::UtcTime(milliseconds(1767225600123))};
  request.place = {"p1", "Chapel", "1 Main St", 10, 20, std::nullopt};
  request.missionId = "m1";
  auto recorded = runUntilComplete(recordMissionariesArrival(request, invoker()));
  EXPECT_EQ(recorded, DiroNativeAdapterResult<bool>::success("Ready", true));
  // The time travels as whole milliseconds since the epoch, so the 123 ms of the fix must survive
  // the conversion.
  EXPECT_EQ(account_.backend.calls("observeDiroMissionArrival").at(0).data,
            (Json{{"missionId", "m1"}, {"placeId", "p1"},
                  {"fix", {{"latitude", 10}, {"longitude", 20}, {"accuracyMeters", 25},
                           {"observedAt", 1767225600123}}}}));
  // Text that reads "true" is not the boolean true, so the visit must not count as recorded even
  // though the backend was called.
  arrived = "true";
  EXPECT_EQ(runUntilComplete(recordMissionariesArrival(request, invoker())).value, false);

  request.fix.timestamp.reset();
  EXPECT_EQ(runUntilComplete(recordMissionariesArrival(request, invoker())).message,
            "Waiting for a fresh GPS reading.");
  // The timestamp is still missing here, yet the answer is a plain false: distance is judged
  // before the age of the reading.
  request.fix.latitude = 11;  // far away: answered locally
  EXPECT_EQ(runUntilComplete(recordMissionariesArrival(request, invoker())),
            DiroNativeAdapterResult<bool>::success("Ready", false));
  // The two calls are the ones with a timed fix on the place. The untimed fix and the distant one
  // added none.
  EXPECT_EQ(account_.backend.calls("observeDiroMissionArrival").size(), 2u);

  request.fix = {10, 20, 25, platform::UtcTime(seconds(1767225600))};
  account_.backend.function("observeDiroMissionArrival", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::callableError("UNAVAILABLE", "down");
  });
  EXPECT_EQ(runUntilComplete(recordMissionariesArrival(request, invoker())).message,
            "Could not save your visit yet. Check your connection and try again.");
}

TEST_F(MissionCallableTest, CompletionReportsEachRewardOutcome) {
  // The fake reads both variables by reference at call time, so the loop can steer it through the
  // table with one registration.
  Json status = "awarded";
  bool fail = false;
  account_.backend.function("completeDiroMission", [&](const FakeCallableRequest&) {
    if (fail) return FakeFirebaseBackend::callableError("UNAVAILABLE", "down");
    return FakeFirebaseBackend::result({{"status", status}});
  });
  const DiroNativeRewardRequest request{"m1", "p1"};
  struct Case {
    Json status;
    bool fail;
    bool succeeded;
    const char* message;
  };
  // An already awarded reward counts as success, which lets a repeated attempt end well. A pending
  // one does not, and it has a different message from a failed call. The null status in the last
  // row is never sent, because fail is tested first.
  const Case cases[] = {
      {"awarded", false, true, "Mission complete. Your Rings are in your account."},
      {"already_awarded", false, true, "This mission reward is already in your account."},
      {"pending", false, false, "Your reward could not be confirmed yet."},
      {nullptr, true, false, "Your visit is saved. Try collecting your Rings again when connected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    status = c.status;
    fail = c.fail;
    const auto result = runUntilComplete(completeMissionariesMission(request, invoker()));
    EXPECT_EQ(result.succeeded(), c.succeeded);
    EXPECT_EQ(result.message, c.message);
  }
  // The first call stands for the request's shape, which includes a confirmed flag that the caller
  // doesn't supply.
  EXPECT_EQ(account_.backend.calls("completeDiroMission").at(0).data,
            (Json{{"missionId", "m1"}, {"placeId", "p1"}, {"confirmed", true}}));
}

}  // namespace
}  // namespace diro::maps

namespace diro::maps {
namespace {

TEST(MissionGps, OnlyAReadyGpsFixServesAMission) {
  platform::ManualClock clock;
  const auto when = time_point_cast<microseconds>(clock.now());
  // Declared before the service, whose callback refers to it, so it is destroyed after the
  // service. Assigning to it sets what the next location request returns.
  DiroLocationResult next;
  DiroLocationService service({[&next]() -> platform::Task<DiroLocationResult> { co_return next; },
                               &clock});
  // Permission is checked first: nothing has been put into the next result yet, and the answer
  // speaks of access rather than of a missing position.
  EXPECT_EQ(runUntilComplete(readMissionariesGpsFromService(service)).message,
            "Location access is off for this app.");
  service.setPermission("missionaries");
  next = DiroLocationResult::ready({1, 2, 25, when, DiroLocationSource::gps});
  EXPECT_EQ(runUntilComplete(readMissionariesGpsFromService(service)),
            (DiroNativeAdapterResult<DiroNativeGpsFix>::success("Ready", DiroNativeGpsFix{1, 2, 25, when})));
  // This result is just as ready as the previous one, but it comes from a cell tower with an
  // accuracy of 900 m, so the mission goes on waiting.
  next = DiroLocationResult::ready({1, 2, 900, when, DiroLocationSource::cellTower});
  EXPECT_EQ(runUntilComplete(readMissionariesGpsFromService(service)).message, "Waiting for GPS.");
}

}  // namespace
}  // namespace diro::maps
