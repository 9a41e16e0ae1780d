#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ostrel/core/worker_placement.h"

namespace ostrel::core {

// Three clock readings taken in this order: monotonic, boot time, monotonic again.
struct LinuxLifecycleWindow {
  std::uint64_t first_monotonic_ns = 0;
  std::uint64_t boottime_ns = 0;
  std::uint64_t second_monotonic_ns = 0;
};

using LinuxLifecycleReader = std::function<std::optional<LinuxLifecycleWindow>()>;

std::optional<LinuxLifecycleWindow> ReadLocalLinuxLifecycle();

// Detects a suspend or a clock jump: the offset between the boot-time and monotonic clocks
// must stay inside the interval seen so far. Once lost it stays lost until Reset.
class LinuxLifecycleFence {
 public:
  explicit LinuxLifecycleFence(LinuxLifecycleReader reader);

  bool Current();
  void Reset();

 private:
  LinuxLifecycleReader reader_;
  std::uint64_t offset_low_ = 0;
  std::uint64_t offset_high_ = 0;
  std::uint64_t last_monotonic_ns_ = 0;
  bool has_baseline_ = false;
  bool lost_ = false;
};

// Wraps `inner` so that the thread is only entered on, and only stays on, its CPU while the
// lifecycle context holds. Nothing when either argument is empty.
std::unique_ptr<WorkerPlacement> MakeLifecycleWorkerPlacement(std::unique_ptr<WorkerPlacement> inner,
                                                              LinuxLifecycleReader reader);

// The steady clock in nanoseconds, 0 when it reads negative.
std::uint64_t MemoryBudgetMonotonicNs() noexcept;

}  // namespace ostrel::core
