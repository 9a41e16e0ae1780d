/*
 * Formats local times as text and builds ids from a prefix and the clock's microseconds.
 */
#include <diro/programs/canonical_values.h>

#include <cstdio>

namespace diro::programs {

std::string canonicalDate(const std::tm& local) {
  char text[48];
  // tm_mon counts from 0 and tm_year from 1900, so stored values 0 and 125 print as month 1 and
  // year 2025.
  std::snprintf(text, sizeof text, "%d/%d/%d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
  return text;
}

std::string canonicalDate(std::chrono::system_clock::time_point instant) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  return canonicalDate(local);
}

std::string canonicalLocalId(const std::string& prefix, const platform::Clock& clock) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
  return prefix + "-" + std::to_string(micros);
}

}  // namespace diro::programs
