#pragma once

// DiroActivityRewards: the Rings economy's side of the root view. It owns the daily activity
// reporter and the starting provision, both calling the backend through the session; touches
// on native surfaces count as activity; the reporter's usage files are
// "$HOME/.local/state/diro/rewards-usage/<key, percent-encoded>.json".

#include <diro/platform/listener_list.h>
#include <diro/rings/daily_activity_reporter.h>
#include <diro/rings/starting_provision.h>
#include <diro/shell/shell_session.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::shell {

class DiroActivityRewards {
 public:
  // `stateHome`: where the usage files go; none: "$HOME/.local/state" (no usage files while
  // HOME is unset or empty).
  DiroActivityRewards(std::shared_ptr<DiroShellSession> session,
                      std::optional<std::filesystem::path> stateHome);
  ~DiroActivityRewards();
  DiroActivityRewards(const DiroActivityRewards&) = delete;
  DiroActivityRewards& operator=(const DiroActivityRewards&) = delete;

  // Both hear of a change of the signed-in account.
  void observeAuthentication();
  // Nothing more is counted (the root is closing).
  void dispose();

  rings::DiroDailyActivityReporter& dailyActivity() { return *dailyActivity_; }
  rings::DiroStartingProvision& startingProvision() { return *startingProvision_; }

  // "<stateHome>/diro/rewards-usage/<key, percent-encoded>.json"
  static std::filesystem::path usageFile(const std::filesystem::path& stateHome, const std::string& key);
  // usageFile below "$HOME/.local/state", read at each call; none without HOME.
  static std::optional<std::filesystem::path> usageFileInHome(const std::string& key);

 private:
  std::shared_ptr<DiroShellSession> session_;
  std::unique_ptr<rings::DiroDailyActivityReporter> dailyActivity_;
  std::unique_ptr<rings::DiroStartingProvision> startingProvision_;
  platform::Subscription nativeSurfaceActivity_;
};

}  // namespace diro::shell
