#include <diro/testing/walk/walked_shell.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/platform/asset_bundle.h>
#include <diro/shell/pinephone_platform.h>
#include <diro/ui/application_fonts.h>
#include <diro/accounts/diro_username.h>
#include <diro/accounts/online/online_service.h>
#include <diro/accounts/render_chat_client.h>
#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_settings.h>
#include <diro/devices/diro_eye_tracking.h>
#include <diro/devices/diro_linux_apps.h>
#include <diro/maps/pages/map_tile_loader.h>
#include <diro/platform/http.h>
#include <diro/platform/preferences.h>
#include <diro/platform/task.h>
#include <diro/platform/unrouted_hosts.h>
#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/real_home.h>
#include <diro/shell/shell_session.h>
#include <diro/sound/call_audio_router.h>
#include <diro/sound/testing/phone_call_audio.h>
#include <diro/sound/testing/scripted_calling_client.h>
#include <diro/testing/fake_chat_service.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/fake_ostrel_backend.h>
#include <diro/testing/fake_public_library.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/wellbeing/journal_store.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <glib.h>

#include <utility>

namespace diro::testing {

namespace {

constexpr const char* kPassword = "correct horse";

std::string hostOf(const std::string& origin) {
  GUri* uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  if (uri) g_uri_unref(uri);
  return host;
}

// The map's tiles come from the program's own tile server.
std::string tileHost() { return hostOf(maps::DiroMapTileSettings::configured().origin); }

// The project's hosts, and beside them the tile server, which the same fake answers.
FakeFirebaseHosts backendHosts(const accounts::FirebaseProjectConfig& config) {
  FakeFirebaseHosts hosts = accounts::testing::fakeHostsFor(config);
  hosts.otherHosts.push_back(tileHost());
  return hosts;
}

// Every tile the same plain ground: a map with nothing drawn on it yet.
std::string blankTile() {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, 256, 256);
  auto context = Cairo::Context::create(surface);
  context->set_source_rgb(0.93, 0.92, 0.89);
  context->paint();
  std::string bytes;
  surface->write_to_png_stream([&bytes](const unsigned char* data, unsigned int length) {
    bytes.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  });
  return bytes;
}

// The walker's view of the markets: both rankings and the stale list empty.
const platform::Json& emptyMarketFeed() {
  static const platform::Json feed = {
      {"rankings", {{"projected", platform::Json::array()}, {"historical", platform::Json::array()}}},
      {"stale", platform::Json::array()}};
  return feed;
}

// No Linux apps installed (flatpak lists nothing).
platform::Task<devices::DiroLinuxAppsProcessResult> noFlatpakApps(std::vector<std::string>) {
  co_return devices::DiroLinuxAppsProcessResult{0, "", ""};
}

// The packaged assets and fonts of the program that the build makes, as the program's start
// takes them from its bundle.
bool useProgramBundle() {
  const std::filesystem::path assets = DIRO_WALK_BUNDLE_ASSETS;
  platform::AssetBundle::setRootForTesting(assets);
  shell::configurePinephoneImageCache();
  ui::addApplicationFonts(assets / "fonts");
  dashboard::DiroAlephMeshSource::setAssetsPath(assets);
  return true;
}

// A home of the walk's own for as long as it lives: what the shell keeps below HOME and the
// XDG folders (its history, the rewards' usage, saved sessions) starts empty in every walk and
// is not shared with walks that run beside it under the same test home.
struct OwnHome {
  TemporaryDirectory directory{"diro-walk-home"};
  std::string path(const char* below) const { return (directory.path() / below).string(); }
  ScopedEnvironment home{"HOME", directory.path().c_str()};
  ScopedEnvironment data{"XDG_DATA_HOME", path(".local/share").c_str()};
  ScopedEnvironment config{"XDG_CONFIG_HOME", path(".config").c_str()};
  ScopedEnvironment cache{"XDG_CACHE_HOME", path(".cache").c_str()};
  ScopedEnvironment state{"XDG_STATE_HOME", path(".local/state").c_str()};
};

}  // namespace

// In the order they depend on each other: the fakes and the stores first, the window, then
// the root that uses them all; destroyed the other way round.
struct WalkedShell::Parts {
  explicit Parts(WalkedShellOptions given)
      : bundle(useProgramBundle()),
        options(given),
        backend(backendHosts(config)),
        window(given.width, given.height, clock) {
    // Only loopback is ever contacted: a page that reaches for a host no fake stands in for is
    // refused at once, as when the phone is offline, through whichever client it asks (its own
    // too), and the walk hears of it.
    platform::refuseUnroutedHostsInEveryClient([this](const std::string& host) { refusedHosts.push_back(host); });
    // The walked pages list the user's shared recordings; the walker has none.
    backend.function("listDiroVeriVude", [](const FakeCallableRequest&) {
      return FakeFirebaseBackend::result({{"tracks", platform::Json::array()}});
    });
    // The markets page reads the published feed (a plain GET beside the functions).
    backend.requestFunction("zuVaderezuzFeed", [](const FakeCallableRequest&) {
      return ScriptedResponse::json(emptyMarketFeed());
    });
    backend.serveHost(tileHost(), [tile = blankTile()](const RecordedRequest&) {
      return ScriptedResponse::text(tile, 200, "image/png");
    });
    owner = backend.addAccount(accounts::DiroUsername::firebaseEmail("walker"), kPassword);
    controller = accounts::DiroAuthController::signedOut(accounts::testing::fakeBackendDependencies(backend, config));
    if (options.signedIn) {
      platform::runUntilComplete(controller->signIn("walker", kPassword));
    }
    sounds.harness.clock.advanceOnEveryReading();

    shell::OrvonixOsPinephoneApp::Setup setup;
    setup.session = std::make_shared<shell::DiroAuthControllerSession>(controller);
    setup.clock = &clock;
    setup.preferences = &preferences;
    setup.journal = &journal;
    setup.stateHome = home.path() / "state";
    setup.deviceController = nullptr;
    setup.homeBuilder = [this](shell::OrvonixOsPinephoneApp& root) {
      shell::RealDiroHome::Setup home = shell::RealDiroHome::Setup::from(root, controller);
      shell::RealDiroHome::Dependencies& d = home.dependencies;
      d.clock = &clock;
      d.callingClient = calls;
      d.callAudio = sound::testing::phoneCallAudio;
      d.alert = [] {};
      d.osSoundRuntime = std::make_shared<sound::DiroOsSoundRuntime>(sounds.harness.engine);
      d.ostrel = {.origin = ostrel.origin(), .httpClientFactory = ostrel.apiClientFactory()};
      d.onlineService = [this](std::shared_ptr<accounts::DiroAuthController> session) {
        return accounts::DiroOnlineService::forAccount(session, backend.httpClientFactory()(),
                                                       {.config = config, .clock = &clock});
      };
      d.boostChatClient = [this](std::function<platform::Task<std::string>()> token) {
        return std::make_shared<accounts::DiroRenderChatClient>(
            std::move(token), accounts::DiroRenderChatClient::Dependencies{
                                  .origin = chat.origin(), .clock = &clock, .makeHttpClient = chat.httpClientFactory()});
      };
      d.templePreferences = &preferences;
      d.eyeTracking = &eyeTracking;
      d.eyeTrackingHome = this->home.path().string();
      d.mapTiles = &tiles;
      d.codexLibrary = std::make_shared<codex::DiroCodexLibrary>(
          codex::DiroCodexLibrary::httpsFetcher({.makeHttpClient = publicLibraryBackend.httpClientFactory()}));
      d.linuxApps = std::make_shared<devices::DiroLinuxAppsService>(
          devices::DiroLinuxAppsDependencies{.runProcess = noFlatpakApps});
      auto built = std::make_unique<shell::RealDiroHome>(std::move(home));
      realHome = built.get();
      return built;
    };
    root = std::make_unique<shell::OrvonixOsPinephoneApp>(std::move(setup));
    root->presentation().onVisualStyleChanged()(options.style);
    root->presentation().onNightChanged()(options.night);
    window.show(*root);
    pumpFrame(window.window());
    if (!pumpUntil([&] { return realHome != nullptr && realHome->get_mapped(); }, "the home on screen",
                   std::chrono::seconds(20))) {
      throw ScreenTestFailure("The shell did not show its home.");
    }
  }
  ~Parts() {
    root.reset();
    pump();
    controller->dispose();
    platform::refuseUnroutedHostsInEveryClient({});
  }

  OwnHome ownHome;
  bool bundle;
  WalkedShellOptions options;
  accounts::FirebaseProjectConfig config = accounts::testing::testProjectConfig();
  FakeFirebaseBackend backend;
  FakeOstrelBackend ostrel;
  FakeChatService chat;
  // The chat panes' saved conversations, empty until the walker writes one.
  accounts::testing::FakeConversationFunctions conversations{backend};
  // The Codex's public library, a service of its own beside the project: nothing in its
  // catalogues and no work to find.
  FakeFirebaseBackend publicLibraryBackend{FakePublicLibrary::hosts(
      codex::DiroCodexSettings::libraryHost(), hostOf(codex::DiroCodexSettings::functionsOrigin()))};
  FakePublicLibrary publicLibrary{publicLibraryBackend, codex::DiroCodexSettings::libraryHost()};
  std::string owner;
  std::shared_ptr<accounts::DiroAuthController> controller;
  platform::ManualClock clock;
  TemporaryDirectory home;
  platform::PreferenceStore preferences{home.path() / "preferences.json"};
  wellbeing::DiroJournalStore journal{home.path() / "journal", clock};
  devices::DiroEyeTrackingController eyeTracking{
      {.preferenceFile = home.path() / ".local/share/diro/eye-tracking.json", .clock = &clock}};
  // The maps page's tiles, cached in the walk's own folder.
  maps::DiroMapTileLoader tiles{{.cacheDirectory = home.path() / "map-tiles", .http = backend.httpClientFactory()()}};
  std::shared_ptr<sound::testing::ScriptedCallingClient> calls = std::make_shared<sound::testing::ScriptedCallingClient>();
  struct Sounds {
    OsSoundEngineHarness harness;
  } sounds;
  TestWindow window;
  std::unique_ptr<shell::OrvonixOsPinephoneApp> root;
  shell::RealDiroHome* realHome = nullptr;
  // The "host:port" of every request refused since the last take.
  std::vector<std::string> refusedHosts;
};

WalkedShell::WalkedShell(WalkedShellOptions options) : parts_(std::make_unique<Parts>(options)) {}
WalkedShell::~WalkedShell() = default;

Gtk::Window& WalkedShell::window() { return parts_->window.window(); }
shell::OrvonixOsPinephoneApp& WalkedShell::root() { return *parts_->root; }
shell::RealDiroHome& WalkedShell::home() { return *parts_->realHome; }
platform::ManualClock& WalkedShell::clock() { return parts_->clock; }
const WalkedShellOptions& WalkedShell::options() const { return parts_->options; }
accounts::DiroAuthController& WalkedShell::session() { return *parts_->controller; }

std::vector<std::string> WalkedShell::takeRefusedHosts() { return std::exchange(parts_->refusedHosts, {}); }

void WalkedShell::present(dashboard::DiroDashVisualStyle style, bool night) {
  parts_->options.style = style;
  parts_->options.night = night;
  root().presentation().onVisualStyleChanged()(style);
  root().presentation().onNightChanged()(night);
  pump();
  pumpFrame(window());
}

}  // namespace diro::testing
