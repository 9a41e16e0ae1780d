/*
 * Holds one observation as a status text plus a list of key and value entries. The named
 * constructors pair each status with its list, which is empty for all but valid(), and the list is
 * const once built.
 */
#include <diro/devices/ostrel_kernel_observation.h>

namespace diro::devices {

OstrelKernelObservation::OstrelKernelObservation(std::string status, std::vector<Entry> values)
    : status_(std::move(status)),
      values_(std::make_shared<const std::vector<Entry>>(std::move(values))) {}

const OstrelKernelObservation& OstrelKernelObservation::unavailable() {
  static const OstrelKernelObservation observation(std::string(kUnavailable), {});
  return observation;
}

OstrelKernelObservation OstrelKernelObservation::baseline() {
  return OstrelKernelObservation(std::string(kBaseline), {});
}

OstrelKernelObservation OstrelKernelObservation::denied() {
  return OstrelKernelObservation(std::string(kDenied), {});
}

OstrelKernelObservation OstrelKernelObservation::valid(std::vector<Entry> values) {
  return OstrelKernelObservation(std::string(kValid), std::move(values));
}

// Searches in order and returns the first match, or null. The pointer leads into the held list, so
// it must not outlive it.
const OstrelKernelValue* OstrelKernelObservation::find(std::string_view key) const {
  for (const auto& [name, value] : *values_) {
    if (name == key) return &value;
  }
  return nullptr;
}

// Compares contents in order: the same entries in another sequence are unequal.
bool OstrelKernelObservation::operator==(const OstrelKernelObservation& other) const {
  return status_ == other.status_ && *values_ == *other.values_;
}

}  // namespace diro::devices
