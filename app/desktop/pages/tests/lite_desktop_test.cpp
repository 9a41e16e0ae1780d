// The lite desktop as the user meets it under Xvfb: keys pressed through the window system, the
// real phone service on the fake backend with a signed-in test account, the real voice service
// over the scripted calling client, and the manual clock.
#include <diro/desktop/pages/lite_desktop.h>

#include "desktop_pages_fixture.h"
#include "lite/lite_calls_page.h"
#include "lite/lite_desktop_state.h"
#include "lite_desktop_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>

#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace diro::desktop {
namespace {

using namespace diro::desktop::testing;
using lite::LiteDestination;
using sound::DiroOsSoundEvent;

struct Opening {
  bool phoneMode = false;
  bool messagesMode = false;
  DesktopLook look = {};
};

class LiteDesktopTest : public ::testing::Test {
 protected:
  DiroLiteDesktop& open(Opening opening = {}) {
    harness_.emplace(opening.look);
    DiroLiteDesktopOptions options{
        .efficiencyMode = false,
        .onEfficiencyModeChanged = [this](bool mode) { modeChanges_.push_back(mode); },
        .versionLine = "Orvonix OS Diro 1.0 \u2022 PinePhone",
        .phoneMode = opening.phoneMode,
        .messagesMode = opening.messagesMode,
        .auth = account_.controller,
        .voice = line_.voice,
        .clock = &clock_,
        .zone = &zone_,
    };
    desktop_ = &harness_->open(std::make_unique<DiroLiteDesktop>(std::move(options)));
    harness_->settle();
    return *desktop_;
  }
  Gtk::Widget& root() { return harness_->root(); }
  void tap(const std::string& key) { harness_->tapAndSettle(key); }
  bool shown(const std::string& key) { return maybeFind(root(), key) != nullptr; }
  bool stillOpen() { return harness_->navigator().contains(*harness_->route); }
  std::string text(const std::string& key) { return find<Gtk::Label>(root(), key).get_text(); }

  accounts::testing::SignedInTestAccount account_;
  platform::ManualClock clock_;
  platform::DiroLocalTimeZone zone_{"+00:00"};
  lite::testing::ScriptedLine line_{clock_};
  std::optional<DesktopPageHarness> harness_;
  DiroLiteDesktop* desktop_ = nullptr;
  std::vector<bool> modeChanges_;
};

TEST(LiteKeypadLayout, CompactBelow286AndKeysBetweenTheirLimits) {
  const struct {
    int height;
    double textScale;
    bool compact;
    int rowGap;
    int keyHeight;
    bool scrolls;
  } cases[] = {
      {285, 1.0, true, 4, 68, false},   {286, 1.0, false, 10, 64, false}, {2000, 1.0, false, 10, 108, false},
      {120, 1.0, true, 4, 48, true},    {285, 1.5, true, 4, 68, false},   {200, 1.5, true, 4, 60, true},
      {2000, 3.0, false, 10, 144, false},
  };
  for (const auto& c : cases) {
    const lite::KeypadLayout layout = lite::keypadLayout(c.height, c.textScale);
    EXPECT_EQ(layout.compact, c.compact) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.rowGap, c.rowGap) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.keyHeight, c.keyHeight) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.scrolls, c.scrolls) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.columnGap, 12);
  }
}

TEST(LiteCallsLook, ActionHeadingAndEndStyleFollowTheStage) {
  using sound::DiroCallStage;
  const struct {
    DiroCallStage stage;
    const char* heading;
    const char* action;
    bool endsCall;
  } cases[] = {
      {DiroCallStage::incoming, "INCOMING CALL", "ANSWER", false},
      {DiroCallStage::connecting, "CONNECTING", "END CALL", true},
      {DiroCallStage::ringing, "RINGING", "END CALL", true},
      {DiroCallStage::active, "CALL ACTIVE", "END CALL", true},
      {DiroCallStage::held, "ON HOLD", "END CALL", true},
      {DiroCallStage::reconnecting, "RECONNECTING", "END CALL", true},
      {DiroCallStage::ended, "DIRO CALL", "CALL", false},
      {DiroCallStage::failed, "DIRO CALL", "CALL", false},
      {DiroCallStage::ready, "DIRO CALL", "CALL", false},
  };
  for (const auto& c : cases) {
    sound::DiroCallSnapshot call;
    call.stage = c.stage;
    EXPECT_EQ(lite::callHeadingFor(c.stage), c.heading);
    EXPECT_EQ(lite::callActionFor(call).label, c.action) << c.heading;
    EXPECT_EQ(lite::callActionFor(call).endsCall, c.endsCall) << c.heading;
  }
  EXPECT_EQ(lite::liteCloseKey("Settings & Diagnostics"), "lite-close-settings-&-diagnostics");
  EXPECT_EQ(lite::liteCloseKey("Rovivev Ivoza"), "lite-close-rovivev-ivoza");
}

TEST_F(LiteDesktopTest, AsThePhoneKeypadLeavesRecentsReturnsAndThePanelFlagHoldsEverything) {
  open({.phoneMode = true});
  ASSERT_TRUE(shown("lite-dial-5"));
  tap("lite-segment-recents");
  EXPECT_TRUE(showsText(root(), "No native call history"));
  EXPECT_TRUE(showsText(root(), "KEYPAD"));
  tap("lite-close-rovivev-ivoza");
  EXPECT_EQ(desktop_->state().callsSegment(), 0);
  EXPECT_TRUE(showsText(root(), "BACK"));

  // With the panel flag set (the card's keypad while ringing) neither back does anything.
  line_.callOut("ringing");
  harness_->settle();
  EXPECT_EQ(text("lite-active-call-heading"), "RINGING");
  tap("in-call-open-keypad");
  EXPECT_FALSE(shown("lite-in-call-panel")) << "no panel before the call is active";
  tap("lite-close-rovivev-ivoza");
  harness_->navigator().maybePop();
  harness_->settle();
  EXPECT_TRUE(stillOpen());
  line_.client->lastCall()->setState("active");
  harness_->settle();
  EXPECT_TRUE(shown("lite-in-call-panel")) << "the panel covers the page at once";
  tap("in-call-end-call");
  harness_->settle();
  EXPECT_FALSE(desktop_->state().callPanelOpen()) << "the call ended";
  EXPECT_FALSE(shown("lite-active-call"));

  tap("lite-close-rovivev-ivoza");
  EXPECT_FALSE(stillOpen()) << "the keypad's back leaves the phone";
}

TEST_F(LiteDesktopTest, AsTheDesktopAPageReturnsToTheWallpaperAndTheWallpaperLeaves) {
  open();
  EXPECT_TRUE(shown("lite-desktop-welcome"));
  tap("lite-dock-calls");
  EXPECT_TRUE(showsText(root(), "DESKTOP"));
  EXPECT_FALSE(shown("lite-desktop-welcome"));
  harness_->navigator().maybePop();
  harness_->settle();
  EXPECT_TRUE(stillOpen()) << "a system back on a page stays in the desktop";
  EXPECT_TRUE(shown("lite-desktop-welcome"));
  tap("lite-dock-messages");
  tap("lite-close-tamblo-messages");
  EXPECT_TRUE(shown("lite-desktop-welcome"));

  // Nothing of the desktop opens the apps page; the launcher reaches settings and the tools.
  desktop_->state().open(LiteDestination::apps);
  harness_->settle();
  tap("lite-app-ostrel");
  EXPECT_EQ(desktop_->state().destination(), LiteDestination::ostrel);
  findRow(root(), "native-ostrel-system-diagnostics");
  harness_->settle();
  tap("native-ostrel-system-diagnostics");
  EXPECT_EQ(desktop_->state().destination(), LiteDestination::settings);
  tap("lite-close-settings-&-diagnostics");
  EXPECT_TRUE(shown("lite-desktop-welcome"));
  tap("lite-desktop-back");
  EXPECT_FALSE(stillOpen());
}

TEST_F(LiteDesktopTest, AskedForBothThePhoneAndMessagesItOpensOnMessagesWhoseBackLeaves) {
  open({.phoneMode = true, .messagesMode = true});
  EXPECT_TRUE(shown("lite-message-send"));
  EXPECT_TRUE(showsText(root(), "BACK"));
  tap("lite-close-tamblo-messages");
  EXPECT_FALSE(stillOpen());
}

TEST_F(LiteDesktopTest, DialledCallsAreNormalisedAndOnlyDeleteAndCallPlayThePress) {
  line_.registerReady();
  open({.phoneMode = true});
  for (const char* key : {"lite-dial-5", "lite-dial-5", "lite-dial-5", "lite-dial-1", "lite-dial-2",
                          "lite-dial-3", "lite-dial-4", "lite-dial-5", "lite-dial-6", "lite-dial-7", "lite-dial-9"}) {
    tap(key);
  }
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::primaryPress), 0) << "keys are silent";
  tap("lite-call-backspace");
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::primaryPress), 1);
  EXPECT_EQ(desktop_->state().dialController().text(), "5551234567");
  tap("lite-call-action");
  ASSERT_TRUE(pumpUntil([&] { return !line_.client->invites.empty(); }, "the call is placed"));
  EXPECT_EQ(line_.client->invites[0].destinationNumber, "+15551234567");
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::primaryPress), 2);
  harness_->settle();
  EXPECT_TRUE(showsText(root(), "END CALL"));

  // During the call the keys are tones and the number stays.
  line_.client->lastCall()->setState("active");
  harness_->settle();
  tap("lite-dial-8");
  EXPECT_EQ(line_.client->lastCall()->tones, std::vector<std::string>{"8"});
  EXPECT_EQ(desktop_->state().dialController().text(), "5551234567");
}

TEST_F(LiteDesktopTest, TheEdgeHandleOpensOnADragUpdateOfMoreThanThreePixelsLeft) {
  open({.phoneMode = true});
  EXPECT_FALSE(shown("in-call-edge-handle"));
  line_.callOut("active");
  harness_->settle();
  Gtk::Widget& handle = find<Gtk::Widget>(root(), "in-call-edge-handle");
  const WindowPoint centre = pointOnScreen(handle);
  const struct {
    double step;
    bool opens;
  } cases[] = {{3, false}, {-3, false}, {-4, true}};
  std::uint32_t time = 1000;
  for (const auto& c : cases) {
    touch(handle, TouchPhase::begin, 7, centre, time);
    touch(handle, TouchPhase::update, 7, {centre.x + c.step, centre.y}, time + 16);
    touch(handle, TouchPhase::update, 7, {centre.x + 2 * c.step, centre.y}, time + 32);
    touch(handle, TouchPhase::end, 7, {centre.x + 2 * c.step, centre.y}, time + 48);
    time += 500;
    harness_->settle();
    EXPECT_EQ(desktop_->state().callPanelOpen(), c.opens) << c.step;
  }
  EXPECT_TRUE(shown("lite-in-call-panel"));
}

TEST_F(LiteDesktopTest, MessagesKeepTheDraftRefuseTheThreeHundredSixtyFirstCharacterAndSendNothing) {
  open();
  tap("lite-dock-messages");
  Gtk::Widget& draft = find<Gtk::Widget>(root(), "lite-message-draft");
  typeInto(draft, "   ");
  tap("lite-message-send");
  EXPECT_TRUE(showsText(root(), "Write a message first. Nothing was sent."));
  EXPECT_EQ(desktop_->state().draftController().text(), "   ");
  typeInto(find<Gtk::Widget>(root(), "lite-message-draft"), "Hi");
  harness_->settle();
  EXPECT_FALSE(showsText(root(), "Write a message first. Nothing was sent.")) << "typing clears the notice";
  tap("lite-message-send");
  EXPECT_TRUE(showsText(root(), lite::kNotSentMessage));
  tap("lite-segment-sms");
  EXPECT_EQ(text("lite-message-heading"), "SMS ADAPTER OFFLINE");
  EXPECT_FALSE(showsText(root(), lite::kNotSentMessage));
  EXPECT_EQ(desktop_->state().draftController().text(), "   Hi");

  desktop_->state().draftController().setText(std::string(359, 'a'));
  harness_->settle();
  typeInto(find<Gtk::Widget>(root(), "lite-message-draft"), "bc");
  const std::string kept = desktop_->state().draftController().text();
  EXPECT_EQ(kept.size(), 360u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), 'b'), 1);
  EXPECT_EQ(kept.find('c'), std::string::npos) << "the 361st character is refused";
}

TEST_F(LiteDesktopTest, ChillModeTellsTheHomeOnceAndThePillFollows) {
  open();
  EXPECT_TRUE(showsText(find<Gtk::Widget>(root(), "lite-desktop-mode"), "BALANCED"));
  desktop_->state().open(LiteDestination::settings);
  harness_->settle();
  diro::testing::tap(find<Gtk::Switch>(root(), "lite-efficiency-switch"));
  harness_->settle();
  EXPECT_EQ(modeChanges_, std::vector<bool>{true});
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::toggleEnabled), 1);
  EXPECT_EQ(text("lite-efficiency-subtitle"), "Longer battery life \u2022 cooler \u2022 30 FPS target");
  desktop_->updateEfficiencyMode(true);
  harness_->settle();
  EXPECT_EQ(modeChanges_, std::vector<bool>{true}) << "the same value calls nothing";
  tap("lite-close-settings-&-diagnostics");
  EXPECT_TRUE(showsText(find<Gtk::Widget>(root(), "lite-desktop-mode"), "CHILL MODE"));
}

TEST_F(LiteDesktopTest, TheDockHidesWhileTheKeyboardIsUp) {
  open();
  ui::MediaQuery media;
  media.update({.width = 360, .height = 720});
  auto attached = media.attachTo(harness_->root());
  // The desktop reads the query it finds when it starts: open it again under this one.
  harness_->navigator().pop();
  harness_->settle();
  DiroLiteDesktopOptions options{.auth = account_.controller, .voice = line_.voice, .clock = &clock_, .zone = &zone_};
  desktop_ = &harness_->open(std::make_unique<DiroLiteDesktop>(std::move(options)));
  harness_->settle();
  EXPECT_TRUE(desktop_->dockShown());
  ui::MediaQueryData up{.width = 360, .height = 720};
  up.viewInsets.bottom = 280;
  media.update(up);
  harness_->settle();
  EXPECT_FALSE(desktop_->dockShown());
  EXPECT_FALSE(shown("lite-dock-calls"));
}

TEST_F(LiteDesktopTest, Screenshots) {
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    account_.backend.function("getTambloClientToken", [](const diro::testing::FakeCallableRequest&) {
      return diro::testing::FakeFirebaseBackend::result({{"token", "t"}, {"phoneNumber", "+12125550100"}});
    });
    open({.look = {.width = 1440, .height = 900, .presentation = &look}});
    saveScreenshot(harness_->window().window(), look.screenshotName("lite-desktop-welcome-1440x900"));
    harness_->navigator().pop();
    harness_.reset();
  }
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    open({.phoneMode = true, .look = {.presentation = &look}});
    if (line_.voice->current().stage != sound::DiroCallStage::active) line_.callOut("active");
    harness_->settle();
    saveScreenshot(harness_->window().window(), look.screenshotName("lite-phone-call-360x720"));
    harness_->navigator().pop();
    harness_.reset();
  }
}

}  // namespace
}  // namespace diro::desktop
