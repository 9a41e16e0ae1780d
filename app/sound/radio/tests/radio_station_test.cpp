/*
 * Checks the path from a Firestore document to a radio station: first the parsing alone, then
 * loading through a fake backend, then what the controller shows when loading fails. The fixture's
 * backend serves the station document and a reconcile function that can replace it, so a test
 * seeds an item, calls load and looks at both the result and the requests made. Seeding and the
 * station API share one manual clock, which makes playback offsets exact.
 */
#include <diro/sound/radio_controller.h>
#include <diro/sound/radio_station.h>

#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gtest/gtest.h>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::runUntilComplete;
using testing::FakeFirebaseBackend;
using testing::FakeFirestore;
using testing::ScriptedResponse;

constexpr const char* kStationPath = "orvonixRadioStation/live";

// Builds the document in Firestore's typed form, where integers travel as strings. The defaults
// describe a valid item of 300000 ms, so a test names only the field it wants to vary.
Json stationFields(const std::string& sequence, const std::string& startedAt, const std::string& duration = "300000",
                   const std::string& url = "https://radio.example.test/a.mp3", const std::string& status = "playing") {
  return {{"audioUrl", {{"stringValue", url}}},
          {"startedAt", FakeFirestore::timestamp(startedAt)},
          {"durationMs", {{"integerValue", duration}}},
          {"sequence", {{"integerValue", sequence}}},
          {"status", {{"stringValue", status}}}};
}

TEST(RadioStationTest, OnlyACompletePlayingHttpsDocumentIsAStation) {
  const Json good = {{"fields", stationFields("7", "2026-01-01T00:00:00Z")}};
  DiroRadioStation station = DiroRadioStation::fromDocument(good);
  EXPECT_EQ(station.sequence, "7");
  EXPECT_EQ(station.duration, 300000ms);
  const auto start = station.startedAt;
  // The offset is held between zero and the duration: one second before the start gives 0, one
  // hour after it gives 300000 ms, the full length.
  EXPECT_EQ(station.offsetAt(start - 1s), 0ms);
  // Part milliseconds are cut off, not rounded: 90000 ms plus 999 µs is still 90000 ms.
  EXPECT_EQ(station.offsetAt(start + 90000ms + std::chrono::microseconds(999)), 90000ms);
  EXPECT_EQ(station.offsetAt(start + 1h), 300000ms);

  struct Case {
    const char* name;
    Json fields;
  };
  // The key is removed altogether, which differs from the "ended" case, where a status is present
  // but has the wrong value.
  Json noStatus = stationFields("7", "2026-01-01T00:00:00Z");
  noStatus.erase("status");
  const std::vector<Case> bad = {
      {"not playing", stationFields("7", "2026-01-01T00:00:00Z", "300000", "https://radio.example.test/a", "ended")},
      {"plain http", stationFields("7", "2026-01-01T00:00:00Z", "300000", "http://radio.example.test/a")},
      {"user information", stationFields("7", "2026-01-01T00:00:00Z", "300000", "https://me:pw@radio.example.test/a")},
      {"no host", stationFields("7", "2026-01-01T00:00:00Z", "300000", "https:///a")},
      {"zero duration", stationFields("7", "2026-01-01T00:00:00Z", "0")},
      {"a fraction of a duration", stationFields("7", "2026-01-01T00:00:00Z", "1.5")},
      {"an empty sequence", stationFields("", "2026-01-01T00:00:00Z")},
      {"a start that is no time", stationFields("7", "yesterday")},
      {"no status", noStatus},
  };
  // Each case spoils one field of an otherwise valid document, so a rejection can be put down to
  // that field. The message is the same for every fault.
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    try {
      DiroRadioStation::fromDocument({{"fields", c.fields}});
      ADD_FAILURE() << "accepted";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Station is not available.");
    }
  }
  EXPECT_THROW(DiroRadioStation::fromDocument(Json::object()), FormatError) << "no fields";
}

// The station's services on the loopback fake backend.
class RadioStationApiTest : public ::testing::Test {
 protected:
  // The reconcile function records its data and, while moveOnReconcile_ is set, replaces the
  // station with item 9 starting at the clock's present time. A second read then finds an item
  // with its whole duration ahead.
  RadioStationApiTest() {
    backend_.firestore().allowPublicReads("orvonixRadioStation");
    backend_.publicFunction("reconcileOrvonixRadio", [this](const testing::FakeCallableRequest& call) {
      reconcileData_.push_back(call.data);
      if (moveOnReconcile_) {
        backend_.firestore().seedTyped(kStationPath, stationFields("9", platform::formatIsoUtc(
                                                                             std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now()))));
      }
      return FakeFirebaseBackend::result(Json::object());
    });
  }

  DiroRadioStationApi api() {
    return DiroRadioStationApi(diroRadioStationRequest(backend_.httpClientFactory()), &clock_,
                               DiroRadioStationAddresses{
                                   "https://firestore.googleapis.com/v1/projects/demo-project/databases/(default)/documents/" +
                                       std::string(kStationPath),
                                   "https://functions.example.test/reconcileOrvonixRadio"});
  }
  // Gives the start time of an item that has been playing for `ago`, measured on the clock the API
  // also reads.
  std::string isoNowMinus(std::chrono::milliseconds ago) const {
    return platform::formatIsoUtc(std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now() - ago));
  }

  platform::ManualClock clock_;
  FakeFirebaseBackend backend_{{.functionsHost = "functions.example.test", .projectId = "demo-project"}};
  std::vector<Json> reconcileData_;
  // Read at each reconcile call, so a test can change it between two loads.
  bool moveOnReconcile_ = true;
};

TEST_F(RadioStationApiTest, TheStationOnAirIsReadWithoutCredentials) {
  // At 90000 of 300000 ms the item is still running, so load must not call the reconcile function.
  backend_.firestore().seedTyped(kStationPath, stationFields("4", isoNowMinus(90000ms)));
  DiroRadioStation station = runUntilComplete(api().load());
  EXPECT_EQ(station.sequence, "4");
  EXPECT_EQ(station.offsetAt(clock_.now()), 90000ms);
  EXPECT_TRUE(reconcileData_.empty());
  const auto requests = backend_.requests(FakeFirestore::kGet);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].headers.contains("Authorization"));
}

TEST_F(RadioStationApiTest, AnEndedItemIsHandedOnOncePerLoadAndReadAgain) {
  // The item started exactly its duration ago. Offset and duration are both 300000 ms, and this
  // boundary already counts as ended.
  backend_.firestore().seedTyped(kStationPath, stationFields("4", isoNowMinus(300000ms)));
  EXPECT_EQ(runUntilComplete(api().load()).sequence, "9") << "the document moved on";
  ASSERT_EQ(reconcileData_.size(), 1u);
  EXPECT_EQ(reconcileData_[0], Json::object()) << "the body is {\"data\": {}}";
  EXPECT_TRUE(backend_.calls("reconcileOrvonixRadio")[0].bearerToken.empty()) << "no identity token";

  // When nothing moves the document, the ended item comes back; the next load asks again.
  moveOnReconcile_ = false;
  // Sequence 5 has run out as well, but this time the function leaves the document alone, so the
  // second read returns the same item.
  backend_.firestore().seedTyped(kStationPath, stationFields("5", isoNowMinus(300000ms)));
  EXPECT_EQ(runUntilComplete(api().load()).sequence, "5");
  EXPECT_EQ(reconcileData_.size(), 2u);
  // Two loads so far, each reading once before and once after the hand-off, make four reads.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), 4u);

  // The reply has HTTP status 200 but an error in its body, so the hand-off has to be judged by
  // the body. Item 5 is still the ended one, which is why this load reaches the hand-off at all.
  backend_.scriptNext("reconcileOrvonixRadio", ScriptedResponse::json(Json{{"error", {{"status", "INTERNAL"}}}}, 200));
  try {
    runUntilComplete(api().load());
    ADD_FAILURE() << "a refused hand-off went unnoticed";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Station handoff unavailable.");
  }
}

TEST_F(RadioStationApiTest, RefusedOversizedAndMalformedRepliesFail) {
  // A valid, running station is seeded, so a load that ignored the scripted reply would succeed
  // and be reported as accepted.
  backend_.firestore().seedTyped(kStationPath, stationFields("4", isoNowMinus(1000ms)));
  struct Case {
    const char* name;
    ScriptedResponse reply;
    // Null means that an exception is expected but its text is left open.
    const char* message;
  };
  // The JSON around the padding takes 10 bytes, 8 before and 2 after, so 65527 letters give 65537
  // bytes, one above the limit. The other text is exactly at the limit: it passes the size check
  // and fails only because it holds no station.
  const std::string big = "{\"pad\":\"" + std::string(65537 - 10, 'x') + "\"}";
  ASSERT_EQ(big.size(), 65537u);
  const std::string fits = "{\"pad\":\"" + std::string(65536 - 10, 'x') + "\"}";
  std::vector<Case> cases = {
      {"a refusal", FakeFirestore::error(403, "PERMISSION_DENIED", "no"), "Station unavailable."},
      {"65,537 bytes", ScriptedResponse::text(big, 200, "application/json"), "Station response is too large."},
      {"65,536 bytes that are no station", ScriptedResponse::text(fits, 200, "application/json"),
       "Station is not available."},
      {"not an object", ScriptedResponse::text("[1]", 200, "application/json"), nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.scriptNext(FakeFirestore::kGet, c.reply);
    try {
      runUntilComplete(api().load());
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& error) {
      if (c.message) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
  }
}

TEST_F(RadioStationApiTest, AnOversizedReplyShowsAsReconnecting) {
  const std::string big = "{\"pad\":\"" + std::string(65537 - 10, 'x') + "\"}";
  backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::text(big, 200, "application/json"));
  // The controller's callback holds a reference to this object, so it must be declared before the
  // controller and thus destroyed after it.
  DiroRadioStationApi station = api();
  int starts = 0;
  DiroRadioController radio({.loadStation = [&station] { return station.load(); },
                             .startPlayer = [&starts](DiroRadioStation, platform::Milliseconds)
                                 -> platform::Task<std::shared_ptr<DiroRadioPlayback>> {
                               // Counted before the throw, so even a failed attempt to start the
                               // player would show.
                               ++starts;
                               throw StateError("no player in this test");
                             },
                             .clock = &clock_});
  // play() completes normally although the load fails; the failure shows only in the status, and
  // the player is not started.
  runUntilComplete(radio.play());
  EXPECT_EQ(radio.status(), "Reconnecting\u2026");
  EXPECT_EQ(starts, 0);
  runUntilComplete(radio.pause());
}

}  // namespace
}  // namespace diro::sound
