#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/core/cpu_set.h"
#include "ostrel/core/cpu_ticks.h"
#include "ostrel/core/raw_sample.h"

namespace ostrel::core {

struct ParseResult {
  bool ok = false;
  CpuTickMap ticks;
  std::string reason = "invalid_cpu_accounting";
};

// The per-CPU lines of /proc/stat for exactly the CPUs in `cpus`.
ParseResult ParseProcStat(std::string_view text, const CpuSet& cpus);

// One CPU's share of an interval, in percent of its ticks.
struct CoreInterval {
  std::uint32_t cpu = 0;
  double useful_percent = 0;
  double interrupt_percent = 0;
  double iowait_percent = 0;
  double idle_percent = 0;
  double steal_percent = 0;
};

struct ActivitySnapshot {
  std::uint64_t generation = 0;
  std::uint64_t sequence = 0;
  std::uint64_t monotonic_ns = 0;
  std::uint64_t interval_ns = 0;
  std::string boot_id;
  CpuSet online_cpus;
  CpuSet allowed_cpus;
  bool valid = false;
  std::vector<CoreInterval> cores;
  std::string reason = "baseline";
};

// Keeps the previous sample and turns each new one into the interval since it.
class CpuSampler {
 public:
  ActivitySnapshot Observe(const RawSample& sample);
  void Reset();

 private:
  void KeepAsPrevious(const RawSample& sample);

  // The previous sample, when `has_previous_`; its storage outlives a reset.
  RawSample previous_;
  bool has_previous_ = false;
  std::uint64_t sequence_ = 0;
};

}  // namespace ostrel::core
