// The Caterpillar garden on the seven-game page as a player meets it: the phone board stepping
// at the rules' pace, meals and the best record, the crash and the butterfly's departure (at
// once with animations off), swipes at the speed that steers, the pad's presses and drags, the
// keys with their repeats and a paused game, and the tablet arcade's garden sized to its space.

#include "seven_game_fixture.h"

#include <diro/games/caterpillar_geometry.h>
#include <diro/games/pages/caterpillar_painters.h>
#include <diro/games/pages/caterpillar_section.h>
#include <diro/testing/window_input.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/keyboard_handlers.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/settings.h>

namespace diro::games {
namespace {

using Dir = CaterpillarDirection;
using test::PageFixtureOptions;
using test::SevenGamePageFixture;

// Screen tests run with animations off; these turn them on for as long as they live.
struct AnimationsOn {
  // The setting belongs to the whole process, so it outlasts the window of a test. The destructor
  // writes false rather than the value found before, which suits tests that run with animations
  // off. Declare one before openGame(), so that the page is built and played with animations on.
  AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  ~AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

// A seven-game page playing the Caterpillar garden with manual frames.
class CaterpillarGame : public SevenGamePageFixture {
 public:
  explicit CaterpillarGame(PageFixtureOptions options = {}) : SevenGamePageFixture(options) {}

  // The section is built with frames_, so pictures that follow frames move only when a test calls
  // frames_.advance(). section_ stays null until this has run, and nearly every helper below reads
  // through it.
  SevenGamePage& openGame() {
    SevenGamePage& page = openSection(GameKind::caterpillar, section_, [this](SevenGameHost& host) {
      return std::make_unique<CaterpillarSection>(host, frames_);
    });
    return page;
  }
  // Starts a game and lets its first frame come (the garden is sized, the first step armed).
  void start() {
    // The order matters: the press begins the game, and only the frame after it gives the
    // playfield a size from which the garden can be made. Reading the columns or the head before
    // that frame would not show the garden that is played.
    press("seven-game-start");
    testing::pumpFrame(window_);
    testing::pump();
  }
  // Gives rules that a test may change, to place food or turn directly; plain reads go through
  // section_->rules().
  CaterpillarRules& rules() { return section_->rulesForTesting(); }
  // The heading the coming step will take, not that of the last step. A second turn made before
  // that step waits in bufferedTurn() and does not show here.
  Dir next() { return section_->rules().nextHeading(); }
  // One step at the rules' pace.
  void step() { advance(section_->rules().stepInterval(section_->fullscreen())); }
  // Steps until the page reports the end, so the caterpillar must be on a course that ends at a
  // wall or at itself. The bound of 300 steps keeps a game that never ends from hanging the test.
  // ASSERT_TRUE leaves only this helper, so the calling test goes on after a failure.
  void crash() {
    for (int i = 0; i < 300 && !page().over(); ++i) step();
    ASSERT_TRUE(page().over());
  }
  SevenGamePage& page() { return *dynamic_cast<SevenGamePage*>(&testing::find(window_, "seven-game-page")); }
  testing::WindowPoint centreOf(const std::string& key) { return testing::pointOnScreen(testing::find(window_, key)); }
  GtkWidget* windowHandle() { return GTK_WIDGET(window_.window().gobj()); }

  // Meals eaten along the way: `right` cells to the right, then `up` cells up.
  void feed(int right, int up) {
    // Food is put straight ahead of the head before each step, so each step is a meal: feed(6, 6)
    // makes 12. It counts on a caterpillar heading right with enough free cells ahead. The turn
    // comes just before the first upward meal is placed, so that step already goes up, where y
    // gets smaller.
    for (int i = 0; i < right + up; ++i) {
      if (i == right) rules().turn(Dir::up);
      const CaterpillarCell& head = section_->rules().body().front();
      rules().setFoodForTesting(i < right ? CaterpillarCell{head.x + 1, head.y} : CaterpillarCell{head.x, head.y - 1});
      step();
    }
  }

  // Frames given by hand. They are separate from the clock that advance() moves, so a departure or
  // a butterfly loop can run on without the caterpillar taking a step.
  ui::ManualFrameSource frames_;
  CaterpillarSection* section_ = nullptr;
  // The last finger used. Tests raise it before a new touch so that one gesture is not taken for
  // the continuation of another.
  std::uintptr_t finger_ = 0;
  // Event time in milliseconds, raised with each gesture or touch so that events are never out of
  // order. It does not move the game's clock.
  std::uint32_t time_ = 1000;
};

// CaterpillarGame is kept apart from the test class so that the screenshot test can make several
// games within one test body.
class CaterpillarPageTest : public ::testing::Test, public CaterpillarGame {
 protected:
  explicit CaterpillarPageTest(PageFixtureOptions options = {}) : CaterpillarGame(options) {}
};

TEST_F(CaterpillarPageTest, APhoneGameStepsAtThePaceEatsAndFliesFreeAfterACrash) {
  AnimationsOn animations;
  SevenGamePage& page = openGame();
  start();
  EXPECT_TRUE(section_->sized());
  EXPECT_FALSE(section_->fullscreen());
  EXPECT_EQ(section_->rules().columns(), 18);
  EXPECT_EQ(text("seven-game-summary"), "Stage 1/10 \u00b7 Meals 0 \u00b7 Best 0");
  EXPECT_TRUE(shown("caterpillar-dpad"));
  // 500 points wide, narrower on a narrow page, at 3 : 4.
  const int gardenWidth = testing::find(window_, "caterpillar-playfield").get_allocated_width();
  // With whole-number division the height expected below is 296 * 4 / 3 = 394.
  EXPECT_EQ(gardenWidth, 296);
  EXPECT_EQ(testing::find(window_, "caterpillar-playfield").get_allocated_height(), gardenWidth * 4 / 3);

  // The playfield is a live region: each step is announced as the reader hears it.
  std::vector<std::string> heard;
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK needs. It can
  // therefore capture nothing, and the list travels as the signal's user data instead.
  g_signal_connect(gtk_widget_get_accessible(testing::find(window_, "caterpillar-playfield").gobj()), "announcement",
                   G_CALLBACK(+[](AtkObject*, gchar* words, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(words);
                   }),
                   &heard);
  // The head starts in the middle of 18 by 24 cells, at (9, 12). Stopping one millisecond short
  // and then adding it pins the interval at exactly 210 ms.
  advance(209);
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{9, 12})) << "not yet at 210 ms";
  EXPECT_TRUE(heard.empty()) << "nothing changed, nothing announced";
  advance(1);
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{10, 12}));
  ASSERT_EQ(heard.size(), 1u);
  // Cells count from 0 but are spoken from 1, so cell (10, 12) is heard as row 13, column 11.
  EXPECT_NE(heard.back().find("head at row 13, column 11"), std::string::npos) << heard.back();

  // The cell directly ahead of the head at (10, 12), so the next step is certain to be a meal.
  rules().setFoodForTesting(CaterpillarCell{11, 12});
  step();
  EXPECT_EQ(section_->meals(), 1);
  EXPECT_EQ(text("seven-game-summary"), "Stage 1/10 \u00b7 Meals 1 \u00b7 Best 1");
  ASSERT_TRUE(section_->rules().food()) << "the next food is placed after a meal";
  // The file is polled rather than read once, so the test does not depend on the save being
  // finished when the step returns.
  waitFor([&] { return progressFile().find("\"caterpillar_best\":1") != std::string::npos; }, "the best meal count");

  // Food in the far corner is off row 12, so nothing is eaten on the way to the wall and the meal
  // count stays at 1. It also gives the description below a known food cell.
  rules().setFoodForTesting(CaterpillarCell{0, 0});
  crash();
  EXPECT_EQ(text("seven-game-message"), "Your butterfly is flying free");
  // From (11, 12) six steps reach the last column, 17, and the seventh would leave the garden. The
  // head stays on the last cell it really entered.
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{17, 12}));
  const std::string label = dynamic_cast<CaterpillarPlayfield&>(testing::find(window_, "caterpillar-playfield")).description();
  EXPECT_EQ(label, "Caterpillar stage 1 of 10, 1 boxes thick, food at row 1, column 1, garden 18 columns by 24 rows, "
                   "moving right, head at row 13, column 18")
      << "the last position is still described";

  // The departure runs 3.2 s on the frames, then the caterpillar is gone.
  EXPECT_EQ(section_->phoneGarden().departure(), 0.0);
  // The first frame only sets the starting time, so 17 frames of 100 ms measure 1.6 s, and 1.6 /
  // 3.2 = 0.5.
  for (int i = 0; i < 17; ++i) frames_.advance(std::chrono::milliseconds(100));
  EXPECT_NEAR(*section_->phoneGarden().departure(), 0.5, 0.01) << "1.6 s after the first frame";
  // This brings the total to 3.6 s, past the 3.2 s the departure takes, so it also shows that the
  // progress stops at 1.
  for (int i = 0; i < 20; ++i) frames_.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(section_->phoneGarden().departure(), 1.0);

  // Long enough for nine steps at 210 ms, had the step timer still been armed.
  advance(2000);
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{17, 12})) << "no step after the end";
  EXPECT_TRUE(page.over());
}

TEST_F(CaterpillarPageTest, WithAnimationsOffTheCaterpillarIsGoneAtOnceAfterACrash) {
  // Screen tests run with animations off.
  openGame();
  start();
  rules().setFoodForTesting(CaterpillarCell{0, 0});
  crash();
  testing::pumpFrame(window_);
  EXPECT_EQ(section_->phoneGarden().departure(), 1.0);
  // Where the gold head was, only the garden is drawn.
  Gtk::Widget& garden = testing::find(window_, "caterpillar-garden");
  // The garden is 18 cells wide. The head ended in cell (17, 12), whose centre is 17.5 and 12.5
  // cells from the top left corner.
  const double cell = garden.get_allocated_width() / 18.0;
  const ui::Argb drawn = testing::drawnPixel(garden, static_cast<int>(17.5 * cell), static_cast<int>(12.5 * cell));
  // The masks drop the alpha byte, so only red, green and blue are compared.
  EXPECT_NE(drawn & 0xFFFFFF, CaterpillarArt::kHead & 0xFFFFFF);
  EXPECT_EQ(drawn & 0xFFFFFF, 0x10254Bu) << std::hex << drawn;
}

TEST_F(CaterpillarPageTest, ASwipeSteersFrom120PointsPerSecondByItsLargerComponent) {
  openGame();
  struct Case {
    const char* name;
    double dx, dy;  // over 500 ms, in even steps of 100 ms
    Dir expected;
  };
  // Each swipe lasts half a second, so 59.5 points make 119 points per second and 60 make 120. In
  // the two ties a horizontal choice would leave the heading at right, since right is the present
  // heading and left its reverse; down and up therefore prove that the vertical component wins a
  // tie.
  const Case cases[] = {
      {"119 points per second down", 0, 59.5, Dir::right},
      {"120 points per second down", 0, 60, Dir::down},
      {"equal components down and right", 60, 60, Dir::down},
      {"equal components up and left", -60, -60, Dir::up},
      {"mostly up", 20, -70, Dir::up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case puts the heading back to right, so both up and down are open and a
    // turn from the case before cannot pass for this one's.
    start();
    Gtk::Widget& playfield = testing::find(window_, "caterpillar-playfield");
    const testing::WindowPoint middle = testing::pointOnScreen(playfield);
    testing::swipe(playfield, ++finger_, middle, {middle.x + c.dx, middle.y + c.dy}, time_ += 1000, 500, 4);
    EXPECT_EQ(next(), c.expected);
  }
}

TEST_F(CaterpillarPageTest, ThePadSteersOutsideItsDeadZoneAndOnlyInsideItsSquare) {
  openGame();
  start();
  Gtk::Widget& pad = testing::find(window_, "caterpillar-dpad");
  (void)testing::pointOnScreen(pad);
  // The origin is read only after the pad has been asked for its point on screen, because bringing
  // it into view can move it within the window.
  int originX = 0, originY = 0;
  pad.translate_coordinates(window_.window(), 0, 0, originX, originY);
  // Turns a point counted from the pad's top left corner into window coordinates. The pad's centre
  // is at (56, 56), midway between the left and right buttons pressed below.
  auto at = [&](double x, double y) { return testing::WindowPoint{originX + x, originY + y}; };
  auto touch = [&](testing::TouchPhase phase, testing::WindowPoint point) {
    testing::touch(pad, phase, finger_, point, time_ += 20);
    testing::pump();
  };

  ++finger_;
  // This point is 5 right of and 8 below the centre, about 9.4 points away. Outside the dead zone
  // it would have steered down, so a heading still at right shows it was ignored.
  touch(testing::TouchPhase::begin, at(61, 64));
  touch(testing::TouchPhase::end, at(61, 64));
  EXPECT_EQ(next(), Dir::right) << "within 14 points of the centre";

  ++finger_;
  touch(testing::TouchPhase::begin, at(56, 20));
  EXPECT_EQ(next(), Dir::up) << "a touch on the up button steers at once";
  // The same finger goes on from here without lifting. Had the point counted, its direction from
  // the centre would have been right.
  touch(testing::TouchPhase::update, at(150, 56));
  EXPECT_EQ(next(), Dir::up) << "right of the pad is outside its square";
  touch(testing::TouchPhase::update, at(56, 100));
  EXPECT_EQ(next(), Dir::down) << "back inside the square";
  touch(testing::TouchPhase::end, at(56, 100));

  testing::tap(pad);
  EXPECT_EQ(next(), Dir::down) << "the centre of the pad changes nothing";
  testing::clickAt(window_, at(22, 56));
  EXPECT_EQ(next(), Dir::down) << "left is the reverse of the last step";
  // The step carries out the turn down. From a downward heading, right is an ordinary turn again.
  step();
  testing::clickAt(window_, at(90, 56));
  EXPECT_EQ(next(), Dir::right) << "a click on the right button";

  press("seven-game-pause");
  ++finger_;
  touch(testing::TouchPhase::begin, at(56, 20));
  touch(testing::TouchPhase::end, at(56, 20));
  EXPECT_EQ(next(), Dir::right) << "a paused game is not steered";
}

TEST_F(CaterpillarPageTest, KeysSteerOncePerPressAndAPausedGameTakesThemWithoutChange) {
  openGame();
  start();
  std::vector<guint> reachedWindow;
  // This handler returns false and so takes nothing; it records the key presses that the game's
  // own handling let through. The subscription must be kept for as long as it should listen, and
  // the list is declared first so that it outlives the handler that writes to it.
  platform::Subscription after = ui::KeyboardHandlers::of(window_.window()).add([&](const GdkEventKey& event) {
    if (event.type == GDK_KEY_PRESS) reachedWindow.push_back(event.keyval);
    return false;
  });

  // Up, then left while up is still held: a turn up and then left. The keyboard's repeat of
  // the held up key after the first step must not queue another turn.
  testing::input::keyDown(windowHandle(), GDK_KEY_Up);
  testing::input::keyDown(windowHandle(), GDK_KEY_a);
  testing::input::keyUp(windowHandle(), GDK_KEY_a);
  testing::pump();
  EXPECT_EQ(next(), Dir::up);
  EXPECT_EQ(section_->rules().bufferedTurn(), Dir::left);
  step();
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{9, 11}));
  // A second key down with no key up between is how a held key repeats. Taken as a new press, it
  // would queue a turn up after the left one, and the head would go from (8, 11) to (8, 10)
  // instead of (7, 11).
  testing::input::keyDown(windowHandle(), GDK_KEY_Up);
  testing::pump();
  step();
  step();
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{7, 11})) << "the repeat changed nothing";
  testing::input::keyUp(windowHandle(), GDK_KEY_Up);
  testing::pump();

  // With the keyboard taken from the game, a press on the garden gives it back.
  window_.window().unset_focus();
  // The key s steers down, which is open from a left heading, so an unchanged heading means that
  // the key did not reach the game.
  testing::pressKey(window_, GDK_KEY_s);
  EXPECT_EQ(next(), Dir::left);
  testing::tap(testing::find(window_, "caterpillar-playfield"));
  testing::pressKey(window_, GDK_KEY_s);
  EXPECT_EQ(next(), Dir::down);
  press("seven-game-pause");
  testing::find(window_, "seven-game-controls").grab_focus();
  // Keys pressed earlier, such as the s without focus, may be in the list; clearing it leaves only
  // those pressed during the pause.
  reachedWindow.clear();
  for (guint key : {GDK_KEY_d, GDK_KEY_Left, GDK_KEY_q}) testing::pressKey(window_, key);
  EXPECT_EQ(next(), Dir::down);
  EXPECT_EQ(reachedWindow, std::vector<guint>{GDK_KEY_q}) << "the steering keys are taken while paused";
}

class CaterpillarArcadeTest : public CaterpillarPageTest {
 protected:
  // A window this wide gets the arcade layout, which the tests rely on and check.
  CaterpillarArcadeTest() : CaterpillarPageTest({.width = 1280, .height = 800}) {}
};

TEST_F(CaterpillarArcadeTest, TheArcadeGardenIsSizedToItsSpaceAndItsButterfliesWanderWhileItRuns) {
  AnimationsOn animations;
  SevenGamePage& page = openGame();
  start();
  ASSERT_EQ(page.layout(), SevenGameLayout::arcade);
  Gtk::Widget& playfield = testing::find(window_, "caterpillar-playfield");
  // The expected grid is worked out from the space the playfield really got, so the test holds
  // whatever the surrounding page takes up.
  const CaterpillarGridDimensions grid =
      CaterpillarGridDimensions::forViewport(playfield.get_allocated_width(), playfield.get_allocated_height());
  EXPECT_TRUE(section_->fullscreen());
  EXPECT_EQ(section_->rules().columns(), grid.columns);
  EXPECT_EQ(section_->rules().rows(), grid.rows);
  EXPECT_EQ(section_->rules().body().front(), (CaterpillarCell{grid.columns / 2, grid.rows / 2}));
  EXPECT_TRUE(shown("caterpillar-field-dpad"));

  EXPECT_TRUE(section_->fullGarden().looping());
  // The butterflies only decorate: a reader passes them by.
  AtkObject* butterflies = gtk_widget_get_accessible(GTK_WIDGET(section_->fullGarden().butterflies().get_parent()->gobj()));
  EXPECT_EQ(atk_object_get_n_accessible_children(butterflies), 0);
  // This call hands over a reference of its own, which is why the set is released once it has been
  // read.
  AtkStateSet* states = atk_object_ref_state_set(butterflies);
  EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_SHOWING));
  g_object_unref(states);
  // The first of the ten frames sets the start, leaving 9 s of the 18 s loop. The step clock has
  // not moved meanwhile, so the head is still in the middle for the 109 ms check.
  for (int i = 0; i < 10; ++i) frames_.advance(std::chrono::seconds(1));
  EXPECT_NEAR(section_->fullGarden().loop(), 0.5, 0.01) << "9 s of the 18 s loop after its first frame";
  advance(109);
  EXPECT_EQ(section_->rules().body().front().x, grid.columns / 2);
  advance(1);
  EXPECT_EQ(section_->rules().body().front().x, grid.columns / 2 + 1) << "the large garden's pace, 110 ms";

  testing::press(window_, "seven-game-arcade-action");
  EXPECT_TRUE(page.paused());
  EXPECT_FALSE(section_->fullGarden().looping());

  testing::press(window_, "seven-game-arcade-restart");
  testing::pumpFrame(window_);
  EXPECT_TRUE(section_->fullscreen()) << "a restart keeps the large garden";
  EXPECT_EQ(section_->rules().columns(), grid.columns);
  rules().setFoodForTesting(CaterpillarCell{0, 0});
  crash();
  // Both parts of the picture begin their departure from 0 at the crash. This needs animations on;
  // with them off the departure would already be at 1.
  EXPECT_EQ(section_->fullGarden().garden().departure(), 0.0);
  EXPECT_EQ(section_->fullGarden().butterflies().departure(), 0.0);
  EXPECT_FALSE(section_->fullGarden().looping());
}

TEST_F(CaterpillarArcadeTest, AGameBegunInTheArcadeKeepsItsGardenOnAPhoneWidth) {
  SevenGamePage& page = openGame();
  start();
  const int columns = section_->rules().columns(), rows = section_->rules().rows();
  window_.window().resize(700, 800);
  // The display server takes the new size in its own time; the page lays itself out after.
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return window_.window().get_allocated_width() == 700 && window_.window().get_allocated_height() == 800; },
      "the window's new size"));
  testing::pumpFrame(window_);
  testing::pump();
  ASSERT_EQ(page.layout(), SevenGameLayout::standard);
  EXPECT_TRUE(section_->fullscreen());
  EXPECT_EQ(section_->rules().columns(), columns) << "the garden is not made again";
  EXPECT_FALSE(shown("caterpillar-garden")) << "the phone garden's 3 : 4 picture";
  Gtk::Widget& playfield = testing::find(window_, "caterpillar-playfield");
  EXPECT_NEAR(static_cast<double>(playfield.get_allocated_width()) / playfield.get_allocated_height(),
              static_cast<double>(columns) / rows, 0.01);
  EXPECT_TRUE(testing::maybeFind(playfield, "caterpillar-garden-paint"));
  // Read after the resize, so the single step below is measured from wherever the head is by then.
  const int x = section_->rules().body().front().x;
  advance(110);
  EXPECT_EQ(section_->rules().body().front().x, x + 1) << "still at the large garden's pace";
}

TEST(CaterpillarScreenshots, AGameAtStageTwoInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    {
      // The inner braces close this game and its window before the wide one opens, so names are
      // not looked up among two pages.
      CaterpillarGame game({.look = &look});
      game.openGame();
      game.start();
      game.feed(6, 6);
      // Twelve meals pass the ten at which stage 2 begins. The path from (9, 12) to (15, 12) and
      // up to (15, 6) stays inside the phone garden.
      EXPECT_EQ(game.section_->rules().growthStage(), 2);
      // The garden and the pad in view.
      (void)testing::pointOnScreen(testing::find(game.window_, "caterpillar-dpad"));
      testing::pumpFrame(game.window_);
      testing::saveScreenshot(game.window_.window(), look.screenshotName("caterpillar-360x720"));
    }
    {
      CaterpillarGame game({.width = 1440, .height = 900, .look = &look});
      game.openGame();
      game.start();
      game.feed(6, 6);
      testing::pumpFrame(game.window_);
      testing::saveScreenshot(game.window_.window(), look.screenshotName("caterpillar-arcade-1440x900"));
    }
  }
}

}  // namespace
}  // namespace diro::games
