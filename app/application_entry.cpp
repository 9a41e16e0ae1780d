// The application's entry point; the engine calls it once the view exists.
#include <gtkmm.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/browser/io_ostrel_browser_transport.h>
#include <diro/codex/pages/codex_model_channel.h>
#include <diro/correction/dictavox.h>
#include <diro/correction/wendril_channel_engine.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/devices/diro_terminal.h>
#include <diro/media/youtube_playback_control.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>
#include <diro/platform/task.h>
#include <diro/shell/caffeinate.h>
#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/pinephone_platform.h>
#include <diro/shell/real_home.h>
#include <diro/ui/application_fonts.h>
#include <diro/ui/control_names.h>
#include <diro/ui/unseen_spinners.h>

#include "diro_engine/application_host.h"

#include <filesystem>

namespace {

using namespace diro;

// An automated run starts signed out with a session kept in memory; a build without its backend
// settings does the same, so the phone still starts and says why nobody can sign in.
std::shared_ptr<accounts::DiroAuthController> createSessionController() {
  if (shell::isAutomatedTestRun()) return accounts::DiroAuthController::signedOut();
  try {
    return accounts::DiroAuthController::create();
  } catch (const std::exception& error) {
    g_warning("Sign-in is unavailable in this build: %s", error.what());
    return accounts::DiroAuthController::signedOut();
  }
}

// These two settings live under the home directory whatever XDG_DATA_HOME says; when the home
// directory is unknown, the current directory stands in.
std::filesystem::path settingsHome() {
  try {
    return platform::homeDirectory();
  } catch (const StateError&) {
    return std::filesystem::current_path();
  }
}

platform::Task<void> startApplication(engine::ApplicationHost* host) {
  shell::configurePinephoneImageCache();
  ui::addApplicationFonts(host->assetsPath() / "fonts");
  dashboard::DiroAlephMeshSource::setAssetsPath(host->assetsPath());
  shell::OrvonixOsPinephoneApp::Setup setup;
  setup.platform = shell::PinephonePlatformInfo::current();
  setup.native = true;
  std::shared_ptr<accounts::DiroAuthController> session = createSessionController();
  setup.session = std::make_shared<shell::DiroAuthControllerSession>(session);
  setup.homeBuilder = [session](shell::OrvonixOsPinephoneApp& root) {
    return std::make_unique<shell::RealDiroHome>(shell::RealDiroHome::Setup::from(root, session));
  };
  const std::filesystem::path data = settingsHome() / ".local/share/diro";
  setup.appearance = co_await page_services::DiroAppearanceController::restore(data / "appearance");
  setup.textSize = co_await page_services::DiroTextSizeController::restore(data / "text-size");
  setup.caffeinate = shell::createDefaultDiroCaffeinateController();
  setup.profile = shell::PinephonePerformanceProfile::chill();
  setup.messenger = host->messenger();
  devices::DiroMethodChannelNativeAppsBridge::instance().listen(host->messenger());
  devices::DiroMethodChannelTerminalBridge::instance().listen(host->messenger());
  correction::DiroMethodChannelWendrilTextEngine::instance().attach(host->messenger());
  correction::Dictavox::registerWith(host->messenger());
  browser::IoOstrelBrowserTransport::attachPlatformMessenger(host->messenger());
  codex::DiroCodexModelChannel::instance().listen(host->messenger());
  media::DiroYoutubePlaybackControl::instance().attach(host->messenger());
  auto* root = Gtk::make_managed<shell::OrvonixOsPinephoneApp>(std::move(setup));
  host->mountRoot(GTK_WIDGET(root->gobj()));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void diro_application_main(diro::engine::ApplicationHost* host) {
  // The runner initialised GTK through its C interface; gtkmm needs its own wrappers set up.
  Gtk::Main::init_gtkmm_internals();
  // A screen reader names icon controls by their tooltips, as everywhere in the shell.
  diro::ui::nameControlsByTheirTooltips();
  // A loading spinner nobody can see does not keep the phone painting frames.
  diro::ui::holdSpinnersWhileUnseen();
  // Never throws into the engine: a failure of the start is logged by spawn.
  diro::platform::spawn(startApplication(host), "Application start");
}
