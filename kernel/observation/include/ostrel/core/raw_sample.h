#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "ostrel/core/cpu_ticks.h"

namespace ostrel::core {

// One observation of the machine: which boot, which CPUs, and every online CPU's counters.
struct RawSample {
  std::string boot_id;
  std::uint64_t generation = 0;
  std::uint64_t monotonic_ns = 0;
  std::set<std::uint32_t> online_cpus;
  std::set<std::uint32_t> allowed_cpus;
  std::map<std::uint32_t, CpuTicks> ticks;
};

}  // namespace ostrel::core
