#pragma once

#include <limits>

#include "ostrel/core/cpu_ticks.h"

namespace ostrel::core::detail {

// Guest time cannot exceed the user and nice time that contains it, and the eight accounted
// counters must add up within 64 bits.
inline bool ValidTicks(const CpuTicks& t) noexcept {
  if (t.user < t.guest || t.nice < t.guest_nice) return false;
  const std::uint64_t parts[] = {t.user, t.nice, t.system, t.idle, t.iowait, t.irq, t.softirq, t.steal};
  std::uint64_t sum = 0;
  for (const std::uint64_t part : parts) {
    if (part > std::numeric_limits<std::uint64_t>::max() - sum) return false;
    sum += part;
  }
  return true;
}

}  // namespace ostrel::core::detail
