#include <diro/shell/activity_rewards.h>
#include <diro/platform/text_helpers.h>

#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <cstdlib>

namespace diro::shell {
namespace {

}  // namespace

std::filesystem::path DiroActivityRewards::usageFile(const std::filesystem::path& stateHome,
                                                     const std::string& key) {
  return stateHome / "diro/rewards-usage" / (platform::diroUriComponent(key) + ".json");
}

std::optional<std::filesystem::path> DiroActivityRewards::usageFileInHome(const std::string& key) {
  // The file other programs and earlier builds look for: always below HOME, whatever the XDG
  // variables say; without HOME nothing is saved or restored.
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return usageFile(std::filesystem::path(home) / ".local/state", key);
}

DiroActivityRewards::DiroActivityRewards(std::shared_ptr<DiroShellSession> session,
                                         std::optional<std::filesystem::path> stateHome)
    : session_(std::move(session)) {
  std::weak_ptr<DiroShellSession> weakSession = session_;
  DiroShellSession* current = session_.get();
  dailyActivity_ = std::make_unique<rings::DiroDailyActivityReporter>(
      [weakSession](std::string function, platform::Json data) -> platform::Task<platform::Json> {
        auto session = weakSession.lock();
        std::optional<std::string> uid = session ? session->uid() : std::nullopt;
        if (!session || !uid || uid->empty()) throw StateError("Sign in to confirm rewards.");
        platform::Json reply = co_await session->callAuthenticatedForUid(*uid, std::move(function), std::move(data));
        co_return reply;
      },
      [current] { return current->uid(); },
      [current] { return current->status() == DiroAuthStatus::signedIn; },
      [stateHome](const std::string& key) -> std::optional<std::filesystem::path> {
        if (stateHome) return usageFile(*stateHome, key);
        return usageFileInHome(key);
      });
  dailyActivity_->observeAuthentication();

  nativeSurfaceActivity_ = devices::DiroMethodChannelNativeAppsBridge::instance().states().subscribe(
      [this](const devices::DiroNativeAppsState& state) {
        if (state.kind == "activity" && (state.value == "input" || state.value == "drag")) {
          dailyActivity_->observePointer(state.value == "drag", true);
        }
      });

  startingProvision_ = std::make_unique<rings::DiroStartingProvision>(
      [weakSession](std::string function, platform::Json data) -> platform::Task<platform::Json> {
        auto session = weakSession.lock();
        if (!session) throw StateError("Sign in to confirm rewards.");
        platform::Json reply = co_await session->callAuthenticated(std::move(function), std::move(data));
        co_return reply;
      },
      [current] { return current->uid(); });
}

DiroActivityRewards::~DiroActivityRewards() { dispose(); }

void DiroActivityRewards::dispose() {
  nativeSurfaceActivity_.cancel();
  dailyActivity_->dispose();
}

void DiroActivityRewards::observeAuthentication() {
  startingProvision_->observeAuthentication();
  dailyActivity_->observeAuthentication();
}

}  // namespace diro::shell
