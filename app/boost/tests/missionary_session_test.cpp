// The missionaries program's session over scripted slots: searches around the home ZIP area or
// a GPS fix, the silent arrival poll on a manual clock, the reward claim and every failure that
// ends as the status, with replies held back to show that a late one changes nothing.

#include "mission_slots_fixture.h"

#include <diro/boost/missionary_session.h>

#include <gtest/gtest.h>

namespace diro::boost {
namespace {

using Screen = DiroMissionaryScreen;
using namespace diro::boost::testing;

// The fixture opens a session on scripted slots and a manual clock, and keeps both beside it. The
// session holds a pointer to the clock and is declared after the slots and the clock, so it is
// destroyed before either of them.
class MissionarySessionTest : public ::testing::Test {
 protected:
  // Building the session in place ends an earlier one first, so a test can open several in turn.
  // Draining the main loop after start lets the work that start queued finish before the test's
  // first expectation.
  void open(DiroNativeBoostMissionInputAdapters adapters) {
    session_.emplace(DiroMissionarySessionOptions{.adapters = std::move(adapters),
                                                  .clock = &clock_,
                                                  .onChanged = [this] { ++changes_; },
                                                  .onLeave = [this] { ++leaves_; }});
    session_->start();
    platform::drainMainLoop();
  }
  void open() { open(slots_.adapters()); }
  DiroMissionarySession& session() { return *session_; }
  std::string status() { return session_->status().value_or("<none>"); }
  // Moves the manual clock in one step and then runs what became due. A single step of 3000 ms
  // still yields three polls, as the count of four checks in the poll test shows.
  void tick(int seconds = 1) {
    clock_.advance(platform::Milliseconds(1000 * seconds));
    platform::drainMainLoop();
  }
  // The default index 3 is the mission that the tests below expect as "prayer-anointing", with the
  // place type "church" and an arrival radius of 120 m.
  const DiroNativeMissionTemplate& mission(std::size_t index = 3) { return diroNativeMissionTemplates()[index]; }

  Slots slots_;
  platform::ManualClock clock_;
  std::optional<DiroMissionarySession> session_;
  int changes_ = 0;
  int leaves_ = 0;
};

TEST_F(MissionarySessionTest, FromTheSavedZipAMissionStartsAtOnceOnTheFirstPlace) {
  open();
  EXPECT_EQ(session().zipField().text(), "10001") << "the saved ZIP fills its field";
  // Nothing is drained after this call. The slots answer at once unless they are held, so origin,
  // search, choice of the first place and start all happen before selectMission returns.
  session().selectMission(mission());
  EXPECT_EQ(session().screen(), Screen::active);
  EXPECT_EQ(session().selectedPlace(), kChapel);
  ASSERT_EQ(slots_.places.calls.size(), 1u);
  // The request must carry the home area as its fix, so this search cannot have started from a GPS
  // reading.
  const DiroNativeMissionPlacesRequest& sent = slots_.places.calls[0];
  EXPECT_EQ(sent.fix, kHomeArea);
  EXPECT_EQ(sent.placeType, "church");
  EXPECT_EQ(sent.searchQuery, std::nullopt);
  EXPECT_EQ(sent.maxResults, 3);
  EXPECT_EQ(sent.radiusMeters, 25000.0);
  EXPECT_TRUE(slots_.gps.calls.empty() || session().lastFix() == kGps) << "the home area is never the last fix";
  EXPECT_EQ(status(), "Visit Grace Chapel, then confirm when your mission is complete.");
  EXPECT_TRUE(session().polling());
  // The clock has not moved since the start, so this single check comes from the start itself and
  // not from the interval.
  ASSERT_EQ(slots_.arrival.calls.size(), 1u) << "one check at once";
  EXPECT_EQ(slots_.arrival.calls[0].missionId, "prayer-anointing");
  EXPECT_EQ(slots_.arrival.calls[0].radiusMeters, 120.0);
  EXPECT_EQ(slots_.arrival.calls[0].place, kChapel);
}

TEST_F(MissionarySessionTest, WithoutASavedZipTheOriginSaysSoAndTheListStaysEmpty) {
  // A queued reply is used up by one call. The first search gets this failure, while the later
  // findPlaces gets the slot's usual fix and goes on to the active screen.
  slots_.origin.replies.push_back(FixResult::failure("Save your home ZIP code first."));
  open();
  session().selectMission(mission());
  EXPECT_EQ(session().screen(), Screen::places);
  EXPECT_EQ(status(), "Save your home ZIP code first.");
  EXPECT_TRUE(session().places().empty());
  // A failed origin ends the chain before the places slot is called, which is why the list is
  // empty and no request is recorded.
  EXPECT_TRUE(slots_.places.calls.empty());
  EXPECT_FALSE(session().busy());
  session().findPlaces();
  EXPECT_EQ(session().screen(), Screen::active) << "FIND NEARBY PLACES tries again";
}

TEST_F(MissionarySessionTest, WithAGpsOriginOnlyTheUserChoosesTheListedPlace) {
  DiroNativeBoostMissionInputAdapters adapters = slots_.adapters();
  // Without a search origin the session falls back to the GPS. That changes the flow: selecting a
  // mission neither searches nor starts, and a finished search leaves the choice open.
  adapters.readSearchOrigin = nullptr;
  open(adapters);
  session().selectMission(mission());
  EXPECT_EQ(session().screen(), Screen::places);
  EXPECT_TRUE(slots_.places.calls.empty()) << "without the home area the search waits for the button";
  session().findPlaces();
  EXPECT_EQ(session().places(), (Places{kChapel, kDiner}));
  EXPECT_EQ(session().lastFix(), kGps);
  // With the home area the first place is taken automatically. Here two places are listed and
  // neither is chosen, so startMission needs choosePlace before it.
  EXPECT_EQ(session().selectedPlace(), std::nullopt);
  EXPECT_EQ(status(), "Choose your destination.");
  session().choosePlace(kDiner);
  EXPECT_EQ(status(), "Connected place selected: Corner Diner.");
  session().startMission();
  EXPECT_EQ(session().screen(), Screen::active);
}

// Each failure of a search, a start or a check ends as one sentence; the choice survives it.
TEST_F(MissionarySessionTest, EveryFailureEndsAsTheStatus) {
  // One row of the table: script changes the adapters or the slots before the session opens, act
  // drives the session to the failure, and status is the exact sentence expected at the end.
  struct Case {
    const char* name;
    // Both arguments are needed because a missing adapter is a null function in the adapters,
    // while a failing or throwing one is set in the slots behind them.
    std::function<void(DiroNativeBoostMissionInputAdapters&, Slots&)> script;
    std::function<void(DiroMissionarySession&)> act;
    const char* status;
  };
  const auto select = [this](DiroMissionarySession& s) { s.selectMission(mission()); };
  // The explicit findPlaces matters here: without an origin adapter, selecting the mission only
  // opens the places screen, so the status under test comes from the button.
  const auto search = [this](DiroMissionarySession& s) {
    s.selectMission(mission());
    s.findPlaces();
  };
  // Passing true marks the check as a user's press. The start already makes a silent check, which
  // leaves the visit sentence standing, so only the press brings these failures into the status.
  const auto press = [this](DiroMissionarySession& s) {
    s.selectMission(mission());
    s.checkArrival(true);
  };
  const Case cases[] = {
      {"no origin source",
       [](auto& a, auto&) {
         a.readSearchOrigin = nullptr;
         a.readGpsFix = nullptr;
       },
       search, kMissionaryNoOriginSource},
      {"no places adapter", [](auto& a, auto&) { a.findMissionPlaces = nullptr; }, select,
       "GPS fix received, but the nearby-places adapter is not connected. No destination was invented."},
      {"places failed", [](auto&, auto& s) { s.places.replies.push_back(PlacesResult::failure("Places are down.")); },
       select, "Places are down."},
      {"places slot broke", [](auto&, auto& s) { s.places.throws = true; }, select,
       "Nearby places could not load. Check your connection and try again."},
      {"no GPS at a press", [](auto&, auto& s) { s.gps.standing = FixResult::failure("No fix."); }, press,
       "Your location is not ready yet. Your destination is still available."},
      {"no arrival adapter", [](auto& a, auto&) { a.recordArrival = nullptr; }, press,
       "GPS or arrival adapter not connected. Completion was not claimed."},
      {"not close enough", [](auto&, auto&) {}, press, "Get closer to the location to unlock your Rings."},
      {"arrival failed", [](auto&, auto& s) { s.arrival.standing = ArrivalResult::failure("Arrival service down."); },
       press, "Arrival service down."},
      {"no reward adapter",
       [](auto& a, auto& s) {
         // Arrival has to succeed first, otherwise the press would stop at the distance sentence
         // and never reach the reward step.
         s.arrival.standing = ArrivalResult::success("Ready", true);
         a.completeMission = nullptr;
       },
       press, "Arrival verified, but the reward adapter is not connected. No Rings were granted."},
      {"reward failed",
       [](auto&, auto& s) {
         s.arrival.standing = ArrivalResult::success("Ready", true);
         s.reward.standing = RewardResult::failure("Reward service down.");
       },
       press, "Reward service down."},
      {"check broke", [](auto&, auto& s) { s.arrival.throws = true; }, press,
       "Unable to check right now. Your mission is still saved on this screen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh slots drop the queued replies, standing answers, throw flags and recorded calls of the
    // previous case, so no case depends on the order of the table.
    slots_ = Slots();
    DiroNativeBoostMissionInputAdapters adapters = slots_.adapters();
    c.script(adapters, slots_);
    session_.reset();
    open(adapters);
    c.act(session());
    EXPECT_EQ(status(), c.status);
    EXPECT_FALSE(session().busy());
    // This holds for the reward cases too: an arrival that was verified does not complete the
    // mission or raise the count until the reward is granted.
    EXPECT_FALSE(session().completed());
    EXPECT_EQ(session().missionsCompleted(), 0);
    EXPECT_EQ(session().selectedMission()->id, mission().id) << "the mission survives";
  }
}

TEST_F(MissionarySessionTest, ThePollStaysSilentUntilTheVisitAndOnlyAPressClaims) {
  open();
  session().selectMission(mission());
  // The sentence shown at the start is the baseline. Each silent check below must leave it exactly
  // as it is.
  const std::string visit = status();
  tick(3);
  // One check at the start plus three seconds of polling makes four.
  EXPECT_EQ(slots_.arrival.calls.size(), 4u) << "one check a second after the first";
  EXPECT_EQ(status(), visit) << "outside the radius the poll says nothing";
  // A standing answer serves every later reading until it is replaced, so it has to be set back to
  // a good fix before the press below.
  slots_.gps.standing = FixResult::failure("No fix.");
  tick();
  EXPECT_EQ(status(), visit) << "nor when the GPS is not ready";
  slots_.gps.standing = FixResult::success("GPS ready.", kGps);

  // The position and the arrival answer are the same as for the silent checks. Only the press
  // turns "not close enough" into a sentence.
  session().checkArrival(true);
  EXPECT_EQ(status(), "Get closer to the location to unlock your Rings.");

  // A slow reading stretches the interval instead of piling up checks.
  slots_.gps.held = true;
  // The count is taken before the held reading begins, so the waiting reading is the one extra
  // call allowed below.
  const std::size_t readings = slots_.gps.calls.size();
  tick();
  EXPECT_TRUE(session().busy());
  // Three more seconds pass while the reading waits. If the poll did not wait for it, the count
  // would reach four extra readings instead of one.
  tick(3);
  EXPECT_EQ(slots_.gps.calls.size(), readings + 1);
  // The arrival answer has to change before the release, because releasing the reading carries the
  // check on through the arrival slot within the same call.
  slots_.arrival.standing = ArrivalResult::success("Ready", true);
  slots_.gps.release();
  EXPECT_TRUE(session().visitRecorded());
  EXPECT_EQ(status(), "Visit recorded. Confirm when you have finished your mission.");
  // A recorded visit ends the poll, so nothing checks the place again until the user acts.
  EXPECT_FALSE(session().polling());
  EXPECT_TRUE(slots_.reward.calls.empty()) << "the poll never claims";

  // With the visit recorded, the same press that only reported the distance before now goes on to
  // the reward slot.
  session().checkArrival(true);
  ASSERT_EQ(slots_.reward.calls.size(), 1u);
  EXPECT_EQ(slots_.reward.calls[0].missionId, "prayer-anointing");
  EXPECT_EQ(slots_.reward.calls[0].placeId, "chapel");
  EXPECT_TRUE(session().completed());
  EXPECT_EQ(status(), "Rings granted.");
  EXPECT_EQ(session().missionsCompleted(), 1);
  EXPECT_EQ(session().placesVisited(), 1);
  EXPECT_EQ(session().ringsEarned(), 400000);

  // Completed: going back and starting again claims nothing twice.
  session().back();
  // The mission keeps its completed state through back and start, so this press must leave the
  // reward count at one.
  session().startMission();
  session().checkArrival(true);
  EXPECT_EQ(slots_.reward.calls.size(), 1u);
  EXPECT_TRUE(session().completed());
}

TEST_F(MissionarySessionTest, AReplyAfterCancellingChangesNothing) {
  open();
  // Arrival is ready, so the press gets as far as the reward slot. The held reward then leaves the
  // session busy with a claim in flight.
  slots_.arrival.standing = ArrivalResult::success("Ready", true);
  slots_.reward.held = true;
  session().selectMission(mission());
  session().checkArrival(true);
  ASSERT_EQ(slots_.reward.calls.size(), 1u);
  EXPECT_TRUE(session().busy());
  // Cancelling clears the mission and the status at once, without waiting for the claim that is
  // still open.
  session().cancelMission();
  EXPECT_EQ(session().screen(), Screen::missions);
  EXPECT_EQ(session().selectedMission(), std::nullopt);
  EXPECT_EQ(session().status(), std::nullopt);
  // The reply now arriving is a granted reward. If the session accepted it, the mission count
  // would become one and a status would appear on the missions screen.
  slots_.reward.release();
  EXPECT_FALSE(session().completed());
  EXPECT_EQ(session().missionsCompleted(), 0);
  EXPECT_EQ(session().status(), std::nullopt);
  EXPECT_FALSE(session().polling());

  // A search answered after another mission was chosen is dropped as well.
  const std::size_t searches = slots_.places.calls.size();
  slots_.origin.held = true;
  // Both selections wait in the held origin slot, so at the release two searches resume. The first
  // belongs to a mission no longer selected and must stop before the places slot.
  session().selectMission(mission(0));
  session().selectMission(mission(1));
  slots_.origin.release();
  ASSERT_EQ(slots_.places.calls.size(), searches + 1) << "only the second search goes on";
  // "park" is the place type of the second selection, which shows that the surviving request is
  // the newer one and not merely one of the two.
  EXPECT_EQ(slots_.places.calls.back().placeType, "park");

  // Closed while a check waits: the poll stops and the late reading is dropped.
  slots_.arrival.standing = ArrivalResult::success("Not there yet.", false);
  session().selectMission(mission(2));
  // This needs the arrival answer set back to false above. With the earlier success the first
  // check would record the visit and end the poll before the session could be closed during a
  // check.
  ASSERT_TRUE(session().polling());
  slots_.gps.held = true;
  tick();
  ASSERT_TRUE(session().busy());
  // Both counts are taken while the reading waits, so that reading is already included and any
  // increase after closing would be new work.
  const std::size_t readings = slots_.gps.calls.size();
  const std::size_t arrivals = slots_.arrival.calls.size();
  // The session is destroyed before the reading is released. The late reply must therefore find
  // its way to an end without using the session.
  session_.reset();
  slots_.gps.release();
  // Time moves on after closing to show that no interval is left running on the clock, which
  // outlives the session.
  tick(3);
  EXPECT_EQ(slots_.gps.calls.size(), readings) << "the poll stopped";
  EXPECT_EQ(slots_.arrival.calls.size(), arrivals) << "the late reading goes no further";
}

TEST_F(MissionarySessionTest, ADraftCanBePlannedButNeverVerified) {
  DiroNativeBoostMissionInputAdapters adapters = slots_.adapters();
  // Without the home area the places screen stays open after the selection, which leaves room to
  // start without a place and to prepare a draft.
  adapters.readSearchOrigin = nullptr;
  open(adapters);
  session().selectMission(mission());
  session().startMission();
  EXPECT_EQ(status(), "Select or prepare a place first.");
  EXPECT_EQ(session().screen(), Screen::places);

  // Spaces alone count as no name, because the field is trimmed before it is checked.
  session().placeNameField().setText("  ");
  session().useLocalPlace();
  EXPECT_EQ(status(), "Enter a place name for the local mission draft.");
  session().placeNameField().setText(" Community center ");
  session().placeNoteField().setText(" Back door ");
  session().useLocalPlace();
  EXPECT_EQ(status(), "Local place draft selected. It has no GPS coordinates and is not a verified nearby result.");
  const DiroNativeMissionPlace draft = *session().selectedPlace();
  // The id is "local-" followed by the clock's time in microseconds: 2026-01-01T00:00:00Z is
  // 1767225600 seconds, so 1767225600000000. The manual clock makes it predictable.
  EXPECT_EQ(draft.id, "local-1767225600000000");
  EXPECT_EQ(draft.name, "Community center");
  EXPECT_EQ(draft.address, "Back door");
  // The missing coordinates are what set a draft apart from a connected place, so the session must
  // not fill them in from anywhere.
  EXPECT_EQ(draft.latitude, std::nullopt);

  session().startMission();
  EXPECT_EQ(session().screen(), Screen::active);
  session().checkArrival(true);
  EXPECT_EQ(status(), "This local place draft has no verified coordinates. Choose a connected place before checking arrival.");
  // The check stops at the missing coordinates before it reads a position. The count also covers
  // the start, which made no silent reading for the draft.
  EXPECT_TRUE(slots_.gps.calls.empty()) << "a draft never asks the GPS";
}

TEST_F(MissionarySessionTest, BackWalksTheScreensAndInfoComesBackToWhereItWasOpened) {
  open();
  session().selectMission(mission());
  ASSERT_EQ(session().screen(), Screen::active);
  session().openInfo();
  EXPECT_EQ(session().screen(), Screen::info);
  EXPECT_TRUE(session().polling()) << "the poll keeps running under the info screen";
  // Counted just before going back. The clock does not move in between, so the one extra check
  // below can only come from the poll restarting.
  const std::size_t checks = slots_.arrival.calls.size();
  session().back();
  EXPECT_EQ(session().screen(), Screen::active);
  EXPECT_TRUE(session().polling()) << "the poll restarts";
  EXPECT_EQ(slots_.arrival.calls.size(), checks + 1) << "with one check at once";

  // Leaving the active screen, unlike covering it with the info screen, stops the poll.
  session().back();
  EXPECT_EQ(session().screen(), Screen::places);
  EXPECT_FALSE(session().polling());
  // This time info is opened from the places screen. Going back there runs the search again, and
  // with the home area a search that finds places starts the mission.
  session().openInfo();
  session().back();
  EXPECT_EQ(session().screen(), Screen::active) << "the places screen searches again and starts";
  session().back();
  session().back();
  EXPECT_EQ(session().screen(), Screen::missions);
  EXPECT_EQ(session().status(), std::nullopt);
  EXPECT_EQ(leaves_, 0);
  // The missions screen is the last one, so back there calls onLeave. The check before it shows
  // that the earlier steps back did not.
  session().back();
  EXPECT_EQ(leaves_, 1);
}

TEST_F(MissionarySessionTest, SavingTheZipShowsTheSlotsAnswerOnceItEnds) {
  open();
  // The held slot keeps the first save open, which is what lets the second press be seen to do
  // nothing.
  slots_.saveZip.held = true;
  session().zipField().setText(" 07030 ");
  session().saveZip();
  EXPECT_TRUE(session().zipSaving());
  session().saveZip();
  EXPECT_EQ(slots_.saveZip.calls, (std::vector<std::string>{"07030"})) << "one save at a time, trimmed";
  slots_.saveZip.release();
  EXPECT_FALSE(session().zipSaving());
  EXPECT_EQ(session().zipMessage(), "ZIP saved.");

  // The slot now throws instead of answering, so there is no message from it to show and the
  // session uses a sentence of its own.
  slots_.saveZip.throws = true;
  session().saveZip();
  EXPECT_EQ(session().zipMessage(), "Could not save that ZIP. Check your connection and try again.");

  // Closed while a save waits: the answer is dropped.
  slots_.saveZip.throws = false;
  slots_.saveZip.held = true;
  session().saveZip();
  // The waiting save outlives the session. No expectation follows: the release only has to end
  // without touching the destroyed session.
  session_.reset();
  slots_.saveZip.release();
}

}  // namespace
}  // namespace diro::boost
