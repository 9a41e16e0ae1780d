/*
 * Drives the maps page in a test window as a user would, by typing and pressing, and checks what
 * it shows and what it writes to disk. The phone's position is scripted, time moves just when a
 * test advances the manual clock, tiles come from a loopback server and saved data lives in a
 * temporary home directory. A test usually fills the store and the position script first, then
 * calls open(), then waits for a status line before it goes on, because the page loads its data
 * and position asynchronously.
 */
#include "map_tiles_fixture.h"

#include <diro/maps/pages/maps_page.h>
#include <diro/maps/pages/maps_visual_system.h>
#include <diro/maps/pages/missionaries_map.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/dash_palette.h>

#include <diro/platform/completer.h>
#include <diro/platform/timer.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/read_file.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_watch.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace diro::maps {
namespace {

using diro::testing::readFile;
namespace fs = std::filesystem;
using namespace std::chrono;
using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using platform::Json;

Json placeJson(const std::string& name, double latitude, double longitude) {
  return {{"name", name}, {"latitude", latitude}, {"longitude", longitude}};
}

Json directionsJson(const std::string& id, const std::string& name) {
  return {{"id", id},
          {"name", name},
          {"origin", placeJson("Home", 21.3, -157.8)},
          {"destination", placeJson("Old Church St", 21.31, -157.81)},
          {"route",
           {{"distanceMeters", 16093.44},
            {"durationSeconds", 1530},
            {"path", Json::array({{{"latitude", 21.3}, {"longitude", -157.8}}, {{"latitude", 21.31}, {"longitude", -157.81}}})},
            {"steps", Json::array({{{"instruction", "Head north on King St"}, {"distanceMeters", 12.5}}})}}}};
}

// The phone's position as the test scripts it: each read takes the next answer, the last one
// repeating.
struct ScriptedPosition {
  // Must hold at least one answer, since read() takes the front without checking. An answer is
  // removed only while another follows it, which is how the last one repeats.
  std::deque<DiroLocationResult> answers{DiroLocationResult::failed(DiroLocationStatus::unavailable, "GPS is off.")};
  // While set, reads wait for it.
  std::optional<platform::Completer<DiroLocationResult>> hold;
  platform::Task<DiroLocationResult> read() {
    ++reads;
    // The read is already counted when it starts to wait. A held read leaves the queue alone and
    // returns what the completer is given.
    if (hold) co_return co_await *hold;
    DiroLocationResult answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    co_return answer;
  }
  int reads = 0;
};

// The declaration order carries the lifetimes. location_ reads position_ and clock_, the store
// lies in home_ and the page uses store, location and tiles, so the widgets come after them and
// are destroyed before them. navigator_ and page_ are plain pointers into the widget tree and own
// nothing.
class MapsPageTest : public ::testing::Test {
 protected:
  MapsPageTest() {
    server_.route("/*", [this](const testing::RecordedRequest&) { return ScriptedResponse::text(png_, 200, "image/png"); });
    location_.setPermission(DiroLocationService::kMapsClient);
  }

  // Can be called again within a test. The window and the root are then replaced and page_ points
  // to the new page, so references to the earlier page must not be used any more. A given look is
  // attached to the root before the page is built beneath it.
  DiroMapsPage& open(int width = 360, int height = 720, const testing::PresentationCase* look = nullptr) {
    window_.emplace(width, height, clock_);
    root_ = std::make_unique<Gtk::Box>();
    if (look) presented_.emplace(*root_, *look);
    soundScope_ = sound::DiroOsSoundScope::attach(*root_, *sounds_.engine);
    navigator_ = Gtk::make_managed<ui::Navigator>();
    root_->pack_start(*navigator_);
    window_->show(*root_);
    auto page = std::make_unique<DiroMapsPage>(location_, store_, [this] { ++backs_; }, [this] { ++homes_; }, &tiles_);
    // The pointer is taken before the page is moved into its route, which owns it from then on.
    page_ = page.get();
    (void)navigator_->push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"maps"}));
    testing::pumpFrame(*navigator_);
    return *page_;
  }
  // Reads the label on screen, whereas waitForStatus() asks the page object. Tests that use both
  // check that the two agree.
  std::string status() { return testing::find<Gtk::Label>(*page_, "orvonix-maps-status").get_text(); }
  bool waitForStatus(const std::string& expected) {
    return testing::pumpUntil([&] { return page_->status() == expected; }, expected);
  }
  // Looks the field up anew on each call, so a test need not hold a reference across a change of
  // layout.
  ui::TextField& search() { return testing::find<ui::TextField>(*page_, "orvonix-maps-search"); }
  // Does not clear the field first. A test that replaces earlier text selects it with Ctrl+A
  // before calling this.
  void searchFor(const std::string& text) {
    testing::typeInto(search(), text);
    testing::press(*page_, "orvonix-maps-search-go");
  }
  // Types `name` into the open naming dialog's field in place of what it holds, and confirms.
  void nameIt(const std::string& fieldKey, const std::string& name) {
    // A failed ASSERT in a helper returns from the helper, not from the test; the test then fails
    // at its next wait.
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_->window(), fieldKey) != nullptr; }, fieldKey));
    Gtk::Widget& field = testing::find<Gtk::Widget>(window_->window(), fieldKey);
    testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
    testing::typeInto(field, name);
    testing::press(window_->window(), fieldKey + "-confirm");
  }
  // A null argument means that the file is not written, which stands for a device where nothing of
  // that kind was saved. Call this before open(), because the page reads the files after it is
  // opened.
  void writeStore(const Json& places, const Json& directions) {
    testing::FixtureTree tree(home_.path());
    if (!places.is_null()) tree.writeFile("orvonix-maps/places.json", places.dump(), 0600);
    if (!directions.is_null()) tree.writeFile("orvonix-maps/directions.json", directions.dump(), 0600);
  }

  const std::string png_ = test::tilePng(0.16, 0.22, 0.3);
  LoopbackHttpsServer server_{{test::kTileHost}};
  testing::TemporaryDirectory cache_;
  DiroMapTileLoader tiles_{{test::testTileSettings(), cache_.path(), server_.httpClientFactory()()}};
  testing::TemporaryDirectory home_;
  DiroMapsStore store_{home_ / "orvonix-maps"};
  platform::ManualClock clock_;
  ScriptedPosition position_;
  DiroLocationService location_{{[this] { return position_.read(); }, &clock_}};
  testing::OsSoundEngineHarness sounds_;
  std::optional<testing::TestWindow> window_;
  std::unique_ptr<Gtk::Box> root_;
  std::optional<testing::Presented> presented_;
  ui::ScopeAttachment soundScope_;
  ui::Navigator* navigator_ = nullptr;
  DiroMapsPage* page_ = nullptr;
  int backs_ = 0;
  int homes_ = 0;
};

TEST_F(MapsPageTest, CoordinatesPinADestinationAndWordsFindASavedPlace) {
  writeStore(Json::array({placeJson("Harbour", 21.29, -157.85), placeJson("Old Church St", 21.31, -157.81)}), nullptr);
  DiroMapsPage& page = open();
  ASSERT_TRUE(waitForStatus("GPS is off."));
  // No fix has come and nothing is chosen, so this is the page's own starting centre, with no
  // marker on it.
  EXPECT_EQ(page.centre(), (DiroMapCoordinate{21.3069, -157.8583}));
  EXPECT_FALSE(testing::maybeFind(page, "orvonix-maps-marker"));

  searchFor("21.3,-157.8");
  EXPECT_EQ(page.destination()->name, "Pinned destination");
  EXPECT_EQ(page.centre(), (DiroMapCoordinate{21.3, -157.8}));
  EXPECT_EQ(status(), "May your time at this destination be blessed.");
  EXPECT_EQ(testing::find<Gtk::Widget>(page, "orvonix-maps-marker").get_accessible()->get_name(), "Selected destination");

  // Editing the text clears the destination; a latitude of 86 is no coordinate.
  testing::pressKey(search(), GDK_KEY_a, GDK_CONTROL_MASK);
  // The newline submits the search, as pressing the button does.
  testing::typeInto(search(), "86,10\n");
  EXPECT_FALSE(page.destination());
  EXPECT_EQ(status(), "Enter coordinates or a saved place name.");

  testing::pressKey(search(), GDK_KEY_a, GDK_CONTROL_MASK);
  // Finds "Old Church St" although the case differs, the word "Old" is missing and there are extra
  // spaces before, between and after the words.
  searchFor("  CHURCH   st ");
  ASSERT_TRUE(page.destination());
  EXPECT_EQ(page.destination()->name, "Old Church St");
  EXPECT_EQ(status(), "May your time at Old Church St be blessed.");
  EXPECT_EQ(page.map().parameters().destinationLatitude, 21.31);
}

// Follows a pinned coordinate into the file. The exact text is compared, so the order of the keys
// and the way the numbers are written are part of the check. The destination takes the new name at
// once, and the place appears as a chip whose key is made from its coordinates.
TEST_F(MapsPageTest, SavePlaceWritesPlacesJson) {
  DiroMapsPage& page = open();
  searchFor("21.3,-157.8");
  testing::press(page, "orvonix-maps-save");
  nameIt("maps-place-name", "Beach");
  ASSERT_TRUE(waitForStatus("Saved on this device."));
  EXPECT_EQ(readFile(home_ / "orvonix-maps/places.json"), R"([{"name":"Beach","latitude":21.3,"longitude":-157.8}])");
  EXPECT_EQ(page.destination()->name, "Beach");
  EXPECT_TRUE(testing::maybeFind(page, "maps-chip-21.3,-157.8"));
}

TEST_F(MapsPageTest, AFailedReadLocksSavingPlaces) {
  // With the position read held, the GPS status cannot replace the message this test waits for.
  position_.hold.emplace();
  // The trailing comma makes the file unreadable as JSON. The page must then refuse to save, since
  // writing a new list would wipe out what the user had.
  testing::FixtureTree(home_.path()).writeFile("orvonix-maps/places.json", "[{\"name\":\"A\",}]", 0600);
  DiroMapsPage& page = open();
  ASSERT_TRUE(waitForStatus("Saved places could not be read. Existing data is preserved."));
  searchFor("21.3,-157.8");
  testing::press(page, "orvonix-maps-save");
  nameIt("maps-place-name", "Beach");
  ASSERT_TRUE(waitForStatus("Saved places are locked because existing data could not be read."));
  // The same bytes as before, comma included: neither the failed read nor the refused save touched
  // the file.
  EXPECT_EQ(readFile(home_ / "orvonix-maps/places.json"), "[{\"name\":\"A\",}]");
  // The held position read is let go, so that its wait ends with the test.
  position_.hold->complete(DiroLocationResult::failed(DiroLocationStatus::unavailable, "GPS is off."));
  testing::pump();
}

// The route starts at Home, at 21.3,-157.8, and the saved place with the same coordinates is then
// deleted. Both the start and the route that depended on it must go, while the other saved place
// stays in the list and in the file.
TEST_F(MapsPageTest, DeletingTheCurrentStartClearsTheRoute) {
  writeStore(Json::array({placeJson("Home", 21.3, -157.8), placeJson("Old Church St", 21.31, -157.81)}),
             Json::array({directionsJson("1", "Home to church")}));
  DiroMapsPage& page = open();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.savedDirections().size() == 1; }, "the saved directions"));
  testing::press(page, "maps-saved-directions");
  testing::press(testing::findRow(window_->window(), "maps-directions-1"), "maps-directions-open-1");
  ASSERT_TRUE(waitForStatus("Saved directions opened."));
  ASSERT_TRUE(page.route());
  EXPECT_EQ(testing::find<Gtk::Label>(page, "orvonix-maps-route-summary").get_text(), "10.0 mi \u2022 26 min");
  EXPECT_EQ(testing::find<Gtk::Label>(page, "orvonix-maps-step-distance-1").get_text(), "13 m");
  EXPECT_EQ(testing::find<Gtk::Label>(page, "maps-starting-place").get_text(), "From: Home");

  testing::press(page, "maps-saved-list");
  testing::press(testing::findRow(window_->window(), "maps-place-21.3,-157.8"), "maps-place-delete-21.3,-157.8");
  testing::press(window_->window(), "maps-delete-confirm");
  // The list shrinks after an asynchronous write, so the test waits for it before looking at the
  // start, the route and the file.
  ASSERT_TRUE(testing::pumpUntil([&] { return page.favourites().size() == 1; }, "the place deleted"));
  EXPECT_FALSE(page.start());
  EXPECT_FALSE(page.route());
  // The sheet stays open with the new list.
  EXPECT_TRUE(testing::maybeFind(window_->window(), "maps-saved-places-list"));
  EXPECT_EQ(readFile(home_ / "orvonix-maps/places.json"), R"([{"name":"Old Church St","latitude":21.31,"longitude":-157.81}])");
}

// Fills the store to its limit of 50. A new name would make 51 and is refused with the file
// unchanged, while a name already in use replaces its entry, so the count remains 50 and the save
// goes through.
TEST_F(MapsPageTest, AFiftyFirstDirectionUnderANewNameIsRefused) {
  Json fifty = Json::array();
  for (int i = 1; i <= 50; ++i) fifty.push_back(directionsJson(std::to_string(i), "Trip " + std::to_string(i)));
  writeStore(nullptr, fifty);
  DiroMapsPage& page = open();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.savedDirections().size() == 50; }, "the saved directions"));
  const std::string before = readFile(home_ / "orvonix-maps/directions.json");
  testing::press(page, "maps-saved-directions");
  testing::press(testing::findRow(window_->window(), "maps-directions-1"), "maps-directions-open-1");
  ASSERT_TRUE(waitForStatus("Saved directions opened."));
  testing::press(page, "orvonix-maps-save-directions");
  // The dialog proposes a name made from the origin and the destination. It is checked before
  // nameIt() types over it.
  EXPECT_TRUE(testing::pumpUntil([&] {
    auto* field = testing::maybeFind(window_->window(), "maps-directions-name");
    return field && dynamic_cast<ui::TextField*>(field)->controller().text() == "Home to Old Church St";
  }, "the proposed name"));
  nameIt("maps-directions-name", "A new trip");
  ASSERT_TRUE(waitForStatus("Saved directions are invalid."));
  EXPECT_EQ(readFile(home_ / "orvonix-maps/directions.json"), before);

  // Under a name already saved it replaces that entry and stands first.
  testing::press(page, "orvonix-maps-save-directions");
  nameIt("maps-directions-name", "Trip 7");
  ASSERT_TRUE(waitForStatus("Directions saved on this device."));
  ASSERT_EQ(page.savedDirections().size(), 50u);
  // "Trip 7" was seventh in the file. Being first now shows that the entry was replaced and moved,
  // and its origin shows that it holds the directions that were open.
  EXPECT_EQ(page.savedDirections().front().name, "Trip 7");
  EXPECT_EQ(page.savedDirections().front().origin.name, "Home");
}

// The sound belongs to the change into the denied state, not to each denied reading. The answers
// run denied three times, unavailable, then denied again to the end, which makes two such changes
// and so two sounds.
TEST_F(MapsPageTest, PermissionDeniedSoundsOncePerChange) {
  const auto denied = DiroLocationResult::failed(DiroLocationStatus::permissionDenied, "Location access is off for this app.");
  position_.answers = {denied, denied, denied, DiroLocationResult::failed(DiroLocationStatus::unavailable, "GPS is off."),
                       denied, denied};
  sounds_.clock.advanceOnEveryReading();
  open();
  ASSERT_TRUE(waitForStatus("Location permission is unavailable."));
  for (int tick = 0; tick < 6; ++tick) {
    clock_.advance(milliseconds(2000));
    testing::pump();
    // Each sound has played out before the next result comes.
    platform::runUntilComplete(sounds_.engine->whenIdle());
  }
  // The fifth answer begins the second run of denials, so fewer reads than five could not have led
  // to a second sound.
  EXPECT_GE(position_.reads, 5);
  ASSERT_TRUE(testing::pumpUntil([&] { return sounds_.count(sound::DiroOsSoundEvent::permissionDenied) == 2; },
                                 "two sounds")) << sounds_.count(sound::DiroOsSoundEvent::permissionDenied);
  testing::pump();
  // Counted once more after another pump, so that a third sound arriving late would be caught.
  EXPECT_EQ(sounds_.count(sound::DiroOsSoundEvent::permissionDenied), 2);
  EXPECT_EQ(page_->status(), "Location permission is unavailable.");
}

// Tells apart the two ways a position arrives. The watch moves the user's pin but recentres the
// map just for its first fix, and the GPS button recentres on each press. The four latitudes
// differ, so the value on screen shows which reading was used.
TEST_F(MapsPageTest, AFixMovesTheMapOnceAndTheGpsButtonRecenters) {
  const auto fixAt = [this](double latitude) {
    return DiroLocationResult::ready(DiroLocationFix{latitude, -157.8, 7.5, time_point_cast<microseconds>(clock_.now()),
                                                     DiroLocationSource::gps});
  };
  writeStore(Json::array({placeJson("Home", 21.3, -157.8)}), nullptr);
  position_.answers = {fixAt(21.4), fixAt(21.5), fixAt(21.6), fixAt(21.7)};
  DiroMapsPage& page = open();
  // The accuracy of 7.5 is shown rounded, as 8.
  ASSERT_TRUE(waitForStatus("GPS accuracy: about 8 meters."));
  EXPECT_EQ(page.centre().latitude, 21.4);
  EXPECT_EQ(page.map().parameters().userLabel, "Your GPS location");
  clock_.advance(milliseconds(2000));
  ASSERT_TRUE(testing::pumpUntil([&] { return page.map().parameters().userLatitude == 21.5; }, "the second fix"));
  EXPECT_EQ(page.centre().latitude, 21.4) << "only the first fix moves the map";
  testing::press(page, "orvonix-maps-locate");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.centre().latitude == 21.6; }, "recentred"));

  // With a start chosen the watch no longer moves the user's pin; the GPS button still does.
  testing::press(page, "maps-chip-21.3,-157.8");
  ASSERT_TRUE(waitForStatus("Starting from Home. Search for your destination."));
  clock_.advance(milliseconds(2000));
  testing::pump();
  // Shows that the watch did take the reading at 21.7. Without this, a pin still at 21.6 could
  // simply mean that no reading had come.
  EXPECT_GE(position_.reads, 4);
  EXPECT_EQ(page.map().parameters().userLatitude, 21.6);
  EXPECT_EQ(page.status(), "Starting from Home. Search for your destination.");
  // The script is down to its last answer, which repeats, so the button gets 21.7 as well; this
  // time the pin and the centre both move.
  testing::press(page, "orvonix-maps-locate");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.map().parameters().userLatitude == 21.7; }, "the GPS button's fix"));
  EXPECT_EQ(page.centre().latitude, 21.7);
}

// The watch reads the position every 2 s for as long as the page is open; a reading that
// changes nothing on screen must leave the screen unpainted, or an open map keeps the phone
// drawing all day.
TEST_F(MapsPageTest, AWatchReadingThatChangesNothingPaintsNothing) {
  const auto fix = [this](double accuracy) {
    return DiroLocationResult::ready(
        DiroLocationFix{21.4, -157.8, accuracy, time_point_cast<microseconds>(clock_.now()), DiroLocationSource::gps});
  };
  // In both cases the script has a single answer, which repeats, so the readings after the first
  // have nothing new to show. One case covers a failure and the other a fix.
  const struct {
    const char* name;
    std::vector<DiroLocationResult> answers;
    const char* status;
  } cases[] = {
      {"no GPS", {DiroLocationResult::failed(DiroLocationStatus::unavailable, "GPS is off.")}, "GPS is off."},
      {"the same fix", {fix(7.5)}, "GPS accuracy: about 8 meters."},
  };
  for (const auto& still : cases) {
    SCOPED_TRACE(still.name);
    position_.answers.assign(still.answers.begin(), still.answers.end());
    DiroMapsPage& page = open();
    ASSERT_TRUE(waitForStatus(still.status));
    // The map lays its tiles out again for its first size and loads them: all of that first.
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(testing::pumpUntil([&] { return tiles_.loadsInFlight() == 0; }, "tiles"));
      testing::pumpFrame(page);
    }
    Gtk::Button& details = testing::find<Gtk::Button>(page, "orvonix-maps-open-panel", ui::Reach::all);
    const ui::WidgetWatch label(*details.get_child());
    int paints = 0;
    // Connected to run before the page's own drawing, and returns false so that the drawing still
    // takes place. The handler just counts.
    sigc::connection painted = page.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          ++paints;
          return false;
        },
        false);
    for (int tick = 0; tick < 3; ++tick) {
      // The count is taken before the clock moves, so the wait ends on a reading made after this
      // tick. Without a reading, zero paints would prove nothing.
      const int reads = position_.reads;
      clock_.advance(milliseconds(2000));
      ASSERT_TRUE(testing::pumpUntil([&] { return position_.reads > reads; }, "the watch's next reading"));
      // Time for a frame to be painted, without asking for one as pumpFrame does.
      const auto until = steady_clock::now() + milliseconds(100);
      testing::pumpUntil([&] { return steady_clock::now() >= until; }, "a frame's time");
    }
    // The handler refers to the loop's local counter, while the page lives on until the next
    // open(). It must be disconnected before the counter goes out of scope.
    painted.disconnect();
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(label.get(), details.get_child()) << "the button's label was made again";
    EXPECT_EQ(status(), still.status);
  }

  // A reading that does change the line shows at once.
  position_.answers = {fix(7.5), fix(30)};
  open();
  ASSERT_TRUE(waitForStatus("GPS accuracy: about 8 meters."));
  clock_.advance(milliseconds(2000));
  EXPECT_TRUE(testing::pumpUntil([&] { return status() == "GPS accuracy: about 30 meters."; }, "the new accuracy"));
}

// Crosses the boundary by one pixel in both directions: 759 is the phone layout, 760 the tablet
// layout. Text typed but not yet searched for must survive both switches.
TEST_F(MapsPageTest, TheLayoutSwitchesAt760AndKeepsTheSearchText) {
  const testing::PresentationCase& look = testing::allPresentations().front();
  DiroMapsPage& page = open(759, 720, &look);
  testing::pumpFrame(page);
  EXPECT_FALSE(page.tabletLayout());
  testing::typeInto(search(), "Old Church");
  window_->window().resize(760, 720);
  ASSERT_TRUE(testing::pumpUntil([&] { return page.tabletLayout(); }, "the tablet layout"));
  EXPECT_EQ(search().controller().text(), "Old Church");
  EXPECT_TRUE(testing::maybeFind(page, "orvonix-maps-panel"));
  window_->window().resize(759, 720);
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.tabletLayout(); }, "the phone layout"));
  EXPECT_EQ(search().controller().text(), "Old Church");

  // Night falls while the page is shown: its theme takes the night palette.
  auto& themed = testing::find<ui::SubtreeTheme>(page, "orvonix-maps-theme");
  // The first presentation has to be a day one, because the day palette is expected here before
  // the settings change.
  EXPECT_EQ(themed.theme()->scaffoldBackground, dashboard::diroDashPaletteOf(look.style, false).background);
  dashboard::DiroDashPresentation::Settings night;
  night.visualStyle = look.style;
  night.night = true;
  // Changes the presentation already attached to the root, without reopening the page, so the
  // theme has to follow a live change.
  presented_->presentation().update(night);
  testing::pump();
  EXPECT_EQ(themed.theme()->scaffoldBackground, dashboard::diroDashPaletteOf(look.style, true).background);
}

// Goes through the sheet twice. While empty it offers to add an address, which closes the sheet
// and leads to the search box. With a place in it, choosing the row makes that place the start,
// not the destination.
TEST_F(MapsPageTest, TheSavedPlacesSheetChoosesAStartOrSendsTheUserToTheSearch) {
  DiroMapsPage& page = open();
  testing::press(page, "maps-saved-list");
  EXPECT_EQ(testing::find<Gtk::Label>(window_->window(), "maps-saved-places-empty").get_text(),
            "No saved places yet. Add an address.");
  testing::press(window_->window(), "maps-add-address");
  ASSERT_TRUE(waitForStatus("Type your address above, select its match, then Save place."));
  EXPECT_FALSE(testing::maybeFind(window_->window(), "maps-saved-places-sheet"));
  // The focus is in the search box: typing goes there.
  testing::typeText(window_->window(), "21.3,-157.8\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.destination().has_value(); }, "the pinned destination"));
  testing::press(page, "orvonix-maps-save");
  nameIt("maps-place-name", "Beach");
  ASSERT_TRUE(waitForStatus("Saved on this device."));

  testing::press(page, "maps-saved-list");
  Gtk::Widget& row = testing::findRow(window_->window(), "maps-place-21.3,-157.8");
  // Without an address the row reads the coordinate, whole numbers with ".0".
  EXPECT_TRUE(testing::maybeFind(row, "maps-place-choose-21.3,-157.8"));
  testing::press(row, "maps-place-choose-21.3,-157.8");
  ASSERT_TRUE(waitForStatus("Starting from Beach. Search for your destination."));
  EXPECT_EQ(page.start()->name, "Beach");
  // Choosing a start clears the earlier destination and the search text, leaving the box empty for
  // the destination that the status line asks for.
  EXPECT_FALSE(page.destination());
  EXPECT_EQ(search().controller().text(), "");
}

// Checks both sources of the colours. A widget with no presentation above it gets the fixed navy
// and gold values; under a presentation the values come from the palette for its style and time of
// day. The error colour is the same in both.
TEST_F(MapsPageTest, TheThemeIsNavyAndGoldWithoutAPresentationAndFollowsThePaletteWithOne) {
  Gtk::Box bare;
  const ui::ThemeData base;
  const ui::ThemeData navy = DiroMapsVisualSystem::of(bare).theme(base);
  EXPECT_EQ(navy.scaffoldBackground, 0xFF07101Fu);
  EXPECT_EQ(navy.colorScheme.surface, 0xFF10254Bu);
  EXPECT_EQ(navy.iconTheme.color, 0xFFF4C95Du);
  EXPECT_EQ(navy.textTheme.bodyMedium.color, 0xFFFFF8E8u);
  EXPECT_EQ(navy.textTheme.bodyMedium.fontFamily, "Libre Caslon Display");
  EXPECT_EQ(navy.inputDecoration.fillColor, 0xFF18345Fu);
  EXPECT_EQ(navy.inputDecoration.focusedBorder.side, (ui::BorderSide{0xFFF4C95D, 2}));
  EXPECT_EQ(navy.inputDecoration.enabledBorder->side, (ui::BorderSide{0x60C8D6E8, 1}));
  EXPECT_EQ(navy.dividerColor, 0x48C8D6E8u);
  EXPECT_EQ(navy.chip.selectedColor, 0x30F4C95Du);
  EXPECT_EQ(navy.bottomSheet.shape.radius, 22);
  EXPECT_EQ(navy.bottomSheet.shape.bottomRadius, 0);
  EXPECT_EQ(navy.colorScheme.error, 0xFFFF7A72u);
  // Without a presentation a finish is the finish.
  EXPECT_EQ(_mapsActionStyle(bare, dashboard::diroItalianActionFinish()), dashboard::diroItalianActionFinish());

  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    Gtk::Box root;
    Gtk::Box inside;
    root.pack_start(inside);
    // The presentation is attached to the root but looked up from the box inside it, so the lookup
    // has to climb the widget tree.
    testing::Presented presented(root, look);
    const dashboard::DiroDashPalette& palette = dashboard::diroDashPaletteOf(look.style, look.night);
    const ui::ThemeData themed = DiroMapsVisualSystem::of(inside).theme(base);
    EXPECT_EQ(themed.scaffoldBackground, palette.background);
    EXPECT_EQ(themed.colorScheme.surface, palette.surface);
    EXPECT_EQ(themed.colorScheme.primary, palette.action);
    EXPECT_EQ(themed.inputDecoration.fillColor, palette.panel);
    EXPECT_EQ(themed.chip.selectedColor, palette.softAccent);
    EXPECT_EQ(themed.colorScheme.error, 0xFFFF7A72u);
    // Under a presentation the finish takes its colours and border from the palette and keeps its
    // own shape, as the last check of this loop shows.
    const ui::ButtonFinish finish = _mapsActionStyle(inside, dashboard::diroAwakeActionFinish());
    const ui::WidgetStates disabled{ui::WidgetState::disabled};
    EXPECT_EQ(finish.background.resolve(disabled), palette.panel);
    EXPECT_EQ(finish.background.resolve({}), palette.surface);
    // A disabled button has no overlay, while a pressed one has the palette's soft accent.
    EXPECT_EQ(finish.overlay.resolve(disabled), 0u);
    EXPECT_EQ(finish.overlay.resolve({ui::WidgetState::pressed}), palette.softAccent);
    EXPECT_EQ(finish.side.resolve({ui::WidgetState::focused}), (ui::BorderSide{palette.border, 1}));
    EXPECT_EQ(finish.shape, dashboard::diroAwakeActionFinish().shape);
  }
}

// The window rows a widget covers, from its top to its bottom.
std::pair<int, int> rowsOf(Gtk::Widget& widget) {
  int x = 0;
  int y = 0;
  EXPECT_TRUE(widget.translate_coordinates(*widget.get_toplevel(), 0, 0, x, y));
  // The second value is one past the last row: a widget at 600 that is 48 high gives 600 and 648.
  // A widget may therefore end exactly where another begins without covering it, which is why the
  // comparisons below use "less than or equal".
  return {y, y + widget.get_allocated_height()};
}

// The attribution line must stay visible and tappable whatever stands at the foot of the map. This
// is checked at a phone and a wide size, with the details panel open and full, and then with the
// panel closed and its opener in its place.
TEST_F(MapsPageTest, WhatStandsAtTheMapsFootStaysAboveItsAttribution) {
  writeStore(Json::array({placeJson("Home", 21.3, -157.8), placeJson("Old Church St", 21.31, -157.81)}),
             Json::array({directionsJson("1", "Home to church")}));
  for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
    SCOPED_TRACE(width);
    DiroMapsPage& page = open(width, height, &testing::allPresentations().front());
    ASSERT_TRUE(testing::pumpUntil([&] { return page.savedDirections().size() == 1; }, "loaded"));
    testing::pumpFrame(page);
    Gtk::Widget& attribution = testing::find<Gtk::Widget>(page, "map-attribution");
    const int attributionTop = rowsOf(attribution).first;
    // An attribution without height would show nothing even if the comparisons held, so its height
    // is checked first.
    ASSERT_GT(rowsOf(attribution).second - attributionTop, 0);
    // The details panel, full of saved directions.
    testing::press(page, "maps-saved-directions");
    testing::press(testing::findRow(window_->window(), "maps-directions-1"), "maps-directions-open-1");
    ASSERT_TRUE(waitForStatus("Saved directions opened."));
    testing::pumpFrame(page);
    EXPECT_LE(rowsOf(testing::find<Gtk::Widget>(page, "orvonix-maps-panel")).second, attributionTop);
    EXPECT_LE(rowsOf(testing::find<Gtk::Widget>(page, "orvonix-maps-locate")).second, attributionTop);
    // Closed, its opener takes its place.
    testing::press(page, "orvonix-maps-close-panel");
    testing::pumpFrame(page);
    EXPECT_LE(rowsOf(testing::find<Gtk::Widget>(page, "orvonix-maps-open-panel")).second, attributionTop);
    EXPECT_LE(rowsOf(testing::find<Gtk::Widget>(page, "orvonix-maps-locate")).second, attributionTop);
    // The credits stay within reach.
    testing::tap(attribution);
    EXPECT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_->window(), "map-credits") != nullptr; },
                                   "the credits"));
    testing::press(window_->window(), "map-credits-close");
  }
}

// Saves one phone-sized picture per presentation, with a route open, and one wide picture with a
// pinned destination. The pictures are not compared with anything here; the test fails when the
// page does not reach the state to be pictured.
TEST_F(MapsPageTest, Screenshots) {
  writeStore(Json::array({placeJson("Home", 21.3, -157.8), placeJson("Old Church St", 21.31, -157.81)}),
             Json::array({directionsJson("1", "Home to church")}));
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    DiroMapsPage& page = open(360, 720, &look);
    ASSERT_TRUE(testing::pumpUntil([&] { return page.savedDirections().size() == 1; }, "loaded"));
    testing::press(page, "maps-saved-directions");
    testing::press(testing::findRow(window_->window(), "maps-directions-1"), "maps-directions-open-1");
    ASSERT_TRUE(waitForStatus("Saved directions opened."));
    // Waits for the tiles so that the map is not caught half drawn. The result is not asserted, so
    // a slow tile does not by itself fail the test.
    testing::pumpUntil([&] { return tiles_.loadsInFlight() == 0; }, "tiles");
    testing::pumpFrame(page);
    testing::saveScreenshot(window_->window(), look.screenshotName("maps-360x720"));
  }
  DiroMapsPage& wide = open(1440, 900, &testing::allPresentations().front());
  ASSERT_TRUE(testing::pumpUntil([&] { return wide.tabletLayout(); }, "the tablet layout"));
  searchFor("21.3,-157.8");
  testing::pumpUntil([&] { return tiles_.loadsInFlight() == 0; }, "tiles");
  EXPECT_TRUE(wide.tabletLayout());
  testing::pumpFrame(wide);
  testing::saveScreenshot(window_->window(), "maps-1440x900");
}

}  // namespace
}  // namespace diro::maps
