// Screenshots of a Vezov game in play (level 30, up to three spheres at a time, one just
// turned away) in each presentation: on a phone with motion and with reduced motion, with the
// information dialog, and in the tablet arcade.

#include <diro/games/pages/seven_game_page.h>
#include <diro/games/pages/vezov_section.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include <fstream>

namespace diro::games {
namespace {

// Holds one whole game with its own window, clock and saved progress, so each screenshot starts
// from the same state. The constructor returns only once the saved level is on offer; play() has
// to follow it before showInformation() or screenshot() can catch a game in progress.
class PresentedVezov {
 public:
  PresentedVezov(const testing::PresentationCase& look, int width, int height)
      : window_(width, height, clock_), presented_(root_, look) {
    std::filesystem::create_directories(store_.directory());
    // The progress is on disk before the page is made, so that the page finds level 30 and offers
    // to continue from it.
    std::ofstream(store_.file()) << R"({"version":1,"records":{"vezov_level":30,"vezov_best":4200}})";
    root_.pack_start(navigator_);
    window_.show(root_);
    auto page = std::make_unique<SevenGamePage>(
        GameKind::vezov, SevenGamePage::Dependencies{.clock = &clock_, .progress = &store_,
                                                     .sections = [this](GameKind, SevenGameHost& host) {
                                                       // The host takes ownership of the section; the raw
                                                       // pointer kept here is how play() and ready() reach
                                                       // the field.
                                                       auto made = std::make_unique<VezovSection>(host, frames_);
                                                       section_ = made.get();
                                                       return made;
                                                     }});
    // Taken before the move below, which leaves the unique_ptr empty.
    page_ = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"vezov"}));
    EXPECT_TRUE(testing::pumpUntil([this] { return testing::maybeFind(window_, "vezov-continue"); }, "the saved level"));
  }
  // Takes the pages down while the clock, store and frame source they were given still exist, then
  // lets the events this queued run.
  ~PresentedVezov() {
    while (navigator_.canPop()) navigator_.pop();
    testing::pump();
  }

  // Plays until three spheres are out and one has just been turned away.
  void play() {
    testing::press(window_, "vezov-continue");
    testing::pumpFrame(window_);
    testing::pumpFrame(window_);
    const VezovField& field = *section_->field();
    // Turns away what comes too near until two are out and one is well inside the arena.
    for (int i = 0; i < 900 && !(field.incoming() >= 2 && ready()); ++i) {
      const VezovSphere* threat = field.nearestActiveSphere();
      if (threat && (threat->position - kVezovCenter).length() < 85) testing::pressKey(window_, GDK_KEY_space);
      tick();
    }
    // The loop can also end by running out of steps, so the state it was meant to reach is checked
    // here.
    EXPECT_GE(field.incoming(), 2);
    EXPECT_FALSE(page_->over());
    // This press turns away the sphere that ready() found well inside. Six ticks (198 ms) and
    // twelve frames then carry the game a little past it, so the picture catches the moment just
    // after.
    testing::pressKey(window_, GDK_KEY_space);
    tick(6);
    for (int frame = 0; frame < 12; ++frame) frames_.advance();
    Gtk::Widget& arena = testing::find(window_, "vezov-arena");
    (void)testing::pointOnScreen(arena);
    testing::pumpFrame(window_);
  }

  void screenshot(const std::string& name) { testing::saveScreenshot(window_.window(), name); }

  // The information dialog over the game, opened with F1.
  void showInformation() {
    testing::pressKey(window_, GDK_KEY_F1);
    EXPECT_TRUE(testing::pumpUntil([this] { return testing::maybeFind(window_, "vezov-information"); }, "the dialog"));
    testing::pumpFrame(window_);
  }

 private:
  // False when no sphere is active. The limits are exclusive: a sphere at (200, 60) is not ready,
  // one at (200, 61) is.
  bool ready() {
    const VezovSphere* threat = section_->field()->nearestActiveSphere();
    return threat && threat->position.x > 60 && threat->position.x < 340 && threat->position.y > 60 &&
           threat->position.y < 340;
  }
  // Moves the clock one step at a time and handles events after each, so that work queued by one
  // step is done before the next.
  void tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      clock_.advance(platform::Milliseconds(33));
      testing::pump();
    }
  }

  // The order of these members matters: store_ is built from the path of home_, window_ from
  // clock_ and presented_ from root_.
  testing::TemporaryDirectory home_{"diro-vezov-shots"};
  GameProgressStore store_{home_.path() / "diro/games"};
  platform::ManualClock clock_;
  ui::ManualFrameSource frames_;
  testing::TestWindow window_;
  Gtk::Box root_;
  testing::Presented presented_;
  ui::Navigator navigator_;
  // Neither pointer owns anything: both are good only while the page is on the navigator.
  SevenGamePage* page_ = nullptr;
  VezovSection* section_ = nullptr;
};

// Changes the settings object of the default screen, which all windows there share, so the value
// stays until it is set again.
void setAnimationsEnabled(bool enabled) { Gtk::Settings::get_default()->property_gtk_enable_animations() = enabled; }

TEST(VezovScreenshotsTest, APhoneGameWithMotionAndWithReducedMotion) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    for (bool reduced : {false, true}) {
      // Set before the game is built, so that the page and its section start out under the chosen
      // setting.
      setAnimationsEnabled(!reduced);
      PresentedVezov game(look, 360, 720);
      game.play();
      game.screenshot(look.screenshotName(reduced ? "vezov-reduced-motion-360x720" : "vezov-360x720"));
    }
  }
  // The setting outlives the games above, so the tests that run later in this process get a known
  // value.
  setAnimationsEnabled(false);
}

TEST(VezovScreenshotsTest, TheInformationDialog) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    PresentedVezov game(look, 360, 720);
    game.play();
    game.showInformation();
    game.screenshot(look.screenshotName("vezov-information-360x720"));
  }
}

TEST(VezovScreenshotsTest, TheTabletArcade) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    PresentedVezov game(look, 1440, 900);
    game.play();
    game.screenshot(look.screenshotName("vezov-1440x900"));
  }
}

}  // namespace
}  // namespace diro::games
