// The real home as the root runs it: the destinations it opens (as tabs of the tab host, or
// pushed where there is none), the ways back, and a change of user.

#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/real_home.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/desktop/pages/lite_desktop.h>
#include <diro/devices/pages/diro_calculator_page.h>
#include <diro/games/pages/seven_game_page.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <diro/sound/call_audio_router.h>
#include <diro/sound/testing/scripted_calling_client.h>

#include "real_home_fixture.h"
#include "root_test_support.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::shell {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::pumpFrame;
using diro::testing::pumpUntil;
using platform::runUntilComplete;

using home_testing::Accounts;
using home_testing::kPassword;

class RealHomeTest : public home_testing::RealHomeFixture {};

TEST_F(RealHomeTest, UnsupportedIdsFailWithTheirSentenceAndAcceptedOnesOpenNothing) {
  for (const char* id : {"os/hub", "utility/desktop", "games/chess", "nowhere"}) {
    SCOPED_TRACE(id);
    try {
      runUntilComplete(home->openRingPressDestination(id));
      ADD_FAILURE() << "opened";
    } catch (const StateError& error) {
      EXPECT_EQ(std::string(error.what()), "Ring Press destination \"" + std::string(id) + "\" has no Linux route.");
    }
  }
  for (const char* id : {"ostrel/chat/device", "system/settings", "utility/diro-browser"}) {
    open(id);
    EXPECT_EQ(routes(), 1u) << id << " opens nothing";
  }
}

// Without a tab host a page is pushed in the route frame; home ids pop back to the first route
// and select their persona pane; the frame's home button goes back to the dashboard.
TEST_F(RealHomeTest, PagesArePushedInTheRouteFrameAndTheHomeIdsAndButtonGoBack) {
  open("utility/calculator");
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(dynamic_cast<devices::DiroCalculatorPage*>(
                &dynamic_cast<dashboard::DiroDashRouteFrame&>(find(window, "diro-route-frame")).page()),
            nullptr);
  open("games/memory");
  ASSERT_EQ(routes(), 3u);
  auto* game = dynamic_cast<games::SevenGamePage*>(&dynamic_cast<dashboard::DiroDashRouteFrame&>(
      *dynamic_cast<ui::PageRoute&>(*navigator.history().back()).page()).page());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->kind(), games::GameKind::memory);
  EXPECT_EQ(maybeFind(window, "diro-placeholder-page"), nullptr);

  open("home/word");
  EXPECT_EQ(routes(), 1u) << "every pushed page is gone";
  EXPECT_EQ(home->selectedPane(), 1);

  open("os/university");
  ASSERT_EQ(routes(), 2u);
  diro::testing::press(window, "dash-route-home");
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the way back to the dashboard"));
  EXPECT_EQ(home->selectedPane(), 0);
}

// The Bible's destination (and the scripture card's "Open the Bible", which shows on a wide
// screen only) open the Lite Bible reader's shelf.
TEST_F(RealHomeTest, TheBibleDestinationOpensTheLiteBible) {
  open("faith/bible");
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(maybeFind(window, "bible-shelf"), nullptr);
}

// The source route the home gives an assistant's pages opens nothing on this phone, not even
// for the signed-in user who owns it.
TEST_F(RealHomeTest, TheProtectedSourceRouteOpensNoLink) {
  accounts.signIn("alice");
  waitUntilTheSignInsPagesClosed();
  pumpFrame(window.window());
  const std::optional<std::string> uid = accounts.controller->uid();
  ASSERT_TRUE(uid.has_value());
  for (const std::string& owner : {*uid, std::string("someone-else")}) {
    SCOPED_TRACE(owner);
    try {
      runUntilComplete(home->protectedSourceRoute(owner).open("https://example.org/paper"));
      FAIL() << "a link was opened";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Remote source browsing is unavailable.");
    }
  }
}

// The home shows the dashboard: its persona tabs select the chats as the home ids do (with the
// switch's sound), its Temple button opens the temple suite.
TEST_F(RealHomeTest, TheDashboardsTabsSelectTheChatsAndItsTempleButtonOpensTheSuite) {
  ASSERT_NE(maybeFind(window, "diro-home-dashboard"), nullptr);
  EXPECT_NE(maybeFind(window, "chat-composer-kaelo"), nullptr);
  diro::testing::press(window, "dash-persona-0-2");
  EXPECT_EQ(home->selectedPane(), 2);
  EXPECT_EQ(played(sound::DiroOsSoundEvent::navigationSwitched), 1);
  EXPECT_NE(maybeFind(window, "chat-composer-god"), nullptr);
  diro::testing::press(window, "dash-temple");
  ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "the temple suite's page"));
  EXPECT_NE(maybeFind(window, "temple-suite"), nullptr) << "the suite, not a placeholder";
}

// A service chat opens as a page, the "bible" one on the dark ground, and its back closes it;
// the verse-reveal step shows the verse it is given.
TEST_F(RealHomeTest, ServiceChatsOpenAsPagesAndCloseThemselves) {
  const struct {
    const char* id;
    bool dark;
  } cases[] = {{"bible", true}, {"chef", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    home->openServiceChat("chat", c.id, "Service", {.initialDraft = "A question"});
    ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "the chat's page"));
    EXPECT_EQ(maybeFind(window, "service-chat-ground") != nullptr, c.dark);
    ASSERT_NE(maybeFind(window, std::string("chat-composer-") + c.id), nullptr);
    diro::testing::press(window, std::string("back-from-") + c.id);
    ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the chat closed by its back"));
  }
  EXPECT_EQ(runUntilComplete(home->revealBibleVerse("In the beginning")), "In the beginning");
}

// A link the computer's browser could not open is reported, for four seconds, only to the user
// who asked for it.
TEST_F(RealHomeTest, ALinkThatWouldNotOpenIsReportedOnlyToTheUserWhoAskedForIt) {
  const struct {
    const char* owner;
    bool told;
  } cases[] = {{"", true}, {"someone-else", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    runUntilComplete(home->openProtectedSource("https://example.org/source", c.owner));
    diro::testing::pump();
    EXPECT_EQ(maybeFind(window, "diro-home-source-failure") != nullptr, c.told);
    clock.advance(std::chrono::milliseconds(4000));
    diro::testing::pump();
    EXPECT_EQ(maybeFind(window, "diro-home-source-failure"), nullptr) << "gone after four seconds";
  }
  EXPECT_EQ(openedLinks, (std::vector<std::string>{"https://example.org/source", "https://example.org/source"}));
}

// The Kaelo chat files its conversation in the journal: directly while the journal is open;
// while it is locked the journal page opens with the conversation as its draft, and closing
// that page files nothing.
TEST_F(RealHomeTest, AConversationIsFiledInTheOpenJournalOrOffersTheJournalPageWhileLocked) {
  accounts::testing::FakeConversationFunctions conversations(accounts.backend);
  conversations.seed(accounts.alice, "kaelo", {{"user", "Good morning"}, {"assistant", "Good morning to you."}});
  accounts.signIn("alice");
  ASSERT_TRUE(pumpUntil([&] { return diro::testing::showsText(window, "Good morning to you."); }, "the conversation"));
  waitUntilTheSignInsPagesClosed();
  ASSERT_EQ(diro::testing::failureOf(journal.setup("2468")), "");
  pumpFrame(window.window());
  // The save button goes while the conversation is filed: a plain tap, not a press that
  // checks the button took it.
  diro::testing::tap(find(window, "dash-chat-save"));
  ASSERT_TRUE(pumpUntil([&] { return journal.entries()->size() == 1; }, "the conversation filed"));
  EXPECT_EQ(journal.entries()->front().source, "kaelo");
  EXPECT_EQ(journal.entries()->front().text, "Living Kaelo\n\nYou: Good morning\n\nLiving Kaelo: Good morning to you.");
  ASSERT_TRUE(pumpUntil([&] { return diro::testing::showsText(window, "Saved to Journal."); }, "the notice"));

  journal.lock();
  diro::testing::tap(find(window, "dash-chat-save"));
  ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "the journal page"));
  EXPECT_NE(maybeFind(window, "journal-page"), nullptr);
  runUntilComplete(home->closeWorkspacePage());
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the journal page closed"));
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
  // The closed page answered "not saved": the pane is free to offer the journal again.
  diro::testing::tap(find(window, "dash-chat-save"));
  ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "the journal page again"));
  runUntilComplete(home->closeWorkspacePage());
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the journal page closed again"));
}

// A change of user reaches the home once per change and closes what was opened above it after
// the next frame; a token refresh of the same user changes nothing; the shared services stay.
TEST_F(RealHomeTest, AChangeOfUserReplacesTheIdentityOnceAndClosesThePagesAboveTheHome) {
  sound::DiroRadioController* radio = &home->radio();
  devices::DiroAppsController* apps = &home->apps();
  maps::DiroLocationService* location = &home->locationService();
  open("utility/calculator");
  ASSERT_EQ(routes(), 2u);

  accounts.signIn("alice");
  EXPECT_EQ(home->identityReplacements(), 1);
  EXPECT_EQ(routes(), 2u) << "the pages go after the next frame";
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the pages above the home closing"));

  runUntilComplete(accounts.controller->restore());
  pumpFrame(window.window());
  EXPECT_EQ(accounts.controller->uid(), accounts.alice);
  EXPECT_EQ(home->identityReplacements(), 1) << "a token refresh is no change of user";

  open("games/menu");
  accounts.signIn("bob");
  EXPECT_EQ(home->identityReplacements(), 2);
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "bob's home"));
  EXPECT_EQ(&home->radio(), radio);
  EXPECT_EQ(&home->apps(), apps);
  EXPECT_EQ(&home->locationService(), location);
}

TEST_F(RealHomeTest, TheComingSoonNoticeNamesWhatWaitsForItsAdapter) {
  home->showComingSoon("Kaelo Wallet");
  pumpFrame(window.window());
  auto& notice = find(window, "diro-home-coming-soon");
  std::vector<std::string> texts;
  std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.push_back(label->get_text());
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) visit(*child);
    }
  };
  visit(notice);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Kaelo Wallet is ready for its account data adapter."), texts.end());
}

// An incoming call rings at once and every 2 s, plays its sound once and gets one dialog;
// answering stops the ringing, the call's connection plays its sound and the phone opens.
TEST_F(RealHomeTest, AnIncomingCallRingsGetsItsDialogAndAnsweringOpensThePhone) {
  registerPhone();
  invite("call-1", "+14155550123");
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callIncoming), 1);
  EXPECT_EQ(home->radio().status(), "Paused for phone call");
  ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }, "the incoming-call dialog"));
  const std::vector<std::string> texts = dialogTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "INCOMING BLESSED CALL"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "+14155550123"), texts.end());
  clock.advance(std::chrono::milliseconds(2000));
  EXPECT_EQ(alerts, 2);
  clock.advance(std::chrono::milliseconds(4000));
  EXPECT_EQ(alerts, 4);

  diro::testing::press(window, "diro-incoming-call-answer");
  ASSERT_TRUE(pumpUntil([&] { return calls->lastCall() != nullptr; }, "the call accepted"));
  calls->lastCall()->setState("active");
  ASSERT_TRUE(pumpUntil([&] { return routes() == 2u && !dialogShown(); }, "the phone opening"));
  EXPECT_EQ(home->voice().current().stage, sound::DiroCallStage::active);
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callConnected), 1);
  EXPECT_NE(dynamic_cast<desktop::DiroLiteDesktop*>(
                &dynamic_cast<dashboard::DiroDashRouteFrame&>(find(window, "diro-route-frame")).page()),
            nullptr);
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "lite-active-call") != nullptr; }, "the call on the phone's calls page"));
  clock.advance(std::chrono::milliseconds(6000));
  EXPECT_EQ(alerts, 4) << "the ringing stopped";
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callIncoming), 1);

  home->voice().hangUp();
  diro::testing::pump();
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callEnded), 1);
  EXPECT_EQ(home->radio().status(), "Paused") << "no automatic resume";
}

// The dialog belongs to its call: when that caller hangs up it goes, and the next caller gets a
// dialog of their own with their own number.
TEST_F(RealHomeTest, ACallerHangingUpClosesTheDialogAndTheNextCallerGetsTheirOwn) {
  invite("call-1", "+14155550123");
  ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }, "the first dialog"));
  calls->deliver({.method = sound::DiroCallingSocketMessage::kBye, .byeCallId = std::string("call-1"), .sipCode = 487});
  ASSERT_TRUE(pumpUntil([&] { return !dialogShown(); }, "the first dialog closing"));
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callEnded), 1);
  const int rung = alerts;
  clock.advance(std::chrono::milliseconds(4000));
  EXPECT_EQ(alerts, rung) << "the ringing stopped with the call";

  invite("call-2", "+13105550100");
  ASSERT_TRUE(pumpUntil([&] { return dialogShown(); }, "the second dialog"));
  EXPECT_EQ(home->incomingCallDialogFor(), "call-2");
  const std::vector<std::string> texts = dialogTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "+13105550100"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "+14155550123"), texts.end());
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callIncoming), 2);

  diro::testing::press(window, "diro-incoming-call-decline");
  ASSERT_TRUE(pumpUntil([&] { return !dialogShown(); }, "the declined dialog closing"));
  EXPECT_EQ(calls->rejects, std::vector<std::string>{"call-2"});
  EXPECT_EQ(home->voice().current().stage, sound::DiroCallStage::ended);
  EXPECT_EQ(played(sound::DiroOsSoundEvent::callEnded), 2);
  EXPECT_EQ(routes(), 1u) << "declining opens nothing";
}

// In the root, the home is the tab host's home view and what it opens becomes a tab.
TEST(RealHomeInTheRootTest, WhatTheHomeOpensBecomesARetainedTab) {
  Accounts accounts;
  platform::ManualClock clock;
  diro::testing::TemporaryDirectory directory;
  diro::testing::TestWindow window(360, 720, clock);
  platform::PreferenceStore preferences(directory.path() / "preferences.json");
  wellbeing::DiroJournalStore journal{directory.path() / "journal", clock};
  OrvonixOsPinephoneApp::Setup setup;
  setup.session = std::make_shared<DiroAuthControllerSession>(accounts.controller);
  setup.deviceController = std::make_shared<testing_support::FakeDeviceController>();
  setup.clock = &clock;
  setup.preferences = &preferences;
  setup.journal = &journal;
  setup.stateHome = directory.path() / ".local/state";
  setup.homeBuilder = [&accounts, &clock](OrvonixOsPinephoneApp& root) {
    RealDiroHome::Setup home = RealDiroHome::Setup::from(root, accounts.controller);
    home.dependencies.clock = &clock;
    return std::make_unique<RealDiroHome>(std::move(home));
  };
  OrvonixOsPinephoneApp root(std::move(setup));
  window.show(root);
  auto* home = dynamic_cast<RealDiroHome*>(&root.tabHost().homeView());
  ASSERT_NE(home, nullptr);
  const std::size_t tabs = root.tabHost().tabCount();
  runUntilComplete(home->openRingPressDestination("utility/calculator"));
  ASSERT_TRUE(pumpUntil([&] { return root.tabHost().tabCount() == tabs + 1; }, "the calculator's tab"));
  EXPECT_EQ(root.rootNavigator().history().size(), 1u) << "a tab, not a pushed route";
  runUntilComplete(home->returnDashboardHome());
  ASSERT_TRUE(pumpUntil([&] { return root.tabHost().activeIndex() == 0; }, "the home tab"));
}

}  // namespace
}  // namespace diro::shell
