/*
 * Plays the Zezozor game through its widgets in a test window and checks game state, shown words,
 * stored preferences, haptics and sounds. Time stands still until a test moves it: frames drive
 * the engine, a separate manual clock drives the long-press delay, and pumping the main loop lets
 * input and reward claims take effect. The earlier tests pass in a claim function and set uid_ to
 * choose the user, while the reward suite takes its user from an account controller and sends
 * claims to a fake database. Progress keys are bare while signed out and end in the encoded user
 * id otherwise.
 */
#include "zezozor_game_fixture.h"

#include <diro/accounts/diro_username.h>
#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/window_input.h>
#include <diro/testing/window_state.h>

#include <gtkmm/scale.h>

#include <atk/atk.h>

#include <cmath>

namespace diro::games::test {
namespace {

using D = ZezozorRewardDisposition;
using diro::testing::FakeFirestore;

// Builds a claim that gives the same answer to whoever asks. The count goes up when the coroutine
// body runs, so it counts claims made, and calls is dereferenced at no other time.
ZezozorClaimReward answering(D disposition, int* calls = nullptr) {
  return [disposition, calls](std::optional<std::string>, std::string, std::string, int) -> platform::Task<D> {
    if (calls) ++*calls;
    co_return disposition;
  };
}

// The dial test adds offsets to this point to circle the pointer, so it has to be the middle of
// the widget and in the coordinates that movePointer takes.
testing::WindowPoint centreOf(Gtk::Widget& widget) { return testing::pointOnScreen(widget); }

class ZezozorGameTest : public ZezozorScreenTest {};

// Covers both halves of a signed-out win: the first game leaves the reward under bare keys, and a
// second game, opened with a user id, moves it to that user's keys and has it paid.
TEST_F(ZezozorGameTest, ASignedOutWinStaysPendingBehindRetryAndMovesToTheUserWhoSignsIn) {
  ZezozorGame& game = open();
  EXPECT_EQ(game.level(), 1);
  EXPECT_EQ(game.state()->automaticSeconds, 0) << "a first open";
  // Level 1 is won here without input, so running frames is enough to reach a reward.
  playToTheEnd(game);
  ASSERT_EQ(game.state()->outcome, ZezozorOutcome::won);
  // The claim is asynchronous and ends on the main loop after the level does. Reading the store or
  // the result text before this wait could catch the banking state instead of the answer.
  ASSERT_TRUE(testing::pumpUntil([&] { return !game.rewardInFlight(); }, "the claim ended"));
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level"), 1);
  EXPECT_EQ(store_.getInt("zezozor_highest_level"), 2);
  EXPECT_EQ(store_.getDouble("zezozor_automatic_seconds"), 10);
  EXPECT_EQ(text("zezozor-result-status"), "SIGN IN TO CLAIM 10,000 RINGS • TAP RETRY");
  auto& action = testing::find<Gtk::Button>(window_, "zezozor-result-action");
  // The button holds a container that holds the label, so the text is two children down. The
  // assertion stops the test before a null pill is dereferenced if that nesting changes.
  auto* pill = dynamic_cast<Gtk::Bin*>(action.get_child());
  ASSERT_TRUE(pill);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(pill->get_child())->get_text(), "\u2192  RETRY REWARD");
  EXPECT_FALSE(game.ticking());
  testing::pumpFrame(window_.window());
  EXPECT_TRUE(testing::expectReadableText(window_.window(), "the result card"));
  // The first game leaves the navigator here, so its reference must not be used again. The store
  // belongs to the fixture and carries the pending level into the next game.
  close();

  // Signed in now; the reopened game adopts the reward and blocks play until it is banked.
  uid_ = "u1";
  int calls = 0;
  // Opening alone does the move: the keys checked next are already in place before any button is
  // pressed, and the claim is first called by the press on the pending card.
  ZezozorGame& again = open(answering(D::awarded, &calls));
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level:u1"), 1);
  EXPECT_EQ(store_.getStringList("zezozor_completed_levels:u1"), std::vector<std::string>{"1"});
  EXPECT_EQ(store_.getInt("zezozor_highest_level:u1"), 2);
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level")) << "the bare key goes";
  EXPECT_EQ(text("zezozor-pending-status"), "10,000 RINGS PENDING • TAP RETRY");
  EXPECT_FALSE(again.ticking()) << "play is blocked";
  // The frame that follows would add play time if the engine were running, so an unchanged value
  // shows that the pending card stops the engine as well as the ticking flag.
  const double elapsed = again.state()->elapsed;
  frame();
  EXPECT_EQ(again.state()->elapsed, elapsed);

  testing::press(window_, "zezozor-pending-action");
  ASSERT_TRUE(testing::pumpUntil([&] { return !again.pendingRewardLevel(); }, "the reward was banked"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(store_.getStringList("zezozor_rewarded_levels:u1"), std::vector<std::string>{"1"});
  EXPECT_FALSE(shown("zezozor-overlay-pending"));
  // Two frames are needed because the first one after a stop takes the time without stepping the
  // engine; the second one adds play time.
  frame();
  frame();
  EXPECT_GT(again.state()->elapsed, elapsed) << "play goes on";
}

// The player signs in while the result card is still open, so the move to the user's keys has to
// happen on retry and not only when a game opens.
TEST_F(ZezozorGameTest, ASignInSinceTheWinIsCarriedOverByRetry) {
  // Answers from the id handed to it, so the result shows which user the game passed: awarded at
  // the second attempt means the retry read the user again.
  const ZezozorClaimReward paysWhoIsSignedIn = [](std::optional<std::string> uid, std::string, std::string,
                                                  int) -> platform::Task<D> {
    co_return uid ? D::awarded : D::signedOut;
  };
  ZezozorGame& game = open(paysWhoIsSignedIn);
  playToTheEnd(game);
  ASSERT_TRUE(testing::pumpUntil([&] { return game.rewardStatus() == std::optional<std::string>(
                                                  "SIGN IN TO CLAIM 10,000 RINGS • TAP RETRY"); },
                                 "the claim answered signed out"));
  // The game gets its user through a callback that reads uid_, so this assignment is the whole
  // sign-in and the open game sees it the next time it asks.
  uid_ = "u1";
  testing::press(window_, "zezozor-result-action");
  ASSERT_TRUE(testing::pumpUntil([&] { return game.rewardStatus() == std::optional<std::string>("+10,000 RINGS SAVED"); },
                                 "the reward was banked for u1"));
  EXPECT_EQ(store_.getStringList("zezozor_rewarded_levels:u1"), std::vector<std::string>{"1"});
  EXPECT_EQ(store_.getInt("zezozor_highest_level:u1"), 2);
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level"));
  // Both the bare key and the user's key must be gone. One left behind would bring the pending
  // card back at the next opening, for a reward already paid.
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level:u1"));
  EXPECT_EQ(game.highestLevel(), 2);
  EXPECT_EQ(text("zezozor-result-status"), "+10,000 RINGS SAVED");
}

TEST_F(ZezozorGameTest, ARewardBankedAfterTheScreenClosedIsStillWrittenDown) {
  uid_ = "u1";
  // The test holds the answer back. The claim captures a copy of the completer, and completing
  // this one releases the coroutine waiting on that copy, so the two share their state.
  platform::Completer<D> answer;
  ZezozorGame& game = open([answer](std::optional<std::string>, std::string, std::string, int) -> platform::Task<D> {
    co_return co_await answer;
  });
  playToTheEnd(game);
  // The claim cannot have ended yet, since nothing has completed the answer. This pins the state
  // between the win and the reply, in which the button is disabled.
  ASSERT_TRUE(game.rewardInFlight());
  EXPECT_EQ(text("zezozor-result-status"), "BANKING 10,000 RINGS…");
  EXPECT_FALSE(testing::find<Gtk::Widget>(window_, "zezozor-result-action").get_sensitive()) << "BANKING…";
  close();
  // The page is already closed, so the checks go to the store and not to the game reference.
  // Writing the result down must therefore not depend on the screen still being there.
  answer.complete(D::awarded);
  platform::drainMainLoop();
  EXPECT_EQ(store_.getStringList("zezozor_rewarded_levels:u1"), std::vector<std::string>{"1"});
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level:u1"));
}

// The slash in a/b becomes %2F, so the keys end in a%2Fb. The value set before opening is found
// again under that form, which checks reading as well as writing.
TEST_F(ZezozorGameTest, ProgressKeysCarryThePercentEncodedUserId) {
  uid_ = "a/b";
  store_.setInt("zezozor_highest_level:a%2Fb", 250);
  ZezozorGame& game = open(answering(D::awarded));
  // 250 is read as 100, the last level. It does not choose the starting level: the win below is
  // recorded as level 1 and the next level is 2.
  EXPECT_EQ(game.highestLevel(), 100) << "read values are clamped";
  playToTheEnd(game);
  ASSERT_TRUE(testing::pumpUntil([&] { return game.rewardStatus() == std::optional<std::string>("+10,000 RINGS SAVED"); },
                                 "the reward was saved"));
  EXPECT_EQ(store_.getStringList("zezozor_completed_levels:a%2Fb"), std::vector<std::string>{"1"});
  EXPECT_EQ(store_.getStringList("zezozor_rewarded_levels:a%2Fb"), std::vector<std::string>{"1"});
  // With a user signed in, progress goes to the user's key alone. A bare key here would be adopted
  // by the next user to sign in.
  EXPECT_FALSE(store_.contains("zezozor_highest_level"));
  EXPECT_EQ(text("zezozor-result-status"), "+10,000 RINGS SAVED");

  // NEXT LEVEL starts level 2 with the ten automatic seconds the win earned.
  testing::press(window_, "zezozor-result-action");
  ASSERT_TRUE(testing::pumpUntil([&] { return game.level() == 2; }, "level 2 started"));
  EXPECT_EQ(game.state()->automaticSeconds, 10);
  EXPECT_TRUE(game.ticking());
}

// A 300 ms gap gives six ticks, while 40 ms gives four in the pause test. Late time is therefore
// dropped and not caught up, and a stalled display cannot make the game leap ahead.
TEST_F(ZezozorGameTest, AFrameThatComesLateStepsTheEngineByAFiftiethOfASecondAtMost) {
  ZezozorGame& game = open();
  frame();
  const double before = game.state()->elapsed;
  frame(300ms);
  EXPECT_NEAR(game.state()->elapsed - before, 6 * ZezozorEngine::kTick, 1e-9);
}

TEST_F(ZezozorGameTest, LeavingTheForegroundShowsPausedAndTheReturnContinues) {
  ZezozorGame& game = open();
  frame();
  // A window state without the focused flag counts as leaving the foreground; reporting the flag
  // again further down is the return.
  testing::reportWindowState(window_.window(), 0);
  testing::pump();
  ASSERT_TRUE(game.pausedByLifecycle());
  EXPECT_TRUE(shown("zezozor-overlay-pause"));
  EXPECT_EQ(text("zezozor-pause-status"), "THE FIRE IS FROZEN");
  // Readers find the card and nothing of the game below it, until the game is back.
  auto readersSeeTheGame = [&] {
    // Walks from the controls up through their parents, because hiding any ancestor from readers
    // hides the controls too. One level that is not showing is enough to answer false.
    for (Gtk::Widget* at = &testing::find(window_, "zezozor-controls-row"); at; at = at->get_parent()) {
      AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(at->gobj()));
      // This call returns a reference that the caller owns, hence the unref before either return.
      // The accessible itself is borrowed from the widget and must not be released.
      AtkStateSet* states = atk_object_ref_state_set(accessible);
      const bool showing = atk_state_set_contains_state(states, ATK_STATE_SHOWING);
      g_object_unref(states);
      if (!showing) return false;
    }
    return true;
  };
  EXPECT_FALSE(readersSeeTheGame());
  const double frozen = game.state()->elapsed;
  frame();
  frame();
  EXPECT_EQ(game.state()->elapsed, frozen);
  // The store started empty, so this also shows that opening the game and playing a few frames
  // write nothing.
  EXPECT_EQ(store_.keys(), std::vector<std::string>{}) << "nothing is written on a pause";

  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  EXPECT_FALSE(game.pausedByLifecycle());
  EXPECT_FALSE(shown("zezozor-overlay-pause"));
  EXPECT_TRUE(readersSeeTheGame());
  // The first frame back sets the new starting time and adds nothing, so the four ticks expected
  // below come from the 40 ms frame alone.
  frame();
  frame(40ms);
  EXPECT_NEAR(game.state()->elapsed - frozen, 4 * ZezozorEngine::kTick, 1e-9)
      << "the first frame back only takes the time";
}

TEST_F(ZezozorGameTest, ATapFiresOneShotAndAHeldSpaceSprays) {
  ZezozorGame& game = open();
  frame();
  testing::press(window_, "zezozor-spit");
  ASSERT_EQ(game.state()->droplets.size(), 1u) << "a tap before any water was used fires one shot";
  // One shot costs 17 × 0.13 = 2.21 of the 100 units of water, which leaves 97.79.
  EXPECT_NEAR(game.state()->water, 100 - 17 * 0.13, 1e-9);
  ASSERT_EQ(haptics_->played.size(), 1u);
  EXPECT_EQ(haptics_->played.back(), ZezozorHaptic::mediumImpact);

  // The space key: held spray at once without automatic seconds.
  auto& controls = testing::find<Gtk::Widget>(window_, "zezozor-controls-row");
  // Key events are sent to the window and reach the game through the focused widget. Without focus
  // here the space key would do nothing, and the checks below would fail for the wrong reason.
  ASSERT_TRUE(controls.has_focus()) << "the controls take the keyboard";
  testing::input::keyDown(GTK_WIDGET(window_.window().gobj()), GDK_KEY_space);
  testing::pump();
  EXPECT_TRUE(game.state()->firing);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(text("zezozor-status"), "FIRING • AIM FOR THE FLAMES");
  const double water = game.state()->water;
  // The tap left 97.79, so the ten frames of spray must have used more than 0.79. That shows
  // holding the key drains water beyond the first shot.
  EXPECT_LT(water, 97);
  testing::input::keyUp(GTK_WIDGET(window_.window().gobj()), GDK_KEY_space);
  testing::pump();
  EXPECT_FALSE(game.state()->firing);
  frame();
  // A frame passes after the release and the amount is exactly the same: the spray has stopped and
  // water does not come back by itself.
  EXPECT_EQ(game.state()->water, water);

  // Without automatic seconds a long pointer press is only a held spray.
  auto& spit = testing::find<Gtk::Widget>(window_, "zezozor-spit");
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());
  testing::input::movePointer(window, centreOf(spit));
  testing::input::buttonDown(window);
  testing::pump();
  EXPECT_TRUE(game.state()->firing);
  const std::size_t pulses = haptics_->played.size();
  // The clock moves the long-press delay and leaves the engine alone, which steps on frames. Two
  // seconds are well past the half second that starts automatic spray when there are seconds to
  // spend.
  clock_.advance(platform::Milliseconds(2000));
  testing::pump();
  frame();
  EXPECT_TRUE(game.state()->firing) << "the long press changed nothing";
  EXPECT_EQ(haptics_->played.size(), pulses);
  testing::input::buttonUp(window);
  testing::pump();
  EXPECT_FALSE(game.state()->firing);
}

// With automatic seconds in hand a press is ambiguous, so nothing fires until it is released as a
// tap or lasts 500 ms. The clock goes to 499 ms and then one more to pin that limit.
TEST_F(ZezozorGameTest, WithAutomaticSecondsAHeldSpaceStartsAutomaticSprayAfterHalfASecond) {
  store_.setDouble("zezozor_automatic_seconds", 42);
  ZezozorGame& game = open();
  EXPECT_EQ(game.state()->automaticSeconds, 10) << "read values are clamped";
  EXPECT_EQ(text("zezozor-status"), "TAP SPIT • HOLD FOR AUTO");
  testing::pumpFrame(window_.window());
  EXPECT_TRUE(testing::expectReadableText(window_.window(), "automatic seconds ready"));
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());

  testing::input::keyDown(window, GDK_KEY_space);
  testing::pump();
  frame();
  EXPECT_FALSE(game.state()->firing) << "nothing sprays while the press may still be a tap";
  clock_.advance(platform::Milliseconds(499));
  testing::pump();
  EXPECT_FALSE(game.state()->automatic);
  clock_.advance(platform::Milliseconds(1));
  testing::pump();
  EXPECT_TRUE(game.state()->automatic);
  EXPECT_EQ(haptics_->played.back(), ZezozorHaptic::heavyImpact);
  for (int i = 0; i < 6; ++i) frame();
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. Six
  // frames of about 16.7 ms use roughly 0.1 of the 10 seconds, which leaves a reading of 9 point
  // something.
  EXPECT_EQ(text("zezozor-status").rfind("AUTOMATIC • 9.", 0), 0u) << text("zezozor-status");
  testing::pumpFrame(window_.window());
  EXPECT_TRUE(testing::expectReadableText(window_.window(), "automatic spray"));
  testing::input::keyUp(window, GDK_KEY_space);
  testing::pump();
  EXPECT_FALSE(game.state()->automatic) << "release ends it";
  EXPECT_TRUE(game.state()->droplets.size() > 0);

  // A quick press fires exactly one shot.
  const std::size_t before = game.state()->droplets.size();
  testing::input::keyDown(window, GDK_KEY_space);
  testing::input::keyUp(window, GDK_KEY_space);
  testing::pump();
  EXPECT_EQ(game.state()->droplets.size(), before + 1);
}

TEST_F(ZezozorGameTest, HoldingTheWellRefillsDropsTheDropletsAndLocksTheAim) {
  ZezozorGame& game = open();
  frame();
  // Puts a droplet in the air first; without it, finding none after the refill starts would prove
  // nothing.
  testing::press(window_, "zezozor-spit");
  ASSERT_EQ(game.state()->droplets.size(), 1u);
  auto& well = testing::find<Gtk::Widget>(window_, "zezozor-well");
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());
  testing::input::movePointer(window, centreOf(well));
  testing::input::buttonDown(window);
  testing::pump();
  EXPECT_TRUE(game.state()->refilling);
  EXPECT_TRUE(game.state()->droplets.empty());
  EXPECT_EQ(haptics_->played.back(), ZezozorHaptic::selectionClick);
  // The state changes as soon as the press is handled, but the words and the disabled button are
  // checked after a frame has passed.
  frame();
  EXPECT_EQ(text("zezozor-status"), "REFILLING • AIM LOCKED");
  EXPECT_FALSE(testing::find<Gtk::Widget>(window_, "zezozor-spit").get_sensitive());
  testing::input::buttonUp(window);
  testing::pump();
  EXPECT_FALSE(game.state()->refilling);
}

TEST_F(ZezozorGameTest, TheMouseOverTheArenaAndTheDialTurnTheAim) {
  ZezozorGame& game = open();
  frame();
  auto& arena = testing::find<Gtk::Widget>(window_, "zezozor-arena");
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());
  // The pointer at the arena's centre: the mouth turns towards the fire.
  testing::input::movePointer(window, centreOf(arena));
  testing::pump();
  // The mouth needs frames to come round to its target. The comparison uses the current orbit
  // angle plus half a turn, the direction back to the centre, since the orbit may move on
  // meanwhile.
  for (int i = 0; i < 20; ++i) frame();
  const auto state = game.state();
  EXPECT_NEAR(signedAngleDelta(state->aimAngle, state->orbitAngle + M_PI), 0, 0.05);

  // Leaving the area forgets the target; the dial turns the aim by the angle circled.
  auto& dial = testing::find<Gtk::Widget>(window_, "zezozor-trackpad");
  const testing::WindowPoint centre = centreOf(dial);
  const double radius = 40;
  // Starts at angle 0 on a circle of 40 pixels, before the button goes down. The aim is read after
  // this move, so the arena's target no longer counts and only the drag changes it.
  testing::input::movePointer(window, {centre.x + radius, centre.y});
  testing::pump();
  const double aim = game.state()->aimAngle;
  testing::input::buttonDown(window);
  for (int step = 1; step <= 8; ++step) {
    const double angle = step * 0.1;
    // Eight steps of 0.1 radian sweep 0.8 in total. Small steps make the direction of turning
    // unambiguous, as a drag around the dial would.
    testing::input::movePointer(window, {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  testing::input::buttonUp(window);
  testing::pump();
  const double turned = signedAngleDelta(aim, game.state()->aimAngle);
  EXPECT_GT(turned, 0.3);
  // The aim may not turn further than the 0.8 radian the pointer circled; the small addition
  // allows for rounding. The lower bound checks the direction and accepts less than the full
  // sweep.
  EXPECT_LT(turned, 0.8 + 1e-9);
}

TEST_F(ZezozorGameTest, TheStoryStopsTheClockAndClosesWithAFreshFrameTime) {
  ZezozorGame& game = open();
  frame();
  testing::press(window_, "zezozor-info");
  testing::pump();
  EXPECT_TRUE(shown("zezozor-overlay-story"));
  EXPECT_FALSE(game.ticking());
  testing::pumpFrame(window_.window());
  EXPECT_TRUE(testing::expectReadableText(window_.window(), "the story card"));
  const double elapsed = game.state()->elapsed;
  testing::press(window_, "zezozor-story-action");
  testing::pump();
  EXPECT_FALSE(shown("zezozor-overlay-story"));
  // A two-second gap would show as several ticks if it were measured from before the story opened.
  // The value must stay equal, and the next frame then moves it.
  frame(2s);
  EXPECT_EQ(game.state()->elapsed, elapsed) << "no time jump reaches the engine";
  frame();
  EXPECT_GT(game.state()->elapsed, elapsed);
}

TEST_F(ZezozorGameTest, BackStoresTheAutomaticSecondsAndReturnsToTheGames) {
  store_.setDouble("zezozor_automatic_seconds", 6.5);
  open();
  testing::press(window_, "zezozor-back");
  // Only the catalogue page remains once the navigator can no longer pop. The game is gone by
  // then, so the check reads the store; nothing sprayed, so 6.5 must come back unchanged.
  ASSERT_TRUE(testing::pumpUntil([&] { return !navigator_.canPop(); }, "the game closed"));
  EXPECT_EQ(store_.getDouble("zezozor_automatic_seconds"), 6.5);
}

TEST_F(ZezozorGameTest, AssistiveToolsTapSpitToggleTheWellAndStepTheAim) {
  ZezozorGame& game = open();
  frame();
  AtkObject* spit = gtk_widget_get_accessible(GTK_WIDGET(testing::find<Gtk::Widget>(window_, "zezozor-spit").gobj()));
  EXPECT_STREQ(atk_object_get_name(spit), "Spit water, 100 percent available");
  EXPECT_STREQ(atk_object_get_description(spit), "Space or tap to spit");
  // Action 0 is the plain click. The effect is waited for, since it need not have happened when
  // the call returns.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(spit), 0));
  ASSERT_TRUE(testing::pumpUntil([&] { return game.state()->droplets.size() == 1; }, "one shot"));

  AtkObject* well = gtk_widget_get_accessible(GTK_WIDGET(testing::find<Gtk::Widget>(window_, "zezozor-well").gobj()));
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(well), 0));
  ASSERT_TRUE(testing::pumpUntil([&] { return game.state()->refilling; }, "refilling"));
  EXPECT_STREQ(atk_object_get_name(well), "Refill, active");
  // The same action starts and stops the refill, because an assistive tool can trigger an action
  // but cannot hold one down.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(well), 0));
  ASSERT_TRUE(testing::pumpUntil([&] { return !game.state()->refilling; }, "refilling stopped"));

  auto& slider = testing::find<Gtk::Scale>(window_, "zezozor-trackpad-semantics");
  AtkObject* aim = gtk_widget_get_accessible(GTK_WIDGET(slider.gobj()));
  EXPECT_STREQ(atk_object_get_name(aim), "Aim direction");
  EXPECT_STREQ(atk_object_get_description(aim), "180 degrees");
  GValue value = G_VALUE_INIT;
  // A GValue must be zeroed and given its type before a value is set. The aim starts at 180
  // degrees, so going to 190 and back tests a step in both directions.
  g_value_init(&value, G_TYPE_DOUBLE);
  g_value_set_double(&value, 190);
  ASSERT_TRUE(atk_value_set_current_value(ATK_VALUE(aim), &value));
  testing::pump();
  EXPECT_EQ(zezozorAimDegrees(*game.state()), 190);
  g_value_set_double(&value, 180);
  ASSERT_TRUE(atk_value_set_current_value(ATK_VALUE(aim), &value));
  testing::pump();
  EXPECT_EQ(zezozorAimDegrees(*game.state()), 180);
  g_value_unset(&value);
}

TEST_F(ZezozorGameTest, WithAutomaticSecondsAssistiveToolsGetALongPressAndALongPointerPressSprays) {
  store_.setDouble("zezozor_automatic_seconds", 5);
  ZezozorGame& game = open();
  frame();
  auto& spitButton = testing::find<Gtk::Widget>(window_, "zezozor-spit");
  AtkObject* spit = gtk_widget_get_accessible(GTK_WIDGET(spitButton.gobj()));
  // The second action exists while there are automatic seconds to spend. The count is asserted
  // first because the lines below address it by index 1.
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(spit)), 2);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(spit), 1), "long press");
  EXPECT_STREQ(atk_object_get_description(spit), "Space or tap to spit; hold for automatic spray");
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(spit), 1));
  ASSERT_TRUE(testing::pumpUntil([&] { return game.state()->automatic; }, "automatic spray on"));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(game.state()->automatic) << "it runs until toggled off";
  // Doing the long press again switches the spray off. A tool sends no release, so this action is
  // a toggle, unlike the pointer and key, where letting go ends it.
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(spit), 1));
  ASSERT_TRUE(testing::pumpUntil([&] { return !game.state()->automatic; }, "automatic spray off"));

  // A pointer held on SPIT for the platform's long-press delay sprays automatically until it lets go.
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());
  testing::input::movePointer(window, centreOf(spitButton));
  testing::input::buttonDown(window);
  testing::pump();
  EXPECT_FALSE(game.state()->firing);
  // The pointer's delay comes from the desktop's own setting, so the test reads it instead of
  // assuming the 500 ms of the space key.
  int delay = 0;
  g_object_get(gtk_settings_get_default(), "gtk-long-press-time", &delay, nullptr);
  clock_.advance(platform::Milliseconds(delay));
  testing::pump();
  EXPECT_TRUE(game.state()->automatic);
  frame();
  testing::input::buttonUp(window);
  testing::pump();
  EXPECT_FALSE(game.state()->automatic);
  EXPECT_LT(game.state()->automaticSeconds, 5);

  // The well says it is selected while it refills.
  AtkObject* well = gtk_widget_get_accessible(GTK_WIDGET(testing::find<Gtk::Widget>(window_, "zezozor-well").gobj()));
  ASSERT_TRUE(atk_action_do_action(ATK_ACTION(well), 0));
  ASSERT_TRUE(testing::pumpUntil([&] { return game.state()->refilling; }, "refilling"));
  AtkStateSet* states = atk_object_ref_state_set(well);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
  g_object_unref(states);
  // The well offers the click alone, even though there are automatic seconds left; the long press
  // belongs to the spit button.
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(well)), 1);
}

TEST_F(ZezozorGameTest, ALostLevelSoundsAWarningAndTryAgainKeepsTheSecondsThatWereLeft) {
  testing::OsSoundEngineHarness sounds;
  sounds.clock.advanceOnEveryReading();
  // Attached above the navigator before the game opens, so the game can find the engine from its
  // place in the tree. Declared after the harness, it is destroyed first, while the engine still
  // exists.
  ui::ScopeAttachment scope = sound::DiroOsSoundScope::attach(root_, *sounds.engine);
  uid_ = "u1";
  ZezozorGame& game = open(answering(D::awarded));
  testing::press(window_, "zezozor-spit");
  ASSERT_TRUE(testing::pumpUntil([&] { return sounds.count(sound::DiroOsSoundEvent::primaryPress) == 1; },
                                 "the shot's sound"));
  // Levels 1 to 7 are won without input, level 8 is lost.
  for (int level = 1; level < 8; ++level) {
    playToTheEnd(game);
    ASSERT_EQ(game.state()->outcome, ZezozorOutcome::won) << level;
    // The result button is disabled while a reward is being banked, so the press that follows has
    // to wait for the claim to end.
    ASSERT_TRUE(testing::pumpUntil([&] { return !game.rewardInFlight(); }, "the reward"));
    testing::press(window_, "zezozor-result-action");
    ASSERT_TRUE(testing::pumpUntil([&] { return game.level() == level + 1; }, "the next level"));
  }
  EXPECT_EQ(sounds.count(sound::DiroOsSoundEvent::sessionCompleted), 7);
  // Seven wins in a row leave 10 seconds and not 70: the reward for a win does not pile up beyond
  // the limit applied when reading.
  EXPECT_EQ(game.state()->automaticSeconds, 10);
  playToTheEnd(game);
  ASSERT_EQ(game.state()->outcome, ZezozorOutcome::lost);
  EXPECT_EQ(haptics_->played.back(), ZezozorHaptic::heavyImpact);
  ASSERT_TRUE(testing::pumpUntil([&] { return sounds.count(sound::DiroOsSoundEvent::warning) == 1; }, "the warning"));
  EXPECT_EQ(text("zezozor-result-status"), "ZEZOZOR DOES NOT LIKE LOSING");
  EXPECT_TRUE(shown("zezozor-overlay-result"));
  // Winning level 7 unlocked level 8, and losing it leaves that value alone.
  EXPECT_EQ(store_.getInt("zezozor_highest_level:u1"), 8);

  testing::press(window_, "zezozor-result-action");
  ASSERT_TRUE(testing::pumpUntil([&] { return game.state()->outcome == ZezozorOutcome::playing; }, "TRY AGAIN"));
  EXPECT_EQ(game.level(), 8);
  EXPECT_EQ(game.state()->automaticSeconds, 10) << "the seconds that were left";
}

TEST_F(ZezozorGameTest, TheScreenAt360By720) {
  ZezozorGame& game = open();
  // Thirty frames of 50 ms put 1.5 seconds of play on screen before the shot, so the picture shows
  // a game under way.
  for (int i = 0; i < 30; ++i) frame(50ms);
  testing::press(window_, "zezozor-spit");
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(text("zezozor-level-chip"), "LEVEL 1/100");
  EXPECT_EQ(text("zezozor-status").empty(), false);
  EXPECT_TRUE(shown("zezozor-hud-panel"));
  // Keeps the well at least 82 pixels wide in this narrow window, so that the row of controls
  // cannot squeeze it.
  EXPECT_TRUE(testing::find<Gtk::Widget>(window_, "zezozor-well").get_allocated_width() >= 82);
  testing::pumpFrame(window_.window());
  testing::saveScreenshot(window_.window(), "zezozor-360x720");
  (void)game;
}

class ZezozorLargeTextTest : public ZezozorScreenTest {
 protected:
  // The base constructor has already built the root, and the members exist before this body runs.
  // Attaching here puts the 1.5 scale in place before a test opens the game.
  ZezozorLargeTextTest() { scope_.emplace(page_services::DiroTextSizeScope::attach(root_, textSize_)); }
  // Declared before the scope that refers to it, so that it is also destroyed after it.
  page_services::DiroTextSizeController textSize_{1.5, directory_ / "text-size"};
  std::optional<ui::ScopeAttachment> scope_;
};

TEST_F(ZezozorLargeTextTest, AtTextScaleOneAndAHalfTheButtonsLoseTheirLabelsButNotTheirNames) {
  open();
  frame();
  auto& spit = testing::find<Gtk::Button>(window_, "zezozor-spit");
  // The visible label goes when the text is large, so the accessible name checked below is all
  // that tells a reader what the button does.
  EXPECT_FALSE(spit.get_child()->get_visible());
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "zezozor-well").get_child()->get_visible());
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(spit.gobj()))),
               "Spit water, 100 percent available");
  EXPECT_TRUE(shown("zezozor-level-chip")) << "chips stay up to a scale of 2";
}

// ---- Against the fake document database ----------------------------------------------------

class ZezozorRewardScreenTest : public ZezozorScreenTest {
 protected:
  // Routes the page's reward requests to the account's fake backend, where a test can lose, hold
  // and count them.
  ZezozorRewardsDependencies rewards() {
    ZezozorRewardsDependencies dependencies;
    dependencies.makeHttpClient = account_.backend.httpClientFactory();
    return dependencies;
  }
  // Reads the balance straight from the database and not from the screen, so a payment shows even
  // when the game never heard of it. A missing user document counts as 0.
  std::int64_t ringCount() {
    auto user = account_.backend.firestore().document("users/" + account_.uid);
    return user ? user->plain().value("ringCount", std::int64_t{0}) : 0;
  }
  accounts::testing::SignedInTestAccount account_;
};

TEST_F(ZezozorRewardScreenTest, ALostCommitReplyThenRetryShowsTheRewardAlreadySaved) {
  // The commit is applied but its reply is dropped. The game cannot tell this from a failed write,
  // so it must keep the level pending and let a retry find out.
  account_.backend.loseNextReply(FakeFirestore::kCommit);
  ZezozorShellPage& page = openShellPage(account_.controller, rewards());
  ZezozorGame& game = page.game();
  playToTheEnd(game);
  ASSERT_EQ(game.state()->outcome, ZezozorOutcome::won);
  ASSERT_TRUE(testing::pumpUntil([&] { return !game.rewardInFlight(); }, "the claim ended", 10s));
  EXPECT_EQ(text("zezozor-result-status"), "10,000 RINGS PENDING • TAP RETRY");
  EXPECT_EQ(ringCount(), 10000) << "the database applied it";
  EXPECT_EQ(store_.getInt("zezozor_pending_reward_level:" + account_.uid), 1);

  testing::press(window_, "zezozor-result-action");
  ASSERT_TRUE(testing::pumpUntil([&] { return !game.rewardInFlight() && !game.pendingRewardLevel(); },
                                 "the retry ended", 10s));
  EXPECT_EQ(text("zezozor-result-status"), "REWARD ALREADY SAVED");
  // The balance is still 10,000 and not 20,000, so the retry recognised the earlier payment
  // instead of adding a second one.
  EXPECT_EQ(ringCount(), 10000) << "paid once";
  EXPECT_FALSE(store_.contains("zezozor_pending_reward_level:" + account_.uid));
}

TEST_F(ZezozorRewardScreenTest, AnAccountSwitchDuringTheClaimLeavesTheLevelPending) {
  account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"),
                              accounts::testing::SignedInTestAccount::kPassword);
  // Set before play starts, so that the claim stops at its read. That opens a gap between checking
  // for a receipt and paying, in which the account can change.
  account_.backend.holdNext(FakeFirestore::kGet);
  ZezozorShellPage& page = openShellPage(account_.controller, rewards());
  ZezozorGame& game = page.game();
  playToTheEnd(game);
  // Waiting for the held read proves the claim began under the first account. Signing in earlier
  // would test an ordinary claim by the second one.
  ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount(FakeFirestore::kGet) == 1; },
                                 "the receipt read waits", 10s));
  ASSERT_TRUE(platform::runUntilComplete(
      account_.controller->signIn("other", accounts::testing::SignedInTestAccount::kPassword)));
  account_.backend.release(FakeFirestore::kGet);
  ASSERT_TRUE(testing::pumpUntil([&] { return !game.rewardInFlight(); }, "the claim ended", 10s));
  EXPECT_EQ(text("zezozor-result-status"), "10,000 RINGS PENDING • TAP RETRY");
  // No commit was sent at all, so the claim noticed the switch after its read and gave up before
  // writing to either account.
  EXPECT_EQ(account_.backend.requestCount(FakeFirestore::kCommit), 0u);
  EXPECT_EQ(game.pendingRewardLevel(), 1);
}

// A page without an account controller makes no rewards object, yet the game still needs an answer
// to its claim. It gets the signed-out one, with the same words as a win without a user.
TEST_F(ZezozorRewardScreenTest, WithoutAControllerTheShellPageAnswersSignedOut) {
  ZezozorShellPage& page = openShellPage(nullptr);
  EXPECT_EQ(page.rewards(), nullptr);
  playToTheEnd(page.game());
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.game().rewardInFlight(); }, "the claim ended"));
  EXPECT_EQ(text("zezozor-result-status"), "SIGN IN TO CLAIM 10,000 RINGS • TAP RETRY");
  EXPECT_EQ(account_.backend.requestCount(FakeFirestore::kGet), 0u);
}

}  // namespace
}  // namespace diro::games::test
