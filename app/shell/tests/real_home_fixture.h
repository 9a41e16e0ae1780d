#pragma once

// The real home alone under a navigator at 360 x 720, as a page that has no tab host above it,
// with two accounts on the loopback fake backend (signed out at first), a manual clock, a
// scripted calling client, a recording OS sound engine and a journal of its own. Tests of the
// home's openers derive from RealHomeFixture and reach the home through `home`.

#include <diro/shell/real_home.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/online/online_service.h>
#include <diro/devices/diro_eye_tracking.h>
#include <diro/devices/diro_linux_apps.h>
#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/rings/daily_activity_reporter.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_ostrel_backend.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/wellbeing/journal_store.h>

#include <diro/sound/call_audio_router.h>
#include <diro/sound/testing/phone_call_audio.h>
#include <diro/sound/testing/scripted_calling_client.h>

#include "root_test_support.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

namespace diro::shell::home_testing {

inline constexpr const char* kPassword = "correct horse";

// Two accounts on the loopback fake backend and a signed-out session controller.
struct Accounts {
  Accounts() : backend(accounts::testing::fakeHostsFor(config)) {
    alice = backend.addAccount(accounts::DiroUsername::firebaseEmail("alice"), kPassword);
    bob = backend.addAccount(accounts::DiroUsername::firebaseEmail("bob"), kPassword);
    controller = accounts::DiroAuthController::signedOut(accounts::testing::fakeBackendDependencies(backend, config));
  }
  ~Accounts() { controller->dispose(); }
  void signIn(const std::string& username) { ASSERT_TRUE(platform::runUntilComplete(controller->signIn(username, kPassword))); }

  accounts::FirebaseProjectConfig config = accounts::testing::testProjectConfig();
  diro::testing::FakeFirebaseBackend backend;
  std::string alice;
  std::string bob;
  std::shared_ptr<accounts::DiroAuthController> controller;
};

inline platform::Task<devices::DiroLinuxAppsProcessResult> flatpakOutput(std::string output) {
  co_return devices::DiroLinuxAppsProcessResult{0, std::move(output), ""};
}

// The home alone under a navigator, as a page that has no tab host above it; calls come from a
// scripted calling client, the OS sounds go to a recording engine and the alerts are counted.
class RealHomeFixture : public ::testing::Test {
 protected:
  RealHomeFixture() {
    RealDiroHome::Setup setup;
    setup.session = accounts.controller;
    setup.dependencies.clock = &clock;
    setup.dependencies.callingClient = calls;
    setup.dependencies.callAudio = sound::testing::phoneCallAudio;
    setup.dependencies.alert = [this] { ++alerts; };
    setup.dependencies.osSoundRuntime = std::make_shared<sound::DiroOsSoundRuntime>(sounds->harness.engine);
    setup.journal = &journal;
    setup.dailyActivity = &dailyActivity;
    setup.onChillModeChanged = [this](bool chill) { chillModes.push_back(chill); };
    setup.dependencies.openLink = [this](std::string link) -> platform::Task<void> {
      openedLinks.push_back(std::move(link));
      if (!linksOpen) throw StateError("Your computer browser could not open this address.");
      co_return;
    };
    // The per-user clients reach the fake assistant backend and the fake document database.
    setup.dependencies.ostrel = {.origin = ostrel.origin(), .httpClientFactory = ostrel.apiClientFactory()};
    setup.dependencies.onlineService = [this](std::shared_ptr<accounts::DiroAuthController> session) {
      return accounts::DiroOnlineService::forAccount(session, accounts.backend.httpClientFactory()(),
                                                     {.config = accounts.config, .clock = &clock});
    };
    setup.dependencies.templePreferences = &suitePreferences;
    setup.dependencies.eyeTracking = &eyeTracking;
    setup.dependencies.eyeTrackingHome = suiteHome.path().string();
    setup.dependencies.linuxApps = std::make_shared<devices::DiroLinuxAppsService>(devices::DiroLinuxAppsDependencies{
        .runProcess = [this](std::vector<std::string>) { return flatpakOutput(flatpakListing); }});
    auto built = std::make_unique<RealDiroHome>(std::move(setup));
    home = built.get();
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(built), ui::RouteSettings{"home", {}}));
    window.show(navigator);
    diro::testing::pumpFrame(window.window());
    // The OS sounds play once the sound stack runs, a frame or two after the home is shown.
    EXPECT_TRUE(diro::testing::pumpUntil([&] { return home->soundStack().osSoundRuntime() != nullptr; }, "the OS sounds"));
  }

  void open(const std::string& id) {
    platform::runUntilComplete(home->openRingPressDestination(id));
    diro::testing::pump();
    diro::testing::pumpFrame(window.window());
  }
  std::size_t routes() const { return navigator.history().size(); }
  // A change of user closes the pages above the home after the next frame (the account route
  // guard): until that frame the home alone is already the only route, so a wait for that alone
  // passes at once and the close then takes the page a test opens next.
  void waitUntilTheSignInsPagesClosed() {
    diro::testing::pumpFrame(window.window());
    diro::testing::pump();
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return routes() == 1u; }, "the sign-in's pages closed"));
  }

  void invite(const std::string& callId, const std::string& number) {
    calls->deliver({.method = sound::DiroCallingSocketMessage::kInvite,
                    .invitation = sound::DiroCallInvitation{callId, number, std::string("Caller")}});
    diro::testing::pump();
  }
  // Alice's phone registered with the calling service through the real phone service.
  void registerPhone() {
    accounts.backend.function("getTambloClientToken", [](const diro::testing::FakeCallableRequest&) {
      return diro::testing::FakeFirebaseBackend::result({{"token", "calling-token"}, {"phoneNumber", "+12125550100"}});
    });
    accounts.signIn("alice");
    bool registered = false;
    platform::spawn([](RealDiroHome* home, bool* done) -> platform::Task<void> {
      co_await home->voice().registerClient();
      *done = true;
    }(home, &registered));
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return !calls->connects.empty(); }, "the phone connecting"));
    calls->deliver({.method = sound::DiroCallingSocketMessage::kClientReady});
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return registered; }, "the phone registered"));
    ASSERT_TRUE(diro::testing::pumpUntil([&] { return routes() == 1u; }, "the sign-in's pages closed"));
  }
  bool dialogShown() { return diro::testing::maybeFind(window, "diro-incoming-call") != nullptr; }
  // The texts of the labels under the incoming-call dialog.
  std::vector<std::string> dialogTexts() {
    std::vector<std::string> texts;
    std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
      if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.push_back(label->get_text());
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) visit(*child);
      }
    };
    if (Gtk::Widget* dialog = diro::testing::maybeFind(window, "diro-incoming-call")) visit(*dialog);
    return texts;
  }
  int played(sound::DiroOsSoundEvent event) const { return sounds->count(event); }

  Accounts accounts;
  platform::ManualClock clock;
  diro::testing::FakeOstrelBackend ostrel;
  diro::testing::TemporaryDirectory journalHome;
  wellbeing::DiroJournalStore journal{journalHome.path() / "journal", clock};
  std::shared_ptr<sound::testing::ScriptedCallingClient> calls = std::make_shared<sound::testing::ScriptedCallingClient>();
  std::shared_ptr<testing_support::RecordingSoundEngine> sounds = std::make_shared<testing_support::RecordingSoundEngine>();
  int alerts = 0;
  // What the home asked the root's chill-mode callback, in order.
  std::vector<bool> chillModes;
  std::vector<std::string> openedLinks;
  // Whether the computer's browser opens the links it is given (it fails unless set).
  bool linksOpen = false;
  // The root's reporter, as the rewards portal is given it (no usage file).
  rings::DiroDailyActivityReporter dailyActivity{
      [this](std::string function, platform::Json data) {
        return accounts.controller->callAuthenticated(std::move(function), std::move(data));
      },
      [this] { return accounts.controller->uid(); },
      [this] { return accounts.controller->status() == accounts::DiroAuthStatus::signedIn; },
      [](const std::string&) { return std::optional<std::filesystem::path>(); },
      rings::DiroDailyActivityDependencies{.clock = &clock}};
  // The temple suite's own: its use counts' store, the gaze selection (off until a test writes
  // its preference) and the gaze worker's HOME; and what the fake flatpak lists as installed
  // ("id\tname\taarch64" lines), which the home's apps controller reads on refresh().
  diro::testing::TemporaryDirectory suiteHome;
  platform::PreferenceStore suitePreferences{suiteHome.path() / "preferences.json"};
  devices::DiroEyeTrackingController eyeTracking{
      {.preferenceFile = suiteHome.path() / ".local/share/diro/eye-tracking.json", .clock = &clock}};
  std::string flatpakListing;
  diro::testing::TestWindow window{360, 720, clock};
  ui::Navigator navigator;
  RealDiroHome* home = nullptr;
};

}  // namespace diro::shell::home_testing
