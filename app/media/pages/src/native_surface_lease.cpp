/*
 * Sends method calls over the native apps bridge, each with the lease's owner id added to its
 * arguments. The bridge is held by reference and must outlive the lease.
 */
#include <diro/media/pages/native_surface_lease.h>

#include <diro/devices/diro_native_apps_bridge.h>

namespace diro::media {
namespace {

// Numbers count up from 0 within the process, so the first owner is "diro-media-0".
int nextLeaseNumber() {
  static int counter = 0;
  return counter++;
}

}  // namespace

DiroNativeSurfaceLease::DiroNativeSurfaceLease(devices::DiroMethodChannelNativeAppsBridge& bridge)
    : bridge_(bridge), ownerId_("diro-media-" + std::to_string(nextLeaseNumber())) {}

engine::EncodableMap DiroNativeSurfaceLease::arguments(const engine::EncodableMap& extra) const {
  engine::EncodableMap map;
  map.set("owner", ownerId_);
  for (const auto& [key, value] : extra) map.set(key, value);
  return map;
}

platform::Task<void> DiroNativeSurfaceLease::invoke(std::string method, engine::EncodableMap extra) const {
  return bridge_.invoke(std::move(method), engine::EncodableValue(arguments(extra)));
}

}  // namespace diro::media
