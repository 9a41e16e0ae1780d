#pragma once

#include <cstdint>
#include <string>

#include "ostrel/core/cpu_set.h"
#include "ostrel/core/cpu_ticks.h"

namespace ostrel::core {

// One observation of the machine: which boot, which CPUs, and every online CPU's counters.
struct RawSample {
  std::string boot_id;
  std::uint64_t generation = 0;
  std::uint64_t monotonic_ns = 0;
  CpuSet online_cpus;
  CpuSet allowed_cpus;
  CpuTickMap ticks;
};

}  // namespace ostrel::core
