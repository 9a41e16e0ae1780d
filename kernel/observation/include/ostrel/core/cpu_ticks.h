#pragma once

#include <cstdint>

#include "ostrel/core/flat_ordered.h"

namespace ostrel::core {

// One CPU's cumulative counters in /proc/stat column order. Guest time is already counted
// inside user and nice.
struct CpuTicks {
  std::uint64_t user = 0;
  std::uint64_t nice = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t iowait = 0;
  std::uint64_t irq = 0;
  std::uint64_t softirq = 0;
  std::uint64_t steal = 0;
  std::uint64_t guest = 0;
  std::uint64_t guest_nice = 0;

  bool operator==(const CpuTicks&) const = default;
};

// Each CPU's counters by CPU number, in ascending order.
using CpuTickMap = FlatMap<std::uint32_t, CpuTicks>;

}  // namespace ostrel::core
