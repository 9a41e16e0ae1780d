/*
 * Holds the phone's fixed platform description, its two performance profiles and one process-wide
 * pair of image cache limits.
 */
#include <diro/shell/pinephone_platform.h>

namespace diro::shell {
namespace {

PinephoneImageCacheLimits& limits() {
  static PinephoneImageCacheLimits held;
  return held;
}

}  // namespace

PinephonePlatformInfo PinephonePlatformInfo::current() {
  return {"linux", true, "Native Linux bridge boundary"};
}

PinephonePerformanceProfile PinephonePerformanceProfile::chill() { return {30, {}}; }

PinephonePerformanceProfile PinephonePerformanceProfile::full() {
  return {60, {false, false, false, true, false, false}};
}

// Until this runs, readers see the default-constructed limits; references taken earlier then show
// the new values.
void configurePinephoneImageCache() { limits() = {56, 29360128}; }

const PinephoneImageCacheLimits& pinephoneImageCacheLimits() { return limits(); }

}  // namespace diro::shell
