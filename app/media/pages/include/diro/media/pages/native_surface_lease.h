#pragma once

// DiroNativeSurfaceLease: a page's name towards the runner's native media surface. Each lease
// takes the next number of a process-wide counter, so every player page of a run has its own
// owner id ("diro-media-0", "diro-media-1", ...), and every call it makes names that owner
// first.

#include <diro/platform/task.h>
#include <diro_engine/encodable_value.h>

#include <string>

namespace diro::devices {
class DiroMethodChannelNativeAppsBridge;
}

namespace diro::media {

class DiroNativeSurfaceLease {
 public:
  explicit DiroNativeSurfaceLease(devices::DiroMethodChannelNativeAppsBridge& bridge);

  const std::string& ownerId() const { return ownerId_; }
  devices::DiroMethodChannelNativeAppsBridge& bridge() const { return bridge_; }

  // The bridge's call with arguments(extra). It does not refer to the lease once made, so it
  // may run on after the lease is gone.
  platform::Task<void> invoke(std::string method, engine::EncodableMap extra = {}) const;
  // "owner" with the owner id, then every entry of `extra`.
  engine::EncodableMap arguments(const engine::EncodableMap& extra) const;

 private:
  devices::DiroMethodChannelNativeAppsBridge& bridge_;
  std::string ownerId_;
};

}  // namespace diro::media
