#include <diro/devices/diro_ostrel_device_settings.h>

#include <diro/platform/errors.h>

namespace diro::devices {

std::shared_ptr<OstrelLocalDeviceSettings> DiroOstrelDeviceSettingsOwner::createAdapter() const {
  const std::string identity = setup_.identity ? setup_.identity() : std::string();
  if (identity.empty()) throw ArgumentError("Local device settings require an identity.");
  return std::make_shared<OstrelLocalDeviceSettings>(identity);
}

DiroCanonicalSettingsSnapshot DiroCanonicalSettingsSnapshot::copyWith(std::optional<bool> notification3d,
                                                                      std::optional<bool> templeBells,
                                                                      std::optional<bool> templeSfxEnabled) const {
  return DiroCanonicalSettingsSnapshot(notification3d.value_or(notification3d_), templeBells.value_or(templeBells_),
                                       templeSfxEnabled.value_or(templeSfxEnabled_));
}

}  // namespace diro::devices
