#pragma once

// DiroAppsController: what screens watch of the installed Linux apps: the last successful
// listing, one status sentence (progress or failure), a refresh, and one launch at a time.
// Neither refresh() nor launch() fails; after dispose() late results are dropped and nothing
// is notified again.

#include <diro/devices/diro_linux_apps.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::devices {

class DiroAppsController : public platform::ChangeNotifier {
 public:
  static constexpr const char* kListingFailure = "Could not read installed Linux apps.";

  explicit DiroAppsController(std::shared_ptr<DiroLinuxAppsService> service);
  ~DiroAppsController() override;

  const std::vector<DiroLinuxApp>& nativeApps() const { return nativeApps_; }
  const std::optional<std::string>& inventoryError() const { return inventoryError_; }
  bool launching() const { return launching_; }

  platform::Task<void> refresh();
  // Ignored while another launch runs.
  platform::Task<void> launch(DiroLinuxApp app);
  void dispose();

 private:
  void notify();

  std::shared_ptr<DiroLinuxAppsService> service_;
  std::vector<DiroLinuxApp> nativeApps_;
  std::optional<std::string> inventoryError_;
  bool launching_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace diro::devices
