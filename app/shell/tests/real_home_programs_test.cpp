// The home's native programs as their users meet them: each program id opens its page (or the
// coming-soon notice), the Boost tools reach the chat service through a client of their own
// that is closed however the request ends, and System Sounds saves through the OS sound
// runtime with the sound that says what changed, or answers unavailable without one.

#include <diro/shell/real_home.h>

#include <diro/boost/native_adapters.h>
#include <diro/boost/pages/native_boost.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/desktop/pages/native_os_hub.h>
#include <diro/maps/pages/news_page.h>
#include <diro/messenger/pages/mail_page.h>
#include <diro/paint/pages/ostrel_paint_page.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/pages/native_profile_page.h>
#include <diro/programs/pages/native_wallet_page.h>
#include <diro/programs/pages/system_sounds_page.h>
#include <diro/shell/home_system_sounds.h>
#include <diro/accounts/render_chat_client.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/testing/fake_chat_service.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/ui/editable_text.h>
#include <diro/university/pages/lite_university.h>
#include <diro/vuruza/pages/diro_simple_calendar.h>

#include "real_home_fixture.h"

#include <gtest/gtest.h>

namespace diro::shell {

// What the tests reach of the home's program group.
class RealHomeProgramsAccess {
 public:
  static void open(RealDiroHome& home, const std::string& kind, std::string name, std::string argument = {}) {
    const auto k = kind == "page" ? DiroRealHomeTarget::Kind::page : DiroRealHomeTarget::Kind::opener;
    home.openTarget(DiroRealHomeTarget{k, name, std::move(argument)}, name);
  }
  static boost::DiroNativeBoostMissionInputAdapters boost(RealDiroHome& home) { return home.connectedBoostAdapters(); }
  static programs::DiroCanonicalProfileAdapters profile(RealDiroHome& home) { return home.connectedProfileAdapters(); }
  static void useChatClients(RealDiroHome& home, decltype(RealDiroHome::Dependencies::boostChatClient) make) {
    home.setup_.dependencies.boostChatClient = std::move(make);
  }
};

namespace {

using accounts::DiroRenderChatClient;
using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::pumpFrame;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using platform::runUntilComplete;
using programs::DiroCanonicalAdapterState;
using sound::DiroOsSoundEvent;
using Access = RealHomeProgramsAccess;

class RealHomeProgramsTest : public home_testing::RealHomeFixture {
 protected:
  RealHomeProgramsTest() {
    Access::useChatClients(*home, [this](std::function<platform::Task<std::string>()> token) {
      auto client = std::make_shared<DiroRenderChatClient>(
          std::move(token),
          DiroRenderChatClient::Dependencies{.origin = chat.origin(), .makeHttpClient = chat.httpClientFactory()});
      clients.push_back(client);
      return client;
    });
  }

  // Signed in, once the change of user has closed what was above the home (after a frame).
  void signInAlice() {
    accounts.signIn("alice");
    ASSERT_EQ(home->identityReplacements(), 1);
    pumpFrame(window.window());
    pumpFrame(window.window());
    diro::testing::pump();
  }
  // The page of type W in the route frame on top, or null.
  template <class W>
  W* shown() {
    auto* route = dynamic_cast<ui::PageRoute*>(navigator.currentRoute().get());
    return route && route->page() ? diro::testing::firstOfType<W>(*route->page()) : nullptr;
  }
  void backToHome() {
    navigator.popUntil([](const ui::Route& route) { return route.isFirst(); });
    diro::testing::pump();
  }
  void openTarget(const std::string& kind, const std::string& name, const std::string& argument = {}) {
    Access::open(*home, kind, name, argument);
    diro::testing::pump();
    pumpFrame(window.window());
  }
  bool allClosed() const {
    return std::all_of(clients.begin(), clients.end(), [](const auto& client) { return client->isClosed(); });
  }

  diro::testing::FakeChatService chat;
  std::vector<std::shared_ptr<DiroRenderChatClient>> clients;
};

// The launchers' program ids and the openers the other groups use each open their page in the
// route frame; a program with no builder opens nothing and says so.
TEST_F(RealHomeProgramsTest, EachProgramOpensItsPageAndOneWithoutABuilderShowsTheNotice) {
  const auto university = [&]() -> university::DiroLiteUniversity* {
    auto* theme = shown<dashboard::DiroDreamAreaTheme>();
    if (!theme || theme->areaId() != "codex-university") return nullptr;
    return diro::testing::firstOfType<university::DiroLiteUniversity>(*theme);
  };
  open("os/university");
  ASSERT_NE(university(), nullptr);
  EXPECT_EQ(university()->message(), "Sign in to begin Quorith University.") << "no service while signed out";
  backToHome();

  signInAlice();
  struct Case {
    std::string id;
    std::function<bool()> isPage;
  };
  const std::vector<Case> cases = {
      {"os/profile", [&] { return shown<programs::DiroNativeProfilePage>() != nullptr; }},
      {"os/mail", [&] { return shown<messenger::DiroMailPage>() != nullptr; }},
      {"os/calendar", [&] { return shown<vuruza::DiroSimpleCalendar>() != nullptr; }},
      {"os/paint", [&] { return shown<paint::DiroOstrelPaintPage>() != nullptr; }},
      {"os/news", [&] { return shown<maps::DiroNewsPage>() != nullptr; }},
      {"os/university",
       [&] { return university() && university()->message() != "Sign in to begin Quorith University."; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    open(c.id);
    ASSERT_EQ(routes(), 2u);
    EXPECT_TRUE(c.isPage());
    backToHome();
  }

  openTarget("opener", "_openNativeProgram", "program: wallet");
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(shown<programs::DiroNativeWalletPage>(), nullptr) << "the personal wallet page";
  backToHome();

  openTarget("opener", "_openNativeProgram", "program: kaeloOnline");
  EXPECT_EQ(routes(), 1u) << "nothing opens";
  EXPECT_TRUE(showsText(find(window, "diro-home-coming-soon"), "Kaelo Online is ready for its account data adapter."));
}

// The profile program over the community connection of the user signed in: that user's
// stored profile fills the page, and a save writes their document and keeps its other fields.
TEST_F(RealHomeProgramsTest, TheProfileLoadsAndSavesTheSignedInUsersDocument) {
  const std::string document = "users/" + accounts.alice;
  accounts.backend.firestore().seed(document, {{"uid", accounts.alice}, {"displayName", "Alice"},
                                               {"templeName", "Salem"}, {"ringCount", 12}});
  signInAlice();
  ASSERT_TRUE(pumpUntil([&] {
    return home->community() && home->community()->binding && home->community()->ownerUid == accounts.alice;
  }, "alice's community connection"));
  open("os/profile");
  ASSERT_EQ(routes(), 2u);
  auto field = [&](const std::string& key) {
    return dynamic_cast<ui::EditableText&>(find(window, key, ui::Reach::all)).controller().text();
  };
  ASSERT_TRUE(pumpUntil([&] { return field("profile-display-name") == "Alice"; }, "the stored profile"));
  EXPECT_EQ(field("profile-temple-name"), "Salem");

  diro::testing::typeInto(find(window, "profile-about-me"), "Hello");
  diro::testing::press(findRow(window, "profile-keep-session"), "profile-keep-session");
  ASSERT_TRUE(pumpUntil([&] { return showsText(window, "Shared profile saved."); }, "the save"));
  const platform::Json stored = accounts.backend.firestore().document(document)->plain();
  EXPECT_EQ(stored["aboutMe"], "Hello");
  EXPECT_EQ(stored["displayName"], "Alice");
  EXPECT_EQ(stored["ringCount"], 12);
}

// The program hub frames every program it has a builder for; a tap on a tile opens that
// program's page above the hub, and the home button of a page in its scaffold leaves the hub.
TEST_F(RealHomeProgramsTest, TheHubConnectsTheProgramsAndATileOpensItsPage) {
  openTarget("page", "_buildNativeOsHub");
  ASSERT_EQ(routes(), 2u);
  auto* hub = shown<desktop::DiroNativeOsHub>();
  ASSERT_NE(hub, nullptr);
  for (DiroNativeProgram program : {DiroNativeProgram::profile, DiroNativeProgram::wallet, DiroNativeProgram::mail,
                                    DiroNativeProgram::boost, DiroNativeProgram::missionary, DiroNativeProgram::doorways,
                                    DiroNativeProgram::orvonixMaps, DiroNativeProgram::university, DiroNativeProgram::news,
                                    DiroNativeProgram::diagnosticsSettings}) {
    EXPECT_TRUE(hub->connected(program)) << infoOf(program).id;
  }
  diro::testing::press(dynamic_cast<Gtk::Button&>(findRow(window, "native-os-program-wallet")));
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the wallet above the hub"));
  EXPECT_NE(shown<programs::DiroNativeWalletPage>(), nullptr);
  EXPECT_TRUE(navigator.maybePop());
  ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "back on the hub"));

  // The news opens in the hub's own scaffold, whose home button closes the hub too.
  diro::testing::press(dynamic_cast<Gtk::Button&>(findRow(window, "native-os-program-news")));
  ASSERT_TRUE(pumpUntil([&] { return shown<maps::DiroNewsPage>() != nullptr; }, "the news in the hub's scaffold"));
  diro::testing::press(window, "diro-phone-home");
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the home"));
}

// The assistant's Boost menu as a user meets it: a tool opened from the menu, a request typed
// and BEGIN pressed reach the tool's path of the chat service; the system back goes to the
// menu, then leaves the program.
TEST_F(RealHomeProgramsTest, AToolOfTheBoostMenuAsksTheChatServiceAndBackLeavesTheProgram) {
  signInAlice();
  open("ostrel/boost");
  ASSERT_EQ(routes(), 2u);
  auto* boost = shown<boost::DiroNativeBoost>();
  ASSERT_NE(boost, nullptr);
  findRow(window, "native-boost-open-priority");
  diro::testing::press(window, "native-boost-open-priority");
  ASSERT_EQ(boost->workspace(), "priority");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "native-boost-input-priority") != nullptr; }, "the tool page"));
  diro::testing::typeInto(find(findRow(window, "native-boost-input-priority"), "native-boost-input-priority-input"),
                          "Call the bank");
  diro::testing::press(findRow(window, "native-boost-prepare-priority"), "native-boost-prepare-priority");
  ASSERT_TRUE(pumpUntil([&] { return chat.requestCount("/private/boost/prioritization") == 1u; }, "the request"));
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "native-boost-local-output-text") != nullptr; }, "the reply"));
  EXPECT_EQ(find<Gtk::Label>(window, "native-boost-local-output-text").get_text(), "prioritization: Call the bank");
  ASSERT_TRUE(pumpUntil([&] { return allClosed(); }, "the request's client closed"));
  EXPECT_EQ(clients.size(), 1u);

  EXPECT_TRUE(navigator.maybePop());
  diro::testing::pump();
  EXPECT_EQ(boost->workspace(), "menu");
  EXPECT_EQ(routes(), 2u);
  EXPECT_TRUE(navigator.maybePop());
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the program left"));
}

// Every chat tool reaches its own path; the two report routes are not chat tools and make no
// request and no client; a failed request still closes its client.
TEST_F(RealHomeProgramsTest, TheBoostToolSlotReachesEachToolsPathAndClosesItsClient) {
  signInAlice();
  boost::DiroNativeBoostMissionInputAdapters adapters = Access::boost(*home);
  const std::vector<std::pair<std::string, std::string>> tools = {
      {"stress-management", "tension"},   {"raruz", "raruz"},         {"davodazi", "davodazi"},
      {"action", "action"},               {"simulator", "simulator"}, {"problem-solving", "reverser"},
      {"truth-detector", "truth"},        {"deep-thinking", "deepthinking"}, {"priority", "prioritization"}};
  for (const auto& [tool, path] : tools) {
    SCOPED_TRACE(tool);
    auto result = runUntilComplete(adapters.callBoostTool(tool, "My week"));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.message, "Connected response ready.");
    EXPECT_EQ(result.value, path + ": My week");
    EXPECT_EQ(chat.requestCount("/private/boost/" + path), 1u);
  }
  EXPECT_EQ(clients.size(), tools.size()) << "a client for each request";
  EXPECT_TRUE(allClosed());

  for (const char* report : {"boost-3d", "app-3d", "ministry"}) {
    SCOPED_TRACE(report);
    auto result = runUntilComplete(adapters.callBoostTool(report, "My week"));
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.message, "This Boost route is not connected.");
  }
  EXPECT_EQ(clients.size(), tools.size()) << "no client for a route that is not connected";
  EXPECT_EQ(chat.requestCount("/private/boost/quantum3d"), 0u);
  EXPECT_EQ(chat.requestCount(diro::testing::FakeChatService::kThreeDPath), 0u);

  chat.scriptNext("/private/boost/raruz", {.status = 503, .json = platform::OrderedJson{{"detail", "busy"}}});
  auto failed = runUntilComplete(adapters.callBoostTool("raruz", "My case"));
  EXPECT_FALSE(failed.succeeded());
  EXPECT_FALSE(failed.message.empty());
  EXPECT_EQ(failed.value, std::nullopt);
  EXPECT_TRUE(allClosed()) << "the failed request's client too";
}

// The nine phases and the master report go through one client, closed on success and on a
// phase that fails.
TEST_F(RealHomeProgramsTest, TheReportPipelineAnswersOneResultAndClosesItsClient) {
  signInAlice();
  boost::DiroNativeBoostMissionInputAdapters adapters = Access::boost(*home);
  auto request = [] {
    std::vector<std::string> phases;
    for (const auto& phase : boost::diroNumberedPipelinePhases()) phases.push_back(phase.id);
    return boost::DiroNativeReportRequest{.programId = "boost-3d", .request = "Plan the harvest", .phaseIds = phases};
  };
  auto done = runUntilComplete(adapters.runReportPipeline(request()));
  EXPECT_TRUE(done.succeeded());
  EXPECT_EQ(done.message, "All nine reports and the master report are ready and saved.");
  ASSERT_TRUE(done.value);
  EXPECT_EQ(done.value->phaseReports.size(), 9u);
  EXPECT_FALSE(done.value->masterReport.empty());
  EXPECT_EQ(chat.requestCount(diro::testing::FakeChatService::kThreeDPath), 10u);
  ASSERT_EQ(clients.size(), 1u);
  EXPECT_TRUE(clients[0]->isClosed());

  chat.scriptNext(diro::testing::FakeChatService::kThreeDPath, {.status = 500});
  auto failed = runUntilComplete(adapters.runReportPipeline(request()));
  EXPECT_FALSE(failed.succeeded());
  EXPECT_EQ(failed.message, "The connected 3D pipeline could not complete every report.");
  ASSERT_EQ(clients.size(), 2u);
  EXPECT_TRUE(clients[1]->isClosed());
}

// System Sounds opens silent on its route; choosing another theme saves it with the theme
// sound, a change of the volume alone with the commit sound, a failed save with the failure
// sound; the other operations answer with their sentences.
TEST_F(RealHomeProgramsTest, SystemSoundsSavesThroughTheRuntimeWithTheSoundOfWhatChanged) {
  open("system/system-sounds");
  ASSERT_EQ(routes(), 2u);
  ASSERT_NE(shown<programs::DiroSystemSoundsPage>(), nullptr);
  const std::optional<sound::DiroOsSoundRouteSettings> opened =
      sound::DiroOsSoundRouteSettings::of(*navigator.currentRoute());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->name, "/settings/system-sounds");
  EXPECT_TRUE(opened->silent);

  const int themeChanges = played(DiroOsSoundEvent::soundThemeChanged);
  const int commits = played(DiroOsSoundEvent::commitSucceeded);
  findRow(window, "os-sound-theme-lucid-card");
  diro::testing::tap(find(window, "os-sound-theme-lucid"));
  ASSERT_TRUE(pumpUntil([&] { return sounds->harness.engine->settings().theme == sound::DiroOsSoundTheme::lucid; },
                        "the theme saved"));
  ASSERT_TRUE(pumpUntil([&] { return played(DiroOsSoundEvent::soundThemeChanged) == themeChanges + 1; }, "the theme sound"));
  EXPECT_EQ(played(DiroOsSoundEvent::commitSucceeded), commits);

  programs::DiroCanonicalProfileAdapters adapters = Access::profile(*home);
  ASSERT_TRUE(adapters.soundSettings);
  EXPECT_EQ(adapters.soundSettings->theme, sound::DiroOsSoundTheme::lucid);
  sound::DiroOsSoundSettingsState quieter = *adapters.soundSettings;
  quieter.volume = 35;
  auto saved = runUntilComplete(adapters.commitSoundSettings(quieter));
  EXPECT_EQ(saved.state, DiroCanonicalAdapterState::success);
  EXPECT_EQ(saved.message, "System Sounds settings saved.");
  ASSERT_TRUE(saved.value);
  EXPECT_EQ(saved.value->volume, 35);
  ASSERT_TRUE(pumpUntil([&] { return played(DiroOsSoundEvent::commitSucceeded) == commits + 1; }, "the commit sound"));
  EXPECT_EQ(played(DiroOsSoundEvent::soundThemeChanged), themeChanges + 1);

  sounds->harness.persistFailure = "disk full";
  const int failures = played(DiroOsSoundEvent::operationFailed);
  quieter.volume = 20;
  auto refused = runUntilComplete(adapters.commitSoundSettings(quieter));
  EXPECT_EQ(refused.state, DiroCanonicalAdapterState::failed);
  EXPECT_EQ(refused.message, "System Sounds could not save that change.");
  EXPECT_EQ(sounds->harness.engine->settings().volume, 35);
  ASSERT_TRUE(pumpUntil([&] { return played(DiroOsSoundEvent::operationFailed) == failures + 1; }, "the failure sound"));
  sounds->harness.persistFailure.reset();

  auto preview = runUntilComplete(adapters.previewSoundTheme(sound::DiroOsSoundTheme::awake));
  EXPECT_EQ(preview.message, "Awake preview complete.");
  auto refreshed = runUntilComplete(adapters.refreshSoundDiagnostics());
  EXPECT_EQ(refreshed.message, "System Sounds diagnostics refreshed.");
  ASSERT_TRUE(refreshed.value);
  EXPECT_EQ(refreshed.value->settings.volume, 35);
}

// Without an OS sound runtime (no sound plug-in here) every System Sounds operation answers
// unavailable with the runtime's status, and the record carries no settings; a home without a
// sound stack yet says "not_ready".
TEST(HomeSystemSoundsTest, WithoutAnOsSoundRuntimeEveryOperationAnswersUnavailable) {
  std::shared_ptr<DiroHomeSoundStack> stack = DiroHomeSoundStack::create(DiroHomeSoundStack::Setup{
      .callBusy = [] { return false; }, .homeShown = [] { return true; }});
  stack->start();
  runUntilComplete(stack->osSoundReady());

  for (const auto& [given, status] : std::vector<std::pair<std::shared_ptr<DiroHomeSoundStack>, std::string>>{
           {stack, "sound_service_unavailable"}, {nullptr, "not_ready"}}) {
    SCOPED_TRACE(status);
    const std::string unavailable = "System Sounds are unavailable (" + status + ").";
    programs::DiroCanonicalProfileAdapters adapters;
    connectHomeSystemSounds(adapters, given);
    EXPECT_EQ(adapters.soundSettings, std::nullopt);
    EXPECT_EQ(adapters.soundDiagnostics, std::nullopt);
    auto saved = runUntilComplete(adapters.commitSoundSettings({}));
    EXPECT_EQ(saved.state, DiroCanonicalAdapterState::unavailable);
    EXPECT_EQ(saved.message, unavailable);
    for (auto result : {runUntilComplete(adapters.previewSoundTheme(sound::DiroOsSoundTheme::lucid)),
                        runUntilComplete(adapters.runEssentialSoundTest()),
                        runUntilComplete(adapters.stopEssentialSoundTest())}) {
      EXPECT_EQ(result.state, DiroCanonicalAdapterState::unavailable);
      EXPECT_EQ(result.message, unavailable);
    }
    auto refreshed = runUntilComplete(adapters.refreshSoundDiagnostics());
    EXPECT_EQ(refreshed.state, DiroCanonicalAdapterState::unavailable);
    EXPECT_EQ(refreshed.message, unavailable);
  }
  stack->dispose();
  runUntilComplete(stack->disposed());
}

}  // namespace
}  // namespace diro::shell
