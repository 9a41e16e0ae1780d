// The lite desktop's operations without its views: the real phone service on the fake backend
// with a signed-in test account, the real voice service over the scripted calling client, and
// the manual clock for the activation checks.
#include "lite/lite_desktop_state.h"
#include "lite/lite_number_chooser.h"
#include "lite_desktop_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/boost/productivity_notebook.h>
#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/sound/testing/scripted_calling_client.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace diro::desktop::lite {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::startTask;
using platform::Json;
using sound::DiroCallStage;
using sound::DiroPhoneProfile;
using Message = sound::DiroCallingSocketMessage;

// The defaults describe the signed-in desktop with a voice service; a test names only the fields
// that differ.
struct DesktopLook {
  bool phoneMode = false;
  bool messagesMode = false;
  bool signedIn = true;
  bool withVoice = true;
};

// Holds everything the state under test is built from. The hooks mostly count or record, so a test
// reads redraws, pops and mode changes from the fields instead of from views. These fields belong
// to the fixture and carry on across several make() calls in one test.
class LiteDesktopStateTest : public ::testing::Test {
 protected:
  // The state goes before the voice service it uses, and the loop is drained while the other
  // members still exist. Tests that dispose of state_ themselves reach a second dispose() here, so
  // it has to tolerate being called twice.
  ~LiteDesktopStateTest() override {
    if (state_) state_->dispose();
    if (voice_) voice_->dispose();
    platform::drainMainLoop();
  }

  // May be called again in the same test: emplace destroys the former state, so callers dispose of
  // it first. voice_ is replaced only when the look asks for a voice and is passed on either way,
  // so a test that wants none after having had one must reset voice_ itself.
  LiteDesktopState& make(DesktopLook look = {}) {
    if (look.withVoice) {
      voice_ = sound::DiroVoiceService::create(sound::DiroVoiceServiceSetup{
          .clientToken = [this]() -> platform::Task<sound::DiroPhoneToken> {
            ++voiceTokens_;
            co_return sound::DiroPhoneToken{"calling-token", "+12125550100"};
          },
          .prepareForCall = []() -> platform::Task<void> { co_return; },
          .client = client_,
          .dependencies = {.clock = &clock_, .run = testing::earpiecePactl(), .log = [](const std::string&) {}}});
    }
    LiteDesktopState::Options options{
        .efficiencyMode = false,
        .onEfficiencyModeChanged = [this](bool mode) { modeChanges_.push_back(mode); },
        .versionLine = "Orvonix OS 1.0 \u2022 PinePhone",
        .phoneMode = look.phoneMode,
        .messagesMode = look.messagesMode,
        .auth = look.signedIn ? account_.controller : accounts::DiroAuthController::signedOut(),
        .voice = voice_,
        .clock = &clock_,
        .zone = &zone_,
    };
    LiteDesktopState::Hooks hooks{
        .changed = [this] { ++rebuilds_; },
        .removeFocus = [this] { ++focusDrops_; },
        .canPop = [this] { return canPop_; },
        .pop = [this] { ++pops_; },
        .popToFirst = [this] { ++homes_; },
        .chooseNumber = [this]() -> platform::Task<std::optional<DiroPhoneProfile>> {
          // Copies of the completer share one result: the chooser's callback completes its copy,
          // and the coroutine waits on another. The chooser is built before the first wait, so
          // chooser_ is set as soon as the started task reaches this hook.
          platform::Completer<std::optional<DiroPhoneProfile>> answer;
          chooser_.emplace(state_->phoneService(), state_->areaCodeController(), [] {},
                           [this, answer](std::optional<DiroPhoneProfile> profile) mutable {
                             chooserResult_ = profile;
                             answer.complete(profile);
                           });
          platform::Completer<std::optional<DiroPhoneProfile>> waiting = answer;
          co_return co_await waiting;
        },
    };
    // The hooks look state_ up when they are called, so it has to be in place before start() can
    // call any of them.
    state_.emplace(std::move(options), std::move(hooks));
    state_->start();
    return *state_;
  }

  // `reply` runs on each request, and installing this handler takes the place of the one from
  // refuseToken(), which lets a test turn refusals into answers midway.
  void answerToken(std::function<platform::Json()> reply) {
    account_.backend.function("getTambloClientToken", [this, reply](const FakeCallableRequest&) {
      ++tokenRequests_;
      return FakeFirebaseBackend::result(reply());
    });
  }
  void refuseToken() {
    account_.backend.function("getTambloClientToken", [this](const FakeCallableRequest&) {
      ++tokenRequests_;
      return FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Your number is still activating.", 400);
    });
  }
  // The limit is five seconds of real time; the manual clock does not move while this waits.
  bool pumpUntil(const std::function<bool()>& condition) {
    return platform::pumpMainLoopUntil(condition, 5000ms);
  }
  // Lets replies of the fake backend arrive without the manual clock moving.
  void settle() {
    // Twenty rounds of 10 ms, about 200 ms of real time. The checks that nothing happened rely on
    // this wait, since a stray request would have time to arrive.
    for (int i = 0; i < 20; ++i) {
      platform::pumpMainLoopUntil([] { return false; }, 10ms);
    }
  }
  void registerVoice() {
    auto run = startTask(voice_->registerClient());
    // The registration has to be under way before the ready message comes, so its token request is
    // given time first.
    settle();
    client_->deliver({.method = Message::kClientReady});
    ASSERT_TRUE(run.finish());
    ASSERT_EQ(run.failure(), "");
  }
  // An outgoing call (to `number`) that has reached `state`.
  void callOut(const char* state) {
    // Registers and calls through voice_ directly, so the state learns of the call from the
    // service and its own dial field is untouched.
    registerVoice();
    auto run = startTask(voice_->placeCall("+13105550199"));
    ASSERT_TRUE(run.finish());
    ASSERT_EQ(run.failure(), "");
    client_->lastCall()->setState(state);
    platform::drainMainLoop();
  }
  // Goes key by key through the state's own method, so the length limit and the handling of keys
  // during a call apply as they do for the keypad.
  void dial(const std::string& keys) {
    for (char key : keys) state_->appendDialCharacter(std::string(1, key));
  }
  std::string notice() const { return state_->callNotice().value_or("(none)"); }

  accounts::testing::SignedInTestAccount account_;
  // Timers set on this clock fire only when a test advances it, which makes exact checks such as
  // 2999 ms against 3000 ms possible.
  platform::ManualClock clock_;
  platform::DiroLocalTimeZone zone_{"+00:00"};
  std::shared_ptr<sound::testing::ScriptedCallingClient> client_ =
      std::make_shared<sound::testing::ScriptedCallingClient>();
  std::shared_ptr<sound::DiroVoiceService> voice_;
  std::optional<LiteDesktopState> state_;
  std::optional<LiteNumberChooser> chooser_;
  // Two levels: the outer one is empty until the chooser answers, the inner one is empty when it
  // answered without a number.
  std::optional<std::optional<DiroPhoneProfile>> chooserResult_;
  std::vector<bool> modeChanges_;
  int voiceTokens_ = 0;
  int tokenRequests_ = 0;
  int rebuilds_ = 0;
  int focusDrops_ = 0;
  int pops_ = 0;
  int homes_ = 0;
  bool canPop_ = true;
};

TEST(LiteDesktopLook, WallpaperFollowsTheLocalHourOnceAndDestinationsHaveTheirNames) {
  // Each change of colour is tested on both sides, a minute before and on the hour: 6:00, 12:00,
  // 17:00 and 20:00. The last row and 0:00 show that the night colour runs across midnight.
  const struct {
    int hour;
    int minute;
    std::uint32_t colour;
  } cases[] = {{5, 59, 0xFF080D18},  {6, 0, 0xFF13233E},  {11, 59, 0xFF13233E}, {12, 0, 0xFF18304B},
               {16, 59, 0xFF18304B}, {17, 0, 0xFF171E38}, {19, 59, 0xFF171E38}, {20, 0, 0xFF080D18},
               {0, 0, 0xFF080D18},   {23, 59, 0xFF080D18}};
  const platform::DiroLocalTimeZone berlin("+02:00");
  for (const auto& c : cases) {
    // 2026-01-01 at the local hour in a zone two hours ahead of UTC.
    const auto local = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)) +
                       std::chrono::hours(c.hour) + std::chrono::minutes(c.minute) - std::chrono::hours(2);
    // For 5:59 the sum gives 03:59 UTC, which the +02:00 zone turns back into 5:59. For 0:00 it
    // gives 22:00 UTC on the day before, so reading the UTC hour by mistake would fail.
    platform::ManualClock clock(local);
    LiteDesktopState state({.clock = &clock, .zone = &berlin}, {});
    state.start();
    EXPECT_EQ(state.desktopSurface(), c.colour) << c.hour << ":" << c.minute;
    if (c.hour == 19) {
      // From 19:59 this leads to 20:01, where a new state would take the night colour; a second
      // start() must keep the first choice.
      clock.advance(std::chrono::minutes(2));
      state.start();
      EXPECT_EQ(state.desktopSurface(), c.colour) << "kept past 20:00";
    }
    state.dispose();
  }
  EXPECT_EQ(toString(LiteDestination::calls), "_LiteDestination.calls");
  EXPECT_EQ(toString(LiteDestination::notebook), "_LiteDestination.notebook");
}

TEST_F(LiteDesktopStateTest, OpensOnMessagesOverThePhoneAndOnTheWallpaperOtherwise) {
  const struct {
    bool phone;
    bool messages;
    std::optional<LiteDestination> first;
  } cases[] = {{false, false, std::nullopt},
               {true, false, LiteDestination::calls},
               {false, true, LiteDestination::messages},
               {true, true, LiteDestination::messages}};
  // With both flags set messages wins over calls; with neither, no destination is open, which is
  // how the wallpaper is represented.
  for (const auto& c : cases) {
    make({.phoneMode = c.phone, .messagesMode = c.messages});
    EXPECT_EQ(state_->destination(), c.first) << c.phone << c.messages;
    state_->dispose();
  }
}

TEST_F(LiteDesktopStateTest, BackLeavesOrReturnsByModePageAndSegment) {
  // As the phone: Keypad leaves, Recents returns to Keypad, the panel flag stops everything.
  make({.phoneMode = true});
  EXPECT_TRUE(state_->systemBackMayPop());
  // Segment 0 is Keypad and 1 is Recents. Only the first lets the system's back gesture pop the
  // page itself; from the second, systemBack() moves within the page.
  state_->setCallsSegment(1);
  EXPECT_FALSE(state_->systemBackMayPop());
  state_->systemBack();
  EXPECT_EQ(state_->callsSegment(), 0);
  EXPECT_EQ(pops_, 0);
  // Sets the flag with no call in progress, to show that back is held by the flag alone and not by
  // the call's stage.
  state_->openCallPanel();
  EXPECT_FALSE(state_->systemBackMayPop());
  state_->backFromCalls();
  state_->systemBack();
  EXPECT_EQ(state_->destination(), LiteDestination::calls);
  EXPECT_EQ(pops_, 0) << "nothing while the panel flag is set, even without a call";
  state_->closeCallPanel();
  state_->backFromCalls();
  EXPECT_EQ(pops_, 1);
  // The hook reads canPop_ at each call, so this takes effect on the state already made.
  canPop_ = false;
  state_->backFromCalls();
  EXPECT_EQ(state_->destination(), std::nullopt) << "nothing to pop: the wallpaper";
  state_->dispose();

  // As the desktop: a page returns to the wallpaper, the wallpaper leaves.
  canPop_ = true;
  // The counter lives in the fixture and still holds the pop from the phone-mode part.
  pops_ = 0;
  make();
  for (LiteDestination page : {LiteDestination::calls, LiteDestination::messages, LiteDestination::settings,
                               LiteDestination::ostrel, LiteDestination::apps, LiteDestination::notebook}) {
    state_->open(page);
    EXPECT_FALSE(state_->systemBackMayPop()) << toString(page);
    state_->systemBack();
    EXPECT_EQ(state_->destination(), std::nullopt) << toString(page);
  }
  EXPECT_EQ(pops_, 0);
  state_->systemBack();
  EXPECT_EQ(pops_, 1);
  state_->returnToDiroHome();
  EXPECT_EQ(homes_, 1);
  // A lower bound, counted over both states made so far.
  EXPECT_GE(focusDrops_, 8) << "every move takes the keyboard focus away";
  state_->dispose();

  // Opened on messages: back leaves from messages.
  pops_ = 0;
  // Messages is the page this state opened on, so back pops the route rather than returning to the
  // wallpaper.
  make({.phoneMode = true, .messagesMode = true});
  EXPECT_TRUE(state_->systemBackMayPop());
  state_->backFromMessages();
  EXPECT_EQ(pops_, 1);
}

TEST_F(LiteDesktopStateTest, PlacesNormalisedCallsAndExplainsRefusals) {
  // Ten digits gain +1, eleven digits starting with 1 gain just the plus, and the star code goes
  // out unchanged. Too few digits, no digits, no sign-in and no voice service each stop before an
  // invitation is sent.
  const struct {
    const char* keys;
    bool signedIn;
    bool withVoice;
    const char* placed;  // nullptr: no call
    const char* notice;  // nullptr: none
  } cases[] = {
      {"5551234567", true, true, "+15551234567", nullptr},
      {"15551234567", true, true, "+15551234567", nullptr},
      {"*86", true, true, "*86", nullptr},
      {"12", true, true, nullptr, "Enter a valid 10-digit U.S. phone number."},
      {"", true, true, nullptr, "Enter a number first."},
      {"5551234567", false, true, nullptr, "Sign in to make DIRO calls."},
      {"5551234567", true, false, nullptr, "Sign in to make DIRO calls."},
  };
  for (const auto& c : cases) {
    // A new client for each case, so that `invites` holds only what this case sent and index 0 is
    // its call.
    client_ = std::make_shared<sound::testing::ScriptedCallingClient>();
    // Without this the case that has no voice would be handed the previous case's service.
    voice_.reset();
    make({.signedIn = c.signedIn, .withVoice = c.withVoice});
    if (c.withVoice) registerVoice();
    dial(c.keys);
    auto run = startTask(state_->placeCall());
    ASSERT_TRUE(run.finish()) << c.keys;
    if (c.placed) {
      ASSERT_EQ(client_->invites.size(), 1u) << c.keys;
      EXPECT_EQ(client_->invites[0].destinationNumber, c.placed);
    } else {
      EXPECT_TRUE(client_->invites.empty()) << c.keys;
    }
    // A null pointer in the table becomes an empty optional, so the rows that place a call also
    // check that no notice is left.
    EXPECT_EQ(state_->callNotice(), c.notice ? std::optional<std::string>(c.notice) : std::nullopt) << c.keys;
    EXPECT_EQ(state_->dialController().text(), c.keys) << "the number stays in the field";
    state_->dispose();
    if (voice_) voice_->dispose();
  }
}

TEST_F(LiteDesktopStateTest, ACallThatCannotStartShowsTheServicesSentence) {
  make();
  // The first call is placed through the voice service, so the attempt below is the state's first
  // and is refused because the line is busy.
  callOut("ringing");
  dial("5551234567");
  auto run = startTask(state_->placeCall());
  ASSERT_TRUE(run.finish());
  EXPECT_EQ(notice(), "Finish the current call first.");
  state_->appendDialCharacter("8");
  EXPECT_EQ(state_->callNotice(), std::nullopt) << "a new key clears the notice";
}

TEST_F(LiteDesktopStateTest, ACallTheClientCannotStartIsNotTakenForConnected) {
  make();
  registerVoice();
  dial("5551234567");
  // Set after the registration, so the line is ready and it is the call itself that fails.
  client_->failNextCall = true;
  auto run = startTask(state_->placeCall());
  ASSERT_TRUE(run.finish());
  EXPECT_EQ(notice(), "The call could not start. Please try again.") << "the service's sentence";
  EXPECT_NE(state_->call().stage, DiroCallStage::active);
  EXPECT_EQ(state_->dialController().text(), "5551234567") << "the number stays to try again";
}

TEST_F(LiteDesktopStateTest, DialStringHoldsTwentyFourKeysAndDeletesBySelection) {
  make();
  // Exactly 24 keys, which fills the field; the next one must change nothing.
  dial("123456789012345678901234");
  state_->appendDialCharacter("5");
  EXPECT_EQ(state_->dialController().text(), "123456789012345678901234") << "the 25th key is ignored";

  // With no selection (-1) the last key goes. A caret at 3 removes the key before it, so "5551234"
  // becomes "551234" with the caret at 2. A range from 2 to 5 removes those three keys and leaves
  // "5534", whichever end it was dragged from. A caret at 0 has nothing before it, and an empty
  // field keeps its -1.
  const struct {
    const char* text;
    platform::TextSelection selection;
    const char* after;
    int caret;
  } cases[] = {
      {"5551234", {-1, -1}, "555123", 6},
      {"5551234", {3, 3}, "551234", 2},
      {"5551234", {2, 5}, "5534", 2},
      {"5551234", {5, 2}, "5534", 2},
      {"5551234", {0, 0}, "5551234", 0},
      {"5551234", {0, 7}, "", 0},
      {"", {-1, -1}, "", -1},
  };
  for (const auto& c : cases) {
    // Text and selection are set in one value, so the selection under test is not moved by a
    // separate change of text.
    state_->dialController().setValue({c.text, c.selection, platform::TextRange::none()});
    state_->removeDialCharacter();
    EXPECT_EQ(state_->dialController().text(), c.after) << c.text << " " << c.selection.baseOffset;
    EXPECT_EQ(state_->dialController().selection().baseOffset, c.caret) << c.text << " " << c.selection.baseOffset;
  }
}

TEST_F(LiteDesktopStateTest, KeysDuringACallAreTonesAndTonesExplainFailures) {
  make();
  state_->sendDtmf("5");
  EXPECT_EQ(notice(), "Keypad tones require a connected, unheld call.");
  callOut("active");
  ASSERT_EQ(state_->call().stage, DiroCallStage::active);
  // Starts from an empty field, so a key that was typed instead of sent as a tone would show up.
  state_->dialController().setText("");
  state_->appendDialCharacter("5");
  state_->appendDialCharacter("#");
  EXPECT_EQ(state_->dialController().text(), "");
  EXPECT_EQ(client_->lastCall()->tones, (std::vector<std::string>{"5", "#"}));
  EXPECT_EQ(state_->callNotice(), std::nullopt) << "a sent tone clears the notice";
  // The call is still active, so the refusal comes from the two characters and not from the call's
  // state.
  state_->sendDtmf("55");
  EXPECT_EQ(notice(), "Choose one telephone keypad key.");
  state_->dispose();

  voice_->dispose();
  // make() passes on whatever voice_ holds, so it is emptied to get a state with no calling
  // service.
  voice_.reset();
  make({.withVoice = false});
  state_->sendDtmf("5");
  EXPECT_EQ(notice(), "The calling service is unavailable.");
}

TEST_F(LiteDesktopStateTest, ThePanelFlagOutlivesRingingAndEndsWithTheCall) {
  make();
  callOut("ringing");
  EXPECT_EQ(state_->call().stage, DiroCallStage::ringing);
  // Opened while the call still rings, so the change to active below tests that a new stage does
  // not close the panel.
  state_->openCallPanel();
  client_->lastCall()->setState("active");
  platform::drainMainLoop();
  EXPECT_TRUE(state_->callPanelOpen());
  state_->hangUp();
  // The end of the call reaches the state through the main loop, so it is drained before the flag
  // is read.
  platform::drainMainLoop();
  ASSERT_FALSE(state_->call().isBusy());
  EXPECT_FALSE(state_->callPanelOpen()) << "the call ended";
}

TEST_F(LiteDesktopStateTest, MessagesAreNeverSentAndKeepTheDraft) {
  make();
  // Blanks count as an empty message, yet the draft keeps them as typed.
  state_->draftController().setText("   ");
  state_->guardMessage();
  EXPECT_EQ(state_->messageNotice(), kEmptyMessage);
  EXPECT_EQ(state_->draftController().text(), "   ");
  state_->draftController().setText("Hello");
  state_->guardMessage();
  EXPECT_EQ(state_->messageNotice(), kNotSentMessage);
  EXPECT_EQ(state_->draftController().text(), "Hello");
  state_->setMessagesTab(1);
  EXPECT_EQ(state_->messagesTab(), 1);
  EXPECT_EQ(state_->messageNotice(), std::nullopt);
  EXPECT_EQ(state_->draftController().text(), "Hello");
  // Brings the notice back, since changing the tab cleared it; otherwise draftChanged() would have
  // nothing to clear.
  state_->guardMessage();
  state_->draftChanged();
  EXPECT_EQ(state_->messageNotice(), std::nullopt);
  state_->open(LiteDestination::calls);
  state_->open(LiteDestination::messages);
  EXPECT_EQ(state_->draftController().text(), "Hello") << "kept across pages";
}

TEST_F(LiteDesktopStateTest, ChillModeCallsTheHomeOnlyOnAChange) {
  make();
  // The state was made with the mode off, so this is no change and the callback stays silent.
  state_->setEfficiencyMode(false);
  EXPECT_TRUE(modeChanges_.empty());
  state_->setEfficiencyMode(true);
  state_->setEfficiencyMode(true);
  EXPECT_EQ(modeChanges_, std::vector<bool>{true});
  EXPECT_TRUE(state_->efficiencyMode());
  // update() carries the value from the home down to the state, so calling the home back from here
  // would echo its own change.
  state_->update(false);
  EXPECT_FALSE(state_->efficiencyMode());
  EXPECT_EQ(modeChanges_, std::vector<bool>{true}) << "the home's own change is not told back";
}

TEST_F(LiteDesktopStateTest, CallNotesGoToTheNotebookTitledByTheRemote) {
  diro::testing::TemporaryDirectory home;
  // The notebook's path is derived from HOME, so the notes land in the temporary directory.
  diro::testing::ScopedEnvironment scopedHome("HOME", home.path().c_str());
  make();
  auto first = startTask(state_->saveCallNote("  Bring the book. "));
  ASSERT_TRUE(first.finish());
  ASSERT_EQ(first.failure(), "");
  // The first note was saved with no call and gets the general title; the second is saved during
  // this call and is titled with the number called.
  callOut("active");
  // Moves the clock on between the two saves; the loaded list has the later note first.
  clock_.advance(1s);
  auto second = startTask(state_->saveCallNote("Second"));
  ASSERT_TRUE(second.finish());
  ASSERT_EQ(second.failure(), "");
  const auto store = boost::DiroProductivityNotebookStore::onDevice();
  EXPECT_EQ(store.file(), home.path() / ".local/share/diro/productivity_notes.json");
  auto loaded = startTask(store.load("phone-call"));
  ASSERT_TRUE(loaded.finish());
  const std::vector<boost::DiroProductivityNote> notes = *loaded.state->value;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].title, "Call note");
  EXPECT_EQ(notes[0].title, "Call with +13105550199");
  EXPECT_EQ(notes[0].toolId, "phone-call");

  // Overrides the temporary HOME with a path that is not absolute. Declared later, it is undone
  // first, so the two overrides unwind in order.
  diro::testing::ScopedEnvironment noHome("HOME", "relative");
  auto refused = startTask(state_->saveCallNote("x"));
  ASSERT_TRUE(refused.finish());
  EXPECT_EQ(refused.failure(), "An absolute HOME is required for Productivity notes.") << "reaches the panel";
}

TEST_F(LiteDesktopStateTest, AClaimStillActivatingIsCheckedAfterThreeSecondsWithAForcedRegistration) {
  account_.backend.function("searchTambloNumbers", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result(
        {{"searchId", "s-1"}, {"numbers", Json::array({{{"phoneNumber", "+12125550100"}, {"displayNumber", "(212) 555-0100"}}})}});
  });
  account_.backend.function("claimTambloNumber", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"phoneNumber", "+12125550100"}});
  });
  // Installed before the first frame, so the check made then is refused. With no claim yet, that
  // refusal must neither show a notice nor schedule another check.
  refuseToken();
  make();
  // The first check after the first frame: no number yet, nothing activating, silence.
  state_->firstFrameShown();
  ASSERT_TRUE(pumpUntil([&] { return tokenRequests_ == 1; }));
  settle();
  EXPECT_FALSE(state_->activationPending());
  EXPECT_EQ(state_->callNotice(), std::nullopt);

  auto choosing = startTask(state_->choosePhoneNumber());
  // The hook builds the chooser before it waits, so it can be used at once while `choosing` stays
  // unfinished.
  ASSERT_TRUE(chooser_);
  state_->areaCodeController().setText("212");
  chooser_->find();
  // find() marks the chooser busy before it returns; the wait on the next line depends on that, or
  // it could end before the search began.
  EXPECT_TRUE(chooser_->busy());
  ASSERT_TRUE(pumpUntil([&] { return !chooser_->busy(); }));
  ASSERT_TRUE(chooser_->search());
  chooser_->claim(chooser_->search()->numbers[0]);
  ASSERT_TRUE(choosing.finish());
  EXPECT_EQ(notice(), "+12125550100 is activating.");
  EXPECT_TRUE(state_->activating());
  EXPECT_TRUE(state_->activationPending());

  // From here the token request succeeds, but the check is still waiting for its timer.
  answerToken([] { return Json{{"token", "t-1"}, {"phoneNumber", "+12125550100"}}; });
  // One millisecond short of the three seconds. Settling gives an early request time to arrive, so
  // the count of 1 shows that the timer has not fired.
  clock_.advance(2999ms);
  settle();
  EXPECT_EQ(tokenRequests_, 1) << "only the first frame's check so far";
  clock_.advance(1ms);
  ASSERT_TRUE(pumpUntil([&] { return state_->callNotice() == std::optional<std::string>("+12125550100 is ready."); }));
  EXPECT_FALSE(state_->activating());
  EXPECT_EQ(state_->phoneProfile(), (DiroPhoneProfile{"+12125550100", "active"}));
  EXPECT_EQ(state_->activationAttempts(), 0);
  // Counts the voice service's own token callback, not the backend's requests, so it shows that a
  // registration was started after the number became ready.
  ASSERT_TRUE(pumpUntil([&] { return voiceTokens_ == 1; })) << "the voice service registers, forced";
}

TEST_F(LiteDesktopStateTest, SignedOutLooksForASignInThirtyTimesTwoSecondsApart) {
  make({.signedIn = false});
  state_->firstFrameShown();
  settle();
  // The first look is made at the first frame, so the count is already 1 when the loop begins.
  // Each round shows that 1999 ms is too early and 2000 ms is enough; after thirty rounds, 60
  // seconds, no timer is left and the count stays at 30.
  for (int attempt = 1; attempt <= 30; ++attempt) {
    ASSERT_TRUE(state_->activationPending()) << attempt;
    EXPECT_EQ(state_->activationAttempts(), attempt);
    clock_.advance(1999ms);
    settle();
    EXPECT_EQ(state_->activationAttempts(), attempt);
    clock_.advance(1ms);
    settle();
  }
  EXPECT_FALSE(state_->activationPending());
  EXPECT_EQ(state_->activationAttempts(), 30);
  EXPECT_EQ(tokenRequests_, 0);
}

TEST_F(LiteDesktopStateTest, TokenFailuresWhileActivatingRetryFifteenTimesTwentySecondsApart) {
  account_.backend.function("searchTambloNumbers", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"searchId", "s-1"}, {"numbers", Json::array({{{"phoneNumber", "+12125550100"}}})}});
  });
  account_.backend.function("claimTambloNumber", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"phoneNumber", "+12125550100"}, {"status", "PROCESSING"}});
  });
  refuseToken();
  make();
  auto choosing = startTask(state_->choosePhoneNumber());
  state_->areaCodeController().setText("212");
  chooser_->find();
  ASSERT_TRUE(pumpUntil([&] { return chooser_->search().has_value() && !chooser_->busy(); }));
  chooser_->claim(chooser_->search()->numbers[0]);
  ASSERT_TRUE(choosing.finish());
  // firstFrameShown() is not called in this test, so the check three seconds after the claim makes
  // the first token request.
  clock_.advance(3000ms);
  ASSERT_TRUE(pumpUntil([&] { return tokenRequests_ == 1; }));
  settle();
  // On entering round n, n requests have been made and n attempts counted. Another 19999 ms adds
  // none and the next millisecond adds one, so the fifteen retries and the first check make 16
  // requests.
  for (int retry = 1; retry <= 15; ++retry) {
    ASSERT_TRUE(state_->activationPending()) << retry;
    EXPECT_EQ(state_->activationAttempts(), retry);
    clock_.advance(19999ms);
    settle();
    EXPECT_EQ(tokenRequests_, retry);
    clock_.advance(1ms);
    ASSERT_TRUE(pumpUntil([&] { return tokenRequests_ == retry + 1; })) << retry;
    settle();
  }
  EXPECT_FALSE(state_->activationPending());
  EXPECT_EQ(tokenRequests_, 16);
  EXPECT_EQ(notice(), "+12125550100 is activating.") << "no notice for these failures";
}

TEST_F(LiteDesktopStateTest, DisposingWithACheckPendingSendsNothing) {
  make({.signedIn = false});
  state_->firstFrameShown();
  settle();
  ASSERT_TRUE(state_->activationPending());
  state_->dispose();
  EXPECT_FALSE(state_->activationPending());
  // Checks that dispose() cancels the timer itself, beyond ignoring it when it fires.
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  // Long enough for all thirty looks, so an attempt count still at 1 shows that none of them ran.
  clock_.advance(60s);
  settle();
  EXPECT_EQ(state_->activationAttempts(), 1);
}

TEST_F(LiteDesktopStateTest, NumberChoiceNeedsASignInAndAChooserReportsEachFailure) {
  make({.signedIn = false});
  auto refused = startTask(state_->choosePhoneNumber());
  ASSERT_TRUE(refused.finish());
  EXPECT_EQ(notice(), "Sign in to choose your DIRO number.");
  // The refusal comes before the hook is called, so no dialog was built.
  EXPECT_FALSE(chooser_);
  state_->dispose();

  make();
  int searches = 0;
  // The handler reads this by reference at each request, so the loop changes the answer without
  // installing a new handler; empty means a server error.
  std::optional<Json> searchReply;
  account_.backend.function("searchTambloNumbers", [&](const FakeCallableRequest&) {
    ++searches;
    if (!searchReply) return FakeFirebaseBackend::callableError("INTERNAL", "boom", 500);
    return FakeFirebaseBackend::result(*searchReply);
  });
  auto choosing = startTask(state_->choosePhoneNumber());
  ASSERT_TRUE(chooser_);
  const struct {
    const char* areaCode;
    std::optional<Json> reply;
    const char* notice;
  } cases[] = {
      {"12", std::nullopt, "Enter a three-digit U.S. area code (optional leading 1)."},
      {"212", std::nullopt, "Rovivev Ivoza could not search for a number securely. Please try again."},
      {"1212", Json{{"searchId", "s-1"}, {"numbers", Json::array()}}, LiteNumberChooser::kNoNumbers},
  };
  for (const auto& c : cases) {
    state_->areaCodeController().setText(c.areaCode);
    searchReply = c.reply;
    chooser_->find();
    // The second call comes while the first search is still running and must be ignored. Of the
    // three cases, "12" is turned down before a request is sent, so the total is 2 and not 4.
    chooser_->find();
    EXPECT_TRUE(chooser_->busy() || std::string(c.areaCode) == "12") << c.areaCode;
    ASSERT_TRUE(pumpUntil([&] { return !chooser_->busy(); })) << c.areaCode;
    EXPECT_EQ(chooser_->notice(), std::optional<std::string>(c.notice)) << c.areaCode;
  }
  settle();
  EXPECT_EQ(searches, 2) << "one search at a time; the bad area code asks nothing";
  EXPECT_FALSE(choosing.done()) << "the dialog stays open";

  // A search that finds a number is needed now, since claim() takes one of the results.
  searchReply = Json{{"searchId", "s-2"}, {"numbers", Json::array({{{"phoneNumber", "+12125550100"}}})}};
  chooser_->find();
  ASSERT_TRUE(pumpUntil([&] { return !chooser_->busy(); }));
  account_.backend.function("claimTambloNumber", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::callableError("INTERNAL", "boom", 500);
  });
  chooser_->claim(chooser_->search()->numbers[0]);
  ASSERT_TRUE(pumpUntil([&] { return !chooser_->busy(); }));
  EXPECT_EQ(chooser_->notice(), std::optional<std::string>("Rovivev Ivoza could not reserve that number securely. Please try again."));
  // Cancelling answers the dialog with no number, which ends the waiting task and leaves both
  // profile and notice empty.
  chooser_->cancel();
  ASSERT_TRUE(choosing.finish());
  EXPECT_EQ(state_->phoneProfile(), std::nullopt);
  EXPECT_EQ(state_->callNotice(), std::nullopt);
}

}  // namespace
}  // namespace diro::desktop::lite
