/*
 * Checks which sounds buttons, value controls and page changes make, by running the wrapped
 * callbacks directly instead of clicking. The fixture puts a button on the home page of a
 * navigator in a test window; controls reach the engine through the scope attached to that
 * navigator, and route changes reach it through the observer. The harness keeps a growing list of
 * played events, and played() hands back just the part added since its last call, so a case must
 * collect or drop its sounds before the next one starts. Cooldowns and delays run on the harness
 * clock, which the cases advance by hand.
 */
#include <diro/platform/completer.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_navigator_observer.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/screen.h>
#include <diro/ui/modal_route.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::pump;
using E = DiroOsSoundEvent;
using Events = std::vector<E>;

// A window with a navigator under a sound scope; the observer emits through the engine.
class SoundControlsTest : public ::testing::Test {
 protected:
  // Pushing the home page leaves no event that a case would have to skip: the first case below
  // expects its primaryPress alone, although seen_ starts at 0.
  SoundControlsTest() {
    navigator_ = std::make_unique<ui::Navigator>(ui::Navigator::Observers{
        std::make_shared<DiroOsSoundDizododavObserver>([this](E event) { h_.engine->emit(event); })});
    scope_ = DiroOsSoundScope::attach(*navigator_, *h_.engine);
    window_.show(*navigator_);
    auto home = std::make_unique<Gtk::Box>();
    // Taken before the move below, after which the route owns the box and home_ only points at it.
    home_ = home.get();
    button_ = Gtk::make_managed<Gtk::Button>("Go");
    home_->add(*button_);
    ui::RouteResult first = navigator_->push(std::make_shared<ui::PageRoute>(std::move(home)));
    pump();
  }

  // What the engine has played since the last call; each case starts clear of cooldowns.
  Events played() {
    // Lets work waiting on the main loop finish, so that a sound it leads to is counted in this
    // call and not in the next one.
    pump();
    Events events = h_.playedEvents();
    // With seen_ at 2 and five events in the list, the last three are returned and seen_ becomes
    // 5.
    Events fresh(events.begin() + static_cast<std::ptrdiff_t>(seen_), events.end());
    seen_ = events.size();
    h_.clock.advance(10s);
    return fresh;
  }

  std::shared_ptr<ui::PageRoute> page(std::optional<DiroOsSoundRouteSettings> settings = {}) {
    return std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("page"),
                                           settings ? settings->toRouteSettings() : ui::RouteSettings{});
  }

  // Members are destroyed in reverse order: the scope attachment goes before the navigator, and
  // the harness goes last because the navigator's observer emits through its engine.
  diro::testing::OsSoundEngineHarness h_;
  diro::testing::TestWindow window_;
  std::unique_ptr<ui::Navigator> navigator_;
  ui::ScopeAttachment scope_;
  Gtk::Box* home_ = nullptr;
  Gtk::Button* button_ = nullptr;
  std::size_t seen_ = 0;
};

TEST_F(SoundControlsTest, PressSoundsOnlyWhenTheActionMadeNoAcceptedSoundOfItsOwn) {
  // An empty callback gives back an empty function, not one that would only make a sound.
  EXPECT_FALSE(DiroOsSoundControls::press(*button_, {})) << "no callback: the control stays disabled";
  EXPECT_FALSE(DiroOsSoundControls::pressAwaiting(*button_, {}));

  struct Case {
    const char* what;
    std::function<void()> action;
    Events expected;
  };
  const std::vector<Case> cases = {
      {"a quiet action", [] {}, {E::primaryPress}},
      {"an action that pushes a page",
       [this] { ui::RouteResult ignored = navigator_->push(page()); },
       {E::routeOpened}},
      {"a \"message_sent\" refused by its cooldown",
       [this] {
         h_.engine->emit(E::messageSent);
         h_.clock.advance(50ms);
         h_.engine->emit(E::messageSent);
       },
       {E::messageSent, E::primaryPress}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == std::string("a \"message_sent\" refused by its cooldown")) {
      // The first "message_sent" happens before the press; only the refused one is inside it.
      h_.engine->emit(E::messageSent);
      h_.clock.advance(50ms);
      // The refused emission runs inside the press and adds no accepted sound, so the press still
      // plays its own. With the messageSent from before the press, that makes messageSent, then
      // primaryPress.
      std::function<void()> pressed = DiroOsSoundControls::press(*button_, [this] { h_.engine->emit(E::messageSent); });
      pressed();
    } else {
      DiroOsSoundControls::press(*button_, c.action)();
    }
    EXPECT_EQ(played(), c.expected);
    while (navigator_->canPop()) navigator_->pop();
    // Drops the closing sound of a page that the action pushed, and moves the clock on for the
    // next case.
    played();
  }
}

TEST_F(SoundControlsTest, ControlBuiltBeforeItsWindowComparesWithTheEngineItFindsWhenUsed) {
  // GTK controls are wrapped while they are built, before they sit under the scope.
  auto* late = Gtk::make_managed<Gtk::Button>("Late");
  // Wrapped while the button has no parent, so the engine cannot be looked up yet; it has to be
  // found when the function runs, after the add below.
  std::function<void()> pushes = DiroOsSoundControls::press(*late, [this] { ui::RouteResult ignored = navigator_->push(page()); });
  std::function<void()> quiet = DiroOsSoundControls::press(*late, [] {});
  home_->add(*late);
  late->show();
  pushes();
  EXPECT_EQ(played(), Events{E::routeOpened});
  navigator_->pop();
  // Drops the sound of the pop, which would otherwise stand before the primaryPress expected
  // below.
  played();
  quiet();
  EXPECT_EQ(played(), Events{E::primaryPress});
}

TEST_F(SoundControlsTest, AwaitedPressSoundsAfterTheActionUnlessAnotherSoundWasAccepted) {
  for (bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "another sound meanwhile" : "a quiet two seconds");
    platform::Completer<void> done;
    // The action needs both the two seconds on the harness clock and the completer, so the case
    // decides when it ends.
    DiroOsSoundControls::pressAwaiting(*button_, [this, done]() -> platform::Task<void> {
      co_await platform::delay(h_.clock, 2000ms);
      co_await done;
    })();
    // The two steps of 1000 ms add up to the whole delay, and the other sound falls between them,
    // while the action still runs.
    h_.clock.advance(1000ms);
    if (interrupted) h_.engine->emit(E::toggleEnabled);
    h_.clock.advance(1000ms);
    pump();
    EXPECT_EQ(played(), interrupted ? Events{E::toggleEnabled} : Events{}) << "nothing before the action ends";
    done.complete();
    // The toggle sound was collected above, so an empty list here means that the finished press
    // kept silent because of it. In the quiet round the press sounds only now, not when it was
    // started.
    EXPECT_EQ(played(), interrupted ? Events{} : Events{E::primaryPress});
  }
}

TEST_F(SoundControlsTest, ControlThatLeftItsWindowMakesNoSound) {
  platform::Completer<void> done;
  auto* leaving = Gtk::make_managed<Gtk::Button>("Leaving");
  home_->add(*leaving);
  std::function<void()> pressed = DiroOsSoundControls::pressAwaiting(*leaving, [done]() -> platform::Task<void> {
    co_await done;
  });
  std::function<void(bool)> toggled = DiroOsSoundControls::toggle(*leaving, [](bool) {});
  // The press starts while its button is in the window and its action ends after the button is
  // gone. The toggle is wrapped before the removal but called after it. Neither may reach the
  // engine through the deleted widget.
  pressed();
  home_->remove(*leaving);
  delete leaving;
  done.complete();
  toggled(true);
  EXPECT_EQ(played(), Events{});

  Gtk::Button unparented;
  DiroOsSoundControls::press(unparented, [] {})();
  EXPECT_EQ(played(), Events{}) << "outside any window there is nothing to play through";
}

TEST_F(SoundControlsTest, ValueControlsRunTheirCallbackThenSound) {
  std::vector<std::string> calls;
  auto record = [&](std::string what) { calls.push_back(std::move(what)); };
  // Each wrapped function is called once with a value; the recorded names show that the control's
  // own callback still ran beside the sound.
  DiroOsSoundControls::toggle(*button_, [&](bool on) { record(on ? "on" : "off"); })(true);
  EXPECT_EQ(played(), Events{E::toggleEnabled});
  DiroOsSoundControls::toggle(*button_, [&](bool) { record("toggle"); })(false);
  EXPECT_EQ(played(), Events{E::toggleDisabled});
  auto checkbox = DiroOsSoundControls::checkbox(*button_, [&](std::optional<bool>) { record("checkbox"); });
  checkbox(true);
  EXPECT_EQ(played(), Events{E::toggleEnabled});
  checkbox(std::nullopt);
  EXPECT_EQ(played(), Events{E::toggleDisabled}) << "none counts as not true";
  DiroOsSoundControls::slider(*button_, [&](double) { record("slider"); })(0.5);
  EXPECT_EQ(played(), Events{E::sliderTick});
  DiroOsSoundControls::selection<std::string>(*button_, [&](std::optional<std::string>) { record("selection"); })(
      "b");
  EXPECT_EQ(played(), Events{E::selectionChanged});
  EXPECT_EQ(calls, (std::vector<std::string>{"on", "toggle", "checkbox", "checkbox", "slider", "selection"}));
  EXPECT_FALSE(DiroOsSoundControls::toggle(*button_, {}));
  EXPECT_FALSE(DiroOsSoundControls::slider(*button_, {}));
}

TEST_F(SoundControlsTest, RoutesSoundByTheirSettings) {
  struct Case {
    const char* what;
    std::optional<DiroOsSoundRouteSettings> settings;
    Events opened;
    Events closed;
  };
  const std::vector<Case> cases = {
      {"a plain page", std::nullopt, {E::routeOpened}, {E::routeClosed}},
      {"/temple", DiroOsSoundRouteSettings{"/temple", false, E::templeEntered}, {E::templeEntered}, {E::routeClosed}},
      {"a silent page", DiroOsSoundRouteSettings{"/settings/system-sounds", true, std::nullopt}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::RouteResult pushed = navigator_->push(page(c.settings));
    EXPECT_EQ(played(), c.opened);
    navigator_->pop();
    EXPECT_EQ(played(), c.closed);
  }

  // The push and the pop are collected together, so one empty list covers both opening and
  // closing.
  ui::RouteResult dialog = navigator_->push(
      std::make_shared<ui::ModalRoute>(std::make_unique<Gtk::Label>("dialog"), ui::ModalOptions{}));
  navigator_->pop();
  EXPECT_EQ(played(), Events{}) << "dialogs make no sound";

  auto old = page();
  ui::RouteResult first = navigator_->push(old);
  // Drops the opening sound of the old page, leaving just what the replace makes.
  played();
  navigator_->replace(old, page(DiroOsSoundRouteSettings{"/temple", false, E::templeEntered}));
  EXPECT_EQ(played(), (Events{E::routeClosed, E::templeEntered})) << "a replace closes, then opens";
}

}  // namespace
}  // namespace diro::sound
