#pragma once

// The assistant's device settings: the owner the home builds (the identity callback, the device
// controller, the shell's text-size, appearance and keep-awake controllers and the chill-mode
// callbacks, all only kept for the adapter) and the adapter it makes for the signed-in user.
// DiroCanonicalSettingsSnapshot is the record of three on/off settings that the profile
// diagnostics screen edits for the current run.

#include <diro/accounts/ostrel_session.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::devices {
class DiroDeviceController;
}
namespace diro::page_services {
class DiroAppearanceController;
class DiroTextSizeController;
}  // namespace diro::page_services
namespace diro::shell {
class DiroCaffeinateController;
}

namespace diro::devices {

class OstrelLocalDeviceSettings : public accounts::OstrelSessionHandle {
 public:
  explicit OstrelLocalDeviceSettings(std::string ownerIdentity) : ownerIdentity_(std::move(ownerIdentity)) {}
  const std::string& ownerIdentity() const { return ownerIdentity_; }
  // Does nothing further.
  void close() override {}

 private:
  std::string ownerIdentity_;
};

class DiroOstrelDeviceSettingsOwner {
 public:
  struct Setup {
    // The bound user id while that user is signed in, else the empty text.
    std::function<std::string()> identity;
    DiroDeviceController* deviceController = nullptr;
    page_services::DiroTextSizeController* textSize = nullptr;
    page_services::DiroAppearanceController* appearance = nullptr;
    shell::DiroCaffeinateController* keepAwake = nullptr;
    std::function<bool()> chillMode;
    std::function<void(bool)> setChillMode;
  };

  explicit DiroOstrelDeviceSettingsOwner(Setup setup) : setup_(std::move(setup)) {}

  // The adapter for the identity now; ArgumentError "Local device settings require an
  // identity." when it is empty.
  std::shared_ptr<OstrelLocalDeviceSettings> createAdapter() const;

  const Setup& setup() const { return setup_; }

 private:
  Setup setup_;
};

class DiroCanonicalSettingsSnapshot {
 public:
  static constexpr double kLevel = 0.55;

  DiroCanonicalSettingsSnapshot() = default;
  DiroCanonicalSettingsSnapshot(bool notification3d, bool templeBells, bool templeSfxEnabled)
      : notification3d_(notification3d), templeBells_(templeBells), templeSfxEnabled_(templeSfxEnabled) {}

  // Each given flag replaces the old one; the others are kept.
  DiroCanonicalSettingsSnapshot copyWith(std::optional<bool> notification3d = std::nullopt,
                                         std::optional<bool> templeBells = std::nullopt,
                                         std::optional<bool> templeSfxEnabled = std::nullopt) const;

  bool notification3d() const { return notification3d_; }
  bool templeBells() const { return templeBells_; }
  bool templeSfxEnabled() const { return templeSfxEnabled_; }
  double level() const { return kLevel; }

  bool operator==(const DiroCanonicalSettingsSnapshot&) const = default;

 private:
  bool notification3d_ = true;
  bool templeBells_ = true;
  bool templeSfxEnabled_ = true;
};

}  // namespace diro::devices
