#pragma once

// The texts the profile programs share: the short date of their records and the ids they give
// what they make locally.

#include <diro/platform/timer.h>

#include <chrono>
#include <ctime>
#include <string>

namespace diro::programs {

// "1/9/2026 07:04": month and day without leading zeros, the year in full, hours (24-hour
// clock) and minutes in two digits.
std::string canonicalDate(const std::tm& local);
// The same of an instant, on the local clock.
std::string canonicalDate(std::chrono::system_clock::time_point instant);

// `prefix`, "-" and the clock's time in microseconds since the epoch: "health-note-1767942240000000".
std::string canonicalLocalId(const std::string& prefix, const platform::Clock& clock = platform::systemClock());

}  // namespace diro::programs
