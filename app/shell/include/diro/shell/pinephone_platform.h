#pragma once

// The platform description, the performance profiles and the decoded-image limits of the
// phone build.

#include <array>
#include <cstddef>
#include <string>

namespace diro::shell {

struct PinephonePlatformInfo {
  std::string platform;
  bool native = false;
  std::string boundaryLabel;

  static PinephonePlatformInfo current();
};

struct PinephonePerformanceProfile {
  int targetFrameRate = 30;
  // Not read by anything in the system; the full profile sets the fourth.
  std::array<bool, 6> flags{};

  bool chillMode() const { return targetFrameRate <= 30; }
  static PinephonePerformanceProfile chill();
  static PinephonePerformanceProfile full();
  friend bool operator==(const PinephonePerformanceProfile&, const PinephonePerformanceProfile&) = default;
};

struct PinephoneImageCacheLimits {
  std::size_t maximumImages = 0;
  std::size_t maximumBytes = 0;
};

// Sets the process-wide decoded-image limits: 56 images and 28 MiB.
void configurePinephoneImageCache();
// What image caches of the pages must stay within.
const PinephoneImageCacheLimits& pinephoneImageCacheLimits();

}  // namespace diro::shell
