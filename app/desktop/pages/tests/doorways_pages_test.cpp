/*
 * Drives the doorways pages through real widgets: presses and typing go in by widget key, and
 * label texts, route names, button states and counted sounds come out. The fixture's navigator
 * holds the whole program as its first page, or pages a test builds by hand to reach one state
 * directly. The fixture's own press helpers settle the main loop before returning, so the next
 * line reads a finished page. Many expected numbers follow from one 3 GB model laid out as two
 * spaces with up to 21 doors in a hallway, so a change to that layout shifts texts, limits and
 * room keys in several tests at once.
 */
#include "doorways_pages.h"

#include <diro/desktop/pages/doorways/native_doorways.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace diro::desktop {
namespace {

using sound::DiroOsSoundEvent;
using testing::find;
using testing::maybeFind;

// Both matrices describe the same model and differ in the space alone, which sets the limits: the
// Citadel runs to sector 10, while the Mansion has a single wing of 38 hallways. The hand-built
// pages below take their limits from these two.
const DiroDoorwaysMatrix kCitadel("Test Phone Edition", 3, DiroDoorwaysSpace::ramMatrix);
const DiroDoorwaysMatrix kMansion("Test Phone Edition", 3, DiroDoorwaysSpace::mansion);

// Holds one test's window, sound engine and navigator. The window stays hidden until the first
// `open`, so a test can still resize it, install a presentation or attach another scope before any
// page is laid out.
class DoorwaysPagesTest : public ::testing::Test {
 protected:
  DoorwaysPagesTest() {
    // Presses in a row on one stepper need not wait out a double click.
    Gtk::Settings::get_default()->property_gtk_double_click_time() = 1;
    // The scope goes on the root before any page is pushed, so pages find the recording engine
    // above them from the start. The double-click time set just above belongs to the process-wide
    // GTK settings and therefore outlasts this fixture.
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds_.engine));
    root_.pack_start(navigator_);
  }
  ~DoorwaysPagesTest() override {
    while (navigator_.canPop()) navigator_.pop();
    // canPop turns false while one route is left, so the first page has to go through removeRoute.
    // The history may also be empty, as after a test that popped its only hand-built page. The
    // routes go here, while the engine and the scopes still exist.
    if (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().front());
    testing::pump();
  }

  // The program as the first page, as the home opens it.
  void openProgram() {
    DiroNativeDoorways::Options options;
    options.onBack = [this] { ++backs_; };
    options.onHome = [this] { ++homes_; };
    // The University's content comes from outside the program, so a plain label is enough here.
    // The page key and the home button that the tests look for on that route are not part of this
    // label.
    options.universityBuilder = [](Gtk::Widget&) {
      auto stand_in = std::make_unique<Gtk::Label>("University stand-in");
      stand_in->set_name("university-stand-in");
      return stand_in;
    };
    options.deviceLabel = "Test Phone Edition";
    auto program = std::make_unique<DiroNativeDoorways>(std::move(options));
    // Borrowed before the page moves into its route. The pointer holds good only while that route
    // is in the navigator, and each openProgram replaces it.
    program_ = program.get();
    open(std::move(program), "doorways");
  }
  // A single page on top, as the program would push it.
  void open(std::unique_ptr<Gtk::Widget> page, std::string name = "page") {
    // Showing is put off to the first page and done once, however many pages follow. The
    // screenshot loop relies on this when it opens the program again in a window that is already
    // up.
    if (!shown_) {
      window_.show(root_);
      shown_ = true;
    }
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{std::move(name)}));
    settle();
  }
  // The first pump runs what the last action queued, the frame lays the result out and draws it,
  // and the second pump runs what the frame itself queued. Reading a label or a route earlier
  // could still give the state before the action.
  void settle() {
    testing::pump();
    testing::pumpFrame(navigator_);
    testing::pump();
  }
  void press(const std::string& key) {
    testing::press(window_.window(), key);
    settle();
  }
  void pressTimes(const std::string& key, int times) {
    for (int i = 0; i < times; ++i) press(key);
  }
  std::string route() const { return navigator_.currentRoute()->settings().name; }
  // The label texts under `key`, one a line.
  std::string textOf(const std::string& key) {
    // The shared helper ends its text with a line break; dropping it lets an expected text be
    // written with breaks between labels only.
    std::string text = testing::textOf(find(window_.window(), key));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  bool shows(const std::string& text) { return testing::showsText(window_.window(), text); }
  bool enabled(const std::string& key) { return find(window_.window(), key).is_sensitive(); }
  std::string label(const std::string& key) { return find<Gtk::Label>(window_.window(), key).get_text(); }
  // What a stepper shows and which of its two buttons take a press.
  std::string stepper(const std::string& key) {
    // Reads as the value followed by the signs that can be pressed: "1 of 38 +" stands at the
    // lower limit, "38 of 38 -" at the upper, "9 of 64 - +" between them, and "1 of 1" cannot move
    // at all.
    return label(key + "-value") + (enabled(key + "-minus") ? " -" : "") + (enabled(key + "-plus") ? " +" : "");
  }
  // The accessible name carries the selected door and its place along the hallway as words, which
  // lets a test check the selection without comparing pixels.
  std::string diagramName() {
    return find(window_.window(), "native-doorways-hallway-diagram").get_accessible()->get_name();
  }
  // Counts the primary press alone; a switch reports a different event, so tests can tell the two
  // apart. The engine drops presses that follow too closely, so this can be lower than the number
  // of buttons pressed.
  int presses() const { return sounds_.count(DiroOsSoundEvent::primaryPress); }

  // Members are destroyed from the bottom up, so the engine, declared first, outlives the scope it
  // was handed to and the widgets that sound through it.
  testing::OsSoundEngineHarness sounds_;
  testing::TestWindow window_;
  Gtk::Box root_;
  std::vector<ui::ScopeAttachment> scopes_;
  ui::Navigator navigator_;
  DiroNativeDoorways* program_ = nullptr;
  bool shown_ = false;
  int backs_ = 0;
  int homes_ = 0;
};

TEST_F(DoorwaysPagesTest, TheMenuNamesTheModelAndOpensEveryWayInWithoutAPressSoundWhenNarrow) {
  openProgram();
  // The Citadel has nine sectors of 64 x 64 hallways, then eight wings of 64 and a last one of 26:
  // 36864 + 512 + 26 = 37402 hallways. With 21 doors in each that is about 785.4K rooms.
  EXPECT_EQ(textOf("native-doorways-device-card"),
            "Test Phone Edition\n3 GB model \u2022 4 KB rooms\n785.4K Citadel rooms\n786 Mansion rooms");
  EXPECT_TRUE(shows("NATIVE VUDUVAVION"));
  struct Way {
    const char* key;
    const char* route;
    const char* pageKey;
  };
  const Way ways[] = {
      {"native-doorways-open-map", "/native-doorways/ramMatrix/map", "native-doorways-ramMatrix-map"},
      {"native-doorways-open-mansion", "/native-doorways/mansion/map", "native-doorways-mansion-map"},
      {"native-doorways-open-university", "/native-doorways/university", "native-doorways-university"},
      {"native-doorways-open-dirav", "/native-doorways/triple-dirav", "native-doorways-dirav"},
      {"native-doorways-open-god-speed", "/native-doorways/god-speed", "native-doorways-god-speed"},
  };
  // Each way in is checked by its route name and by a widget found on the page, since a route
  // could carry the right name over the wrong page. Returning to "doorways" each time also shows
  // that a way in pushes exactly one route.
  for (const Way& way : ways) {
    SCOPED_TRACE(way.key);
    press(way.key);
    EXPECT_EQ(route(), way.route);
    EXPECT_NE(maybeFind(window_.window(), way.pageKey), nullptr);
    // Back pops the pushed page; the program's own back stays for the menu.
    navigator_.maybePop();
    settle();
    EXPECT_EQ(route(), "doorways");
  }
  // Five ways in were pressed and none sounded. The tablet test further down expects one sound for
  // the same kind of button, so the menu's width makes the difference.
  EXPECT_EQ(presses(), 0);
  EXPECT_EQ(backs_, 0);
  press("native-doorways-open-university");
  EXPECT_TRUE(shows("University stand-in"));
  press("diro-phone-home");
  EXPECT_EQ(homes_, 1);
}

TEST_F(DoorwaysPagesTest, MapSteppersStayInsideTheSpace) {
  openProgram();
  press("native-doorways-open-mansion");
  EXPECT_EQ(stepper("native-doorways-sector-stepper"), "1 of 1");
  EXPECT_EQ(stepper("native-doorways-wing-stepper"), "1 of 1");
  // The Mansion's 786 rooms fill 37 hallways of 21 doors, which is 777, and leave 9 doors for
  // hallway 38.
  EXPECT_EQ(stepper("native-doorways-hallway-stepper"), "1 of 38 +");
  pressTimes("native-doorways-hallway-stepper-plus", 37);
  EXPECT_EQ(stepper("native-doorways-hallway-stepper"), "38 of 38 -");
  EXPECT_EQ(find<Gtk::Widget>(window_.window(), "native-doorways-hallway-stepper-plus").get_tooltip_text(),
            "Next Hallway");
  press("native-doorways-enter-hallway");
  EXPECT_EQ(route(), "/native-doorways/hallway/38");
  // substr counts bytes: the bullet takes three in UTF-8 and the other thirteen characters, line
  // break included, one each, which makes 16.
  EXPECT_EQ(textOf("native-doorways-door-status").substr(0, 16), "Door 1 \u2022 Left\n");
  navigator_.pop();
  navigator_.pop();
  settle();

  press("native-doorways-open-map");
  EXPECT_EQ(stepper("native-doorways-wing-stepper"), "1 of 64 +");
  // Wing and hallway are driven to their upper limits first, so that the move to sector 10 has
  // something to pull back.
  pressTimes("native-doorways-wing-stepper-plus", 63);
  pressTimes("native-doorways-hallway-stepper-plus", 63);
  EXPECT_EQ(stepper("native-doorways-wing-stepper"), "64 of 64 -");
  EXPECT_EQ(stepper("native-doorways-hallway-stepper"), "64 of 64 -");
  pressTimes("native-doorways-sector-stepper-plus", 9);
  EXPECT_EQ(stepper("native-doorways-sector-stepper"), "10 of 10 -");
  // Sector 10 ends at wing 9, so wing 64 becomes 9; that wing ends at hallway 26, so hallway 64
  // becomes 26. The wing must be limited before the hallway, because the hallway's limit depends
  // on the wing.
  EXPECT_EQ(stepper("native-doorways-wing-stepper"), "9 of 9 -");
  EXPECT_EQ(stepper("native-doorways-hallway-stepper"), "26 of 26 -");
  EXPECT_EQ(textOf("doorways-address-diagram"), "Sector\n10\nWing\n9\nHall\n26\nDoor\n1");
  pressTimes("native-doorways-sector-stepper-minus", 8);
  // Sector 2 keeps wing 9 and hallway 26, now inside its wider limits.
  EXPECT_EQ(stepper("native-doorways-wing-stepper"), "9 of 64 - +");
  pressTimes("native-doorways-wing-stepper-minus", 8);
  pressTimes("native-doorways-hallway-stepper-minus", 25);
  press("native-doorways-enter-hallway");
  // Hallways are numbered through the whole space in the route: one full sector of 64 x 64 = 4096
  // lies before sector 2, so its first hallway is 4097.
  EXPECT_EQ(route(), "/native-doorways/hallway/4097");
  // No exact figure is expected here, because rapid presses on a stepper are thinned by the
  // engine.
  EXPECT_GT(presses(), 0);
}

// Builds the page by hand so that it can be given coordinates beyond the space, which the map's
// steppers do not produce.
TEST_F(DoorwaysPagesTest, AHallwayStartsOnItsCoordinateInsideTheSpace) {
  struct Case {
    const char* what;
    const DiroDoorwaysMatrix* matrix;
    DiroDoorwaysCoordinate start;
    const char* title;
    const char* status;
  };
  // The title counts hallways through the space: wing 2, hallway 3 is 64 + 3 = 67, and its door 5
  // is room 66 x 21 + 5 = 1391. The other two starts are pulled back to the nearest existing
  // place: hallway 39 to 38, and door 21 to 9, the last door of the short hallway.
  const Case cases[] = {
      {"sector 1, wing 2, hallway 3, door 5", &kCitadel, {1, 2, 3, 5, 1391}, "Hallway 67", "Door 5 \u2022 Left"},
      {"a hallway beyond the Mansion", &kMansion, {1, 1, 39, 1, 1}, "Hallway 38", "Door 1 \u2022 Left"},
      {"a door beyond a short hallway", &kMansion, {1, 1, 38, 21, 1}, "Hallway 38", "Door 9 \u2022 Left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(std::make_unique<doorways::HallwayPage>(*c.matrix, c.start, doorways::PageActions{.onHome = [] {}},
                                                 [](Gtk::Widget&, const DiroDoorwaysDoor&) {}));
    EXPECT_EQ(label("doorways-title"), c.title);
    EXPECT_EQ(textOf("native-doorways-door-status").substr(0, strlen(c.status)), c.status);
    navigator_.pop();
    settle();
  }
}

TEST_F(DoorwaysPagesTest, DoorAndHallStepsFollowTheFacing) {
  openProgram();
  press("native-doorways-open-map");
  press("native-doorways-enter-hallway");
  EXPECT_EQ(textOf("native-doorways-door-status"),
            "Door 1 \u2022 Left\nSector 1 / Wing 1 / Hallway 1 / Door 1 / Room 1\nCalibrated point 1.57s / 13.20s");
  // The percentage is the door's calibrated point over the hallway's full length: 1.57 / 13.20
  // gives 11.9, and door 21 at 13.20 gives 100.0.
  EXPECT_EQ(diagramName(), "Flat hallway diagram. Door 1 selected at 11.9 percent.");
  EXPECT_FALSE(enabled("native-doorways-previous-door"));
  EXPECT_FALSE(enabled("native-doorways-previous-hallway"));
  EXPECT_TRUE(enabled("native-doorways-next-door"));

  press("native-doorways-turn-around");
  EXPECT_EQ(label("doorways-title-subtitle"), "Facing the origin. Calibrated points remain fixed.");
  EXPECT_TRUE(shows("Face Forward"));
  // Turning round swaps the meaning of the two door buttons, and their enabled states swap with
  // them: at door 1 "previous" now leads to door 2, while "next" has nowhere to go.
  EXPECT_TRUE(enabled("native-doorways-previous-door"));
  EXPECT_FALSE(enabled("native-doorways-next-door"));
  press("native-doorways-previous-door");  // backwards while facing the origin: the next door
  EXPECT_TRUE(shows("Open Door 2"));
  EXPECT_TRUE(enabled("native-doorways-next-door"));
  press("native-doorways-turn-around");
  // From door 2, nineteen steps reach door 21, the last one, so the forward button goes dead.
  pressTimes("native-doorways-next-door", 19);
  EXPECT_TRUE(shows("Door 21 \u2022 Right"));
  EXPECT_TRUE(shows("Calibrated point 13.20s / 13.20s"));
  EXPECT_EQ(diagramName(), "Flat hallway diagram. Door 21 selected at 100.0 percent.");
  EXPECT_FALSE(enabled("native-doorways-next-door"));

  press("native-doorways-next-hallway");
  EXPECT_EQ(label("doorways-title"), "Hallway 2");
  EXPECT_TRUE(shows("Door 1 \u2022 Left"));
  pressTimes("native-doorways-next-door", 3);
  // Changing hallway starts at door 1 in both directions. Leaving hallway 2 at door 4 shows that
  // the door is neither carried over nor restored to the 21 chosen earlier in hallway 1.
  press("native-doorways-previous-hallway");
  EXPECT_EQ(label("doorways-title"), "Hallway 1");
  EXPECT_TRUE(shows("Door 1 \u2022 Left"));
  EXPECT_FALSE(enabled("native-doorways-previous-hallway"));

  // The Mansion's last hallway begins at room 37 x 21 + 1 = 778. No hallway follows it, so only
  // the way back is open.
  open(std::make_unique<doorways::HallwayPage>(kMansion, DiroDoorwaysCoordinate{1, 1, 38, 1, 778},
                                               doorways::PageActions{.onHome = [] {}},
                                               [](Gtk::Widget&, const DiroDoorwaysDoor&) {}));
  EXPECT_FALSE(enabled("native-doorways-next-hallway"));
  EXPECT_TRUE(enabled("native-doorways-previous-hallway"));
}

TEST_F(DoorwaysPagesTest, TheDoorPageShowsWhereTheDoorStands) {
  struct Case {
    DiroDoorwaysDoor door;
    const char* detail;
  };
  const DiroDoorwaysCoordinate at{1, 1, 1, 6, 6};
  // The door's number and its coordinate differ on purpose in the second case: the title follows
  // the number, 21, while the address line and the subtitle follow the coordinate, door 6. The
  // fraction is shown with one decimal, so 0.4716 reads 47.2%.
  const Case cases[] = {
      {{6, DiroDoorSide::left, at, 0.4716}, "Sector 1 / Wing 1 / Hallway 1 / Door 6 / Room 6\nSide: Left\nVuduvavion: 47.2%"},
      {{21, DiroDoorSide::right, at, 1.0}, "Sector 1 / Wing 1 / Hallway 1 / Door 6 / Room 6\nSide: Right\nVuduvavion: 100.0%"},
  };
  for (const Case& c : cases) {
    int entered = 0;
    open(std::make_unique<doorways::DoorPage>(c.door, doorways::PageActions{.onHome = [] {}},
                                              [&entered](Gtk::Widget&) { ++entered; }));
    EXPECT_EQ(label("doorways-title-eyebrow"), "DOOR DETAIL");
    EXPECT_EQ(label("doorways-title"), "Door " + std::to_string(c.door.number));
    EXPECT_EQ(label("doorways-title-subtitle"), "S1-W1-H1-D6-R6");
    EXPECT_EQ(textOf("native-doorways-door-detail"), c.detail);
    sounds_.clock.advance(platform::Milliseconds(2000));  // the engine thins repeated presses
    const int before = presses();
    press("native-doorways-enter-room");
    // The page reports the press through its callback and leaves the move into a room to its
    // owner, so one call is the whole result to check.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(presses(), before + 1);
    navigator_.pop();
    settle();
  }
}

TEST_F(DoorwaysPagesTest, TheBoundaryCardNumbersTheGatesThatAreOn) {
  struct Case {
    bool single, twice;
    const char* chips;
  };
  // Numbers are given out after the gates are chosen, so a gate that is off leaves no gap: without
  // GPS, "Answers + Password" moves from 3 to 2. The first gate stays even with both switches off.
  const Case cases[] = {
      {true, true, "1  Vavezuve\n2  GPS\n3  Answers + Password"},
      {true, false, "1  Vavezuve\n2  Answers + Password"},
      {false, false, "1  Vavezuve"},
  };
  const DiroDoorwaysDoor door = kCitadel.doorsForHallway(1)[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chips);
    DiroDoorwaysDiravRecord record = diroDoorwaysPrepareRecord(kCitadel, "notes.pdf", c.single, c.twice);
    open(std::make_unique<doorways::RoomPage>(kCitadel, door, record, DiroNativeDoorwaysIntegration{}, nullptr,
                                              doorways::PageActions{.onHome = [] {}}));
    EXPECT_EQ(textOf("native-doorways-boundary-chips"), c.chips);
    EXPECT_FALSE(enabled("native-doorways-retrieve-file"));
    // Without a forget action the card cannot forget.
    EXPECT_FALSE(enabled("native-doorways-remove-file"));
    navigator_.pop();
    settle();
  }
}

TEST_F(DoorwaysPagesTest, TripleDiravPreparesOneRecordPerLabelAndGatesAndWalksToItsRoom) {
  openProgram();
  press("native-doorways-open-dirav");
  EXPECT_TRUE(shows("No records in this session"));
  testing::typeInto(find(window_.window(), "native-doorways-file-label"), "   ");
  press("native-doorways-prepare-file-path");
  // A label of spaces counts as empty: the status asks for a label and no record is made.
  EXPECT_EQ(textOf("native-doorways-dirav-status"), "Local preparation\nEnter a readable file label first.");
  EXPECT_TRUE(program_->preparedRecords().empty());
  EXPECT_TRUE(shows("No records in this session"));

  // Selecting everything first replaces the three spaces left in the field. The new text keeps a
  // space at each end to show that the record's label is trimmed.
  Gtk::Widget& field = find(window_.window(), "native-doorways-file-label");
  testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field, " abc ");
  press("native-doorways-prepare-file-path");
  press("native-doorways-prepare-file-path");
  // Two presses with the same label and gates give one record, not two.
  ASSERT_EQ(program_->preparedRecords().size(), 1u);
  const DiroDoorwaysDiravRecord first = program_->preparedRecords()[0];
  EXPECT_EQ(first.fileLabel, "abc");
  // The room number can be worked out from the rest of the key: (7 x 4096 + 32) full hallways x 21
  // doors + 18 = 602802.
  EXPECT_EQ(first.coordinate.roomKey(), "S8-W1-H33-D18-R602802");
  EXPECT_TRUE(first.localOnly);
  EXPECT_EQ(textOf("native-doorways-dirav-status"),
            "Local preparation\nLocal path prepared. No file was selected, uploaded, GPS-verified, or locked.");
  EXPECT_EQ(textOf("native-doorways-dirav-record-" + first.id),
            "abc\nS8-W1-H33-D18-R602802\nLocal route only \u2022 no file locked\nOpen Prepared Path");

  // Both counts are taken before the tap, so the checks show that the switch makes its own sound
  // and no button press.
  const int toggles = sounds_.count(DiroOsSoundEvent::toggleEnabled);
  const int beforeToggle = presses();
  testing::tap(find(window_.window(), "native-doorways-single-dirav"));
  settle();
  EXPECT_EQ(sounds_.count(DiroOsSoundEvent::toggleEnabled), toggles + 1);
  EXPECT_EQ(presses(), beforeToggle);
  press("native-doorways-prepare-file-path");
  ASSERT_EQ(program_->preparedRecords().size(), 2u);
  // The newest record stands first. The gate gives a second record, but the room stays the same,
  // since the coordinates are equal.
  const DiroDoorwaysDiravRecord gated = program_->preparedRecords()[0];
  EXPECT_TRUE(gated.singleDirav);
  EXPECT_EQ(gated.coordinate, first.coordinate);
  // This page lists its latest preparation in front of the records it was given.
  EXPECT_NE(maybeFind(window_.window(), "native-doorways-dirav-record-" + gated.id), nullptr);
  // The page was opened before any record existed, so it was given none and shows its latest
  // preparation alone. Closing and opening it again hands it both.
  EXPECT_EQ(maybeFind(window_.window(), "native-doorways-dirav-record-" + first.id), nullptr);
  navigator_.pop();
  settle();
  press("native-doorways-open-dirav");
  EXPECT_NE(maybeFind(window_.window(), "native-doorways-dirav-record-" + gated.id), nullptr);
  EXPECT_NE(maybeFind(window_.window(), "native-doorways-dirav-record-" + first.id), nullptr);
  // Preparing a record this page was given again lists it once, still at the front.
  testing::typeInto(find(window_.window(), "native-doorways-file-label"), "abc");
  testing::tap(find(window_.window(), "native-doorways-single-dirav"));
  press("native-doorways-prepare-file-path");
  // Listing by id keeps the record from appearing twice, once as the latest preparation and once
  // among those given; the program's own list stays at two as well.
  EXPECT_EQ(ui::findAllByKey(window_.window(), "native-doorways-dirav-record-" + gated.id).size(), 1u);
  EXPECT_EQ(program_->preparedRecords().size(), 2u);

  // The record's own door leads to its room; another door to a plain one.
  press("native-doorways-open-dirav-path-" + gated.id);
  EXPECT_EQ(route(), "/native-doorways/hallway/" + std::to_string(gated.coordinate.globalHallway()));
  EXPECT_TRUE(shows("Open Door 18"));
  // Door 19 belongs to no record, so its room is plain and has no boundary card. The two pops then
  // go back through the door page to the hallway, where door 19 is still selected.
  press("native-doorways-next-door");
  press("native-doorways-open-door");
  press("native-doorways-enter-room");
  EXPECT_TRUE(shows("Room is ready"));
  EXPECT_EQ(maybeFind(window_.window(), "native-doorways-room-boundary"), nullptr);
  navigator_.pop();
  navigator_.pop();
  settle();
  press("native-doorways-previous-door");
  press("native-doorways-open-door");
  EXPECT_EQ(route(), "/native-doorways/door/S8-W1-H33-D18-R602802");
  press("native-doorways-enter-room");
  EXPECT_EQ(route(), "/native-doorways/room/S8-W1-H33-D18-R602802");
  EXPECT_EQ(label("doorways-title-eyebrow"), "DIRAV ROOM");
  EXPECT_EQ(label("doorways-title"), "Room 602802");
  EXPECT_EQ(textOf("native-doorways-boundary-chips"), "1  Vavezuve\n2  Answers + Password");

  press("native-doorways-remove-file");
  // Forgetting also closes the room and lands on its door page. The ungated record survives
  // although it shares the same room, so removal goes by record and not by coordinate.
  EXPECT_EQ(route(), "/native-doorways/door/S8-W1-H33-D18-R602802");
  ASSERT_EQ(program_->preparedRecords().size(), 1u);
  EXPECT_EQ(program_->preparedRecords()[0].id, first.id);
  while (navigator_.history().size() > 1) navigator_.pop();
  settle();
  press("native-doorways-open-dirav");
  EXPECT_EQ(maybeFind(window_.window(), "native-doorways-dirav-record-" + gated.id), nullptr);
  EXPECT_NE(maybeFind(window_.window(), "native-doorways-dirav-record-" + first.id), nullptr);
}

TEST_F(DoorwaysPagesTest, GodSpeedEntersTheChosenDestination) {
  openProgram();
  press("native-doorways-open-god-speed");
  EXPECT_TRUE(shows("Enter Citadel"));
  const int before = presses();
  press("native-god-speed-mode-godspeed");
  // Choosing a mode makes no primary press, neither the first time nor when it is chosen again,
  // whereas choosing a destination does.
  press("native-god-speed-mode-godspeed");
  EXPECT_EQ(presses(), before);
  EXPECT_TRUE(shows("Godspeed"));
  press("native-god-speed-mansion");
  EXPECT_EQ(presses(), before + 1);
  EXPECT_TRUE(shows("Enter Mansion"));
  press("native-god-speed-enter");
  EXPECT_EQ(route(), "/native-doorways/mansion/map");
  navigator_.pop();
  settle();
  press("native-god-speed-university");
  EXPECT_TRUE(shows("Enter Zuvo University"));
  press("native-god-speed-enter");
  EXPECT_EQ(route(), "/native-doorways/university");
  EXPECT_TRUE(shows("University stand-in"));
  EXPECT_EQ(doorways::toString(doorways::GodSpeedPage::Target::university), "_GodSpeedTarget.university");
  EXPECT_EQ(doorways::toString(doorways::GodSpeedPage::Mode::hyperspeed), "_GodSpeedMode.hyperspeed");
}

TEST_F(DoorwaysPagesTest, AFontChangeLaysAnOpenHallwaysWordsOutAgainAndReachesNoClosedPage) {
  Glib::RefPtr<Gtk::Settings> settings = Gtk::Settings::get_default();
  const Glib::ustring font = settings->property_gtk_font_name();
  page_services::DiroTextSizeController size(1.0, "/nonexistent/text-size");
  scopes_.push_back(page_services::DiroTextSizeScope::attach(root_, size));
  openProgram();
  press("native-doorways-open-map");
  press("native-doorways-enter-hallway");
  auto diagram = [this] {
    return &find<doorways::HallwayDiagram>(window_.window(), "native-doorways-hallway-diagram");
  };
  // Kept to compare identity: the same pointer after a door step means the laid-out words were
  // reused and not built again. After the font change the layout is fetched afresh through the
  // diagram.
  const doorways::HallwayLabelLayout* before = diagram()->labels();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->fontsGeneration(), 0);
  press("native-doorways-next-door");
  EXPECT_EQ(diagram()->labels(), before);  // kept while nothing it depends on changed

  settings->property_gtk_font_name() = "DejaVu Serif 13";
  settle();
  EXPECT_EQ(diagram()->labels()->fontsGeneration(), 1);
  EXPECT_EQ(diagram()->labels()->left()->get_context()->get_font_description().get_family(), "DejaVu Serif");
  size.setValue(1.5);
  settle();
  EXPECT_EQ(diagram()->labels()->textScale(), 1.5);

  navigator_.pop();
  settle();
  // The pop finishes over later turns of the loop, so the test waits until the menu and the map
  // are the only routes left before it touches the font again.
  testing::pumpUntil([&] { return navigator_.history().size() == 2; }, "the hallway closes");
  // This puts the process-wide font back for later tests and also sends a font change after the
  // hallway has closed, which is the second half of what the test's name says.
  settings->property_gtk_font_name() = font;
  settle();
  EXPECT_EQ(maybeFind(window_.window(), "native-doorways-hallway-diagram", ui::Reach::all), nullptr);
}

TEST_F(DoorwaysPagesTest, OnATabletTheMenuStandsInACardAndItsButtonsSound) {
  window_.window().resize(1440, 900);
  testing::Presented presented(root_, testing::allPresentations().front());
  openProgram();
  // GTK applies a window size asynchronously, so the test waits for the navigator's real width and
  // then for the card that appears at that width. A press before that could still meet the narrow
  // menu, which is silent.
  testing::pumpUntil([&] { return navigator_.get_allocated_width() == 1440; }, "the window takes the tablet width");
  testing::pumpUntil([&] { return maybeFind(window_.window(), "dash-module-card") != nullptr; }, "the tablet card");
  settle();
  testing::saveScreenshot(window_.window(), "doorways-menu-1440x900");
  press("native-doorways-open-dirav");
  EXPECT_EQ(route(), "/native-doorways/triple-dirav");
  EXPECT_EQ(presses(), 1);
}

// Without a presentation the pages stand on the appearance's own dark colours, and the label
// field's words must read on them too.
TEST_F(DoorwaysPagesTest, ScreenshotOfTripleDiravInItsOwnColours) {
  openProgram();
  press("native-doorways-open-dirav");
  testing::typeInto(find(window_.window(), "native-doorways-file-label"), "field-notes.pdf");
  press("native-doorways-prepare-file-path");
  testing::saveScreenshot(window_.window(), "doorways-dirav-unpresented-360x720");
}

TEST_F(DoorwaysPagesTest, ScreenshotsOfTheMenuAndAHallway) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::Presented presented(root_, look);
    openProgram();
    testing::saveScreenshot(window_.window(), look.screenshotName("doorways-menu-360x720"));
    press("native-doorways-open-map");
    press("native-doorways-enter-hallway");
    pressTimes("native-doorways-next-door", 4);
    testing::saveScreenshot(window_.window(), look.screenshotName("doorways-hallway-360x720"));
    while (navigator_.canPop()) navigator_.pop();
    // The program itself is taken away too, so the next round pushes a new one built under its own
    // presentation. This comes before `presented` leaves scope at the end of the round, so no page
    // is left standing when the look goes.
    navigator_.removeRoute(navigator_.history().front());
    settle();
  }
}

}  // namespace
}  // namespace diro::desktop
