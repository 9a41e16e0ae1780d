#pragma once

// What the adapter calls handed to the Boost, mission and input programs complete with: a
// state, one sentence for the user and an optional payload.

#include <diro/platform/iso_time.h>

#include <optional>
#include <string>
#include <utility>

namespace diro::maps {

enum class DiroNativeAdapterState { success, failed };

template <class T>
struct DiroNativeAdapterResult {
  DiroNativeAdapterState state = DiroNativeAdapterState::failed;
  std::string message;
  std::optional<T> value;

  static DiroNativeAdapterResult success(std::string message, std::optional<T> value = {}) {
    return {DiroNativeAdapterState::success, std::move(message), std::move(value)};
  }
  static DiroNativeAdapterResult failure(std::string message) {
    return {DiroNativeAdapterState::failed, std::move(message), std::nullopt};
  }
  bool succeeded() const { return state == DiroNativeAdapterState::success; }
  bool operator==(const DiroNativeAdapterResult&) const = default;
};

// The payload of a call that carries none.
struct DiroNothing {
  bool operator==(const DiroNothing&) const = default;
};

struct DiroNativeGpsFix {
  double latitude = 0;
  double longitude = 0;
  double accuracyMeters = 0;
  // Absent for a position that is no measurement (the missions' search origin).
  std::optional<platform::UtcTime> timestamp;
  bool operator==(const DiroNativeGpsFix&) const = default;
};

}  // namespace diro::maps
