// The radio screen over a radio with a scripted station, fake players and the manual clock.

#include <diro/sound/radio_screen.h>

#include <diro/page_services/appearance.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/tinted_icon.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using platform::Completer;
using platform::Task;

// A player that is ready at once and ends only when stopped.
class QuietPlayer final : public DiroRadioPlayback {
 public:
  Task<void> ready() override { co_return; }
  Task<int> ended() override {
    // Copies of a completer share one outcome, so stop() ends this wait through ended_. Once it is
    // waiting, the coroutine uses its local copy and no longer needs the player's member.
    Completer<int> ended = ended_;
    co_return co_await ended;
  }
  Task<void> setPaused(bool) override { co_return; }
  Task<void> stop() override {
    ended_.tryComplete(-15);
    co_return;
  }

 private:
  Completer<int> ended_;
};

class RadioScreenTest : public ::testing::Test {
 protected:
  // The callbacks read offline_ and starts_ when they run, not when the radio is built, so a test
  // can change the conditions midway. clock_ is declared before radio_ because the radio is given
  // its address.
  RadioScreenTest()
      : radio_({.loadStation = [this]() -> Task<DiroRadioStation> {
                  // This throws before a player is asked for, so an offline radio leaves starts_
                  // at 0.
                  if (offline_) throw StateError("offline");
                  co_return DiroRadioStation{"https://radio.example.test/a.mp3", "1", clock_.now() - 5s, 300000ms};
                },
                .startPlayer = [this](DiroRadioStation, platform::Milliseconds) -> Task<std::shared_ptr<DiroRadioPlayback>> {
                  ++starts_;
                  co_return std::make_shared<QuietPlayer>();
                },
                .clock = &clock_}) {}
  ~RadioScreenTest() override {
    // Disposal and the pump belong in the destructor's body, where the members that the callbacks
    // read still exist; work left on the main loop then meets a disposed radio.
    radio_.dispose();
    diro::testing::pump();
  }

  // Opens the screen in its own window (closing the previous one).
  DiroRadioScreen& open(bool refined, int width = 360, int height = 720) {
    // The old screen goes before its window, and the old presentation before the box it was built
    // on is replaced. radio_ is left alone, so the new screen meets whatever state the last one
    // left behind.
    screen_.reset();
    window_.reset();
    window_.emplace(width, height);
    presented_.reset();
    root_ = std::make_unique<Gtk::Box>();
    presented_.emplace(*root_, testing::allPresentations().front());
    // The refined look depends on an appearance scope on the root, attached before the screen is
    // built; an empty attachment gives the plain screen.
    appearance_ = refined ? page_services::DiroAppearanceScope::attach(*root_, appearanceController_) : ui::ScopeAttachment();
    screen_ = std::make_unique<DiroRadioScreen>(radio_);
    root_->pack_start(*screen_);
    window_->show(*root_);
    diro::testing::pump();
    return *screen_;
  }
  std::string status() { return find<Gtk::Label>(*screen_, "native-radio-status").get_text(); }
  Gtk::Button& toggle() { return find<Gtk::Button>(*screen_, "native-radio-toggle"); }
  std::string icon() { return find<ui::TintedIcon>(*screen_, "native-radio-icon").iconName(); }

  platform::ManualClock clock_;
  DiroRadioController radio_;
  bool offline_ = false;
  int starts_ = 0;
  page_services::DiroAppearanceController appearanceController_;
  std::optional<diro::testing::TestWindow> window_;
  std::unique_ptr<Gtk::Box> root_;
  std::optional<testing::Presented> presented_;
  ui::ScopeAttachment appearance_;
  std::unique_ptr<DiroRadioScreen> screen_;
};

TEST_F(RadioScreenTest, OnlyTheFirstOpeningStartsTheRadio) {
  open(true);
  ASSERT_TRUE(pumpUntil([&] { return status() == "Playing"; }, "the radio playing"));
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(toggle().get_label(), "Pause");
  EXPECT_EQ(icon(), "audio-volume-high-symbolic");

  open(true);
  EXPECT_EQ(status(), "Playing") << "reopening while playing changes nothing";
  EXPECT_EQ(starts_, 1);

  press(toggle());
  ASSERT_TRUE(pumpUntil([&] { return status() == "Paused"; }, "the radio paused"));
  EXPECT_EQ(toggle().get_label(), "Play");
  // The use of the automatic start is remembered by the radio, not by the screen, so a brand new
  // screen does not start it a second time.
  open(true);
  diro::testing::pump();
  EXPECT_EQ(status(), "Paused") << "opened after a pause, it stays paused";
  EXPECT_EQ(starts_, 1);
}

TEST_F(RadioScreenTest, DuringACallTheButtonIsDisabledAndTheRefinedScreenSaysWhy) {
  open(true);
  ASSERT_TRUE(pumpUntil([&] { return status() == "Playing"; }, "the radio playing"));
  // The call is reported to the radio and never to the screen; the pump gives the screen its
  // chance to follow the notification.
  platform::runUntilComplete(radio_.setCallBusy(true));
  diro::testing::pump();
  EXPECT_EQ(status(), "Paused for phone call");
  EXPECT_FALSE(toggle().get_sensitive());
  EXPECT_EQ(find<Gtk::Label>(*screen_, "native-radio-note").get_text(), "Playback is unavailable during your phone call.");
  EXPECT_EQ(icon(), "call-stop-symbolic");
  diro::testing::pumpFrame(window_->window());
  diro::testing::saveScreenshot(window_->window(), "radio-screen-call-360x720");

  // The call is still on in radio_, so the missing note and the other icon come from the missing
  // appearance scope, not from a changed status.
  open(false);
  EXPECT_EQ(maybeFind(*screen_, "native-radio-note"), nullptr) << "the plain screen shows no note";
  EXPECT_EQ(icon(), "audio-x-generic-symbolic");
  platform::runUntilComplete(radio_.setCallBusy(false));
  diro::testing::pump();
  EXPECT_EQ(status(), "Paused");
  EXPECT_TRUE(toggle().get_sensitive());
}

TEST_F(RadioScreenTest, WhileReconnectingTheButtonPausesAndStopsTheRetries) {
  // Set before the screen opens, because opening is what makes the first attempt to load the
  // station.
  offline_ = true;
  open(true);
  ASSERT_TRUE(pumpUntil([&] { return status() == "Reconnecting\u2026"; }, "reconnecting"));
  EXPECT_EQ(toggle().get_label(), "Pause") << "the radio still wants to play";
  EXPECT_EQ(find<Gtk::Label>(*screen_, "native-radio-note").get_text(),
            "The station is reconnecting automatically. You can pause while waiting.");
  EXPECT_EQ(icon(), "view-refresh-symbolic");
  diro::testing::pumpFrame(window_->window());
  diro::testing::saveScreenshot(window_->window(), "radio-screen-360x720");
  press(toggle());
  ASSERT_TRUE(pumpUntil([&] { return status() == "Paused"; }, "paused"));
  offline_ = false;
  // The station can be reached again by now, so a retry still waiting within these ten seconds
  // would succeed and raise starts_ above 0.
  clock_.advance(10000ms);
  diro::testing::pump();
  EXPECT_EQ(status(), "Paused") << "no retry after the pause";
  EXPECT_EQ(starts_, 0);
}

TEST_F(RadioScreenTest, TheTabletFormInEachPresentation) {
  // One radio serves all the passes: the first screen starts it, and later ones find it already
  // playing, so their wait for the status ends quickly.
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    screen_.reset();
    window_.reset();
    presented_.reset();
    window_.emplace(1440, 900);
    root_ = std::make_unique<Gtk::Box>();
    testing::Presented presented(*root_, look);
    appearance_ = page_services::DiroAppearanceScope::attach(*root_, appearanceController_);
    screen_ = std::make_unique<DiroRadioScreen>(radio_);
    root_->pack_start(*screen_);
    window_->show(*root_);
    ASSERT_TRUE(pumpUntil([&] { return status() == "Playing"; }, "the radio playing"));
    diro::testing::pumpFrame(window_->window());
    diro::testing::saveScreenshot(window_->window(), look.screenshotName("radio-screen-1440x900"));
    screen_.reset();
    window_.reset();
    root_.reset();
  }
}

}  // namespace
}  // namespace diro::sound
