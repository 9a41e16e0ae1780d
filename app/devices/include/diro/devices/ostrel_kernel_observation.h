#pragma once

// What the application learns from one CPU snapshot of the kernel library: a status word and,
// for a valid snapshot only, a flat list of named values in a fixed order (five header keys,
// then six keys per CPU row).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace diro::devices {

// An integer, a real or a boolean.
using OstrelKernelValue = std::variant<std::int64_t, double, bool>;

class OstrelKernelObservation {
 public:
  using Entry = std::pair<std::string, OstrelKernelValue>;

  static inline constexpr std::string_view kValid = "valid";
  static inline constexpr std::string_view kBaseline = "baseline";
  static inline constexpr std::string_view kDenied = "denied";
  static inline constexpr std::string_view kUnavailable = "unavailable";

  // {"unavailable", no values}: the answer of every failure.
  static const OstrelKernelObservation& unavailable();
  static OstrelKernelObservation baseline();
  static OstrelKernelObservation denied();
  static OstrelKernelObservation valid(std::vector<Entry> values);

  const std::string& status() const { return status_; }
  bool isValid() const { return status_ == kValid; }
  // In insertion order; empty unless the status is "valid".
  const std::vector<Entry>& values() const { return *values_; }
  // The value of `key`, or nullptr when there is none.
  const OstrelKernelValue* find(std::string_view key) const;

  bool operator==(const OstrelKernelObservation& other) const;

 private:
  OstrelKernelObservation(std::string status, std::vector<Entry> values);

  std::string status_;
  // Shared between copies: an observation never changes after it is made.
  std::shared_ptr<const std::vector<Entry>> values_;
};

}  // namespace diro::devices
