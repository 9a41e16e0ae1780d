#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <time.h>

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

// One reading of a clock in nanoseconds, nothing when it fails.
using LinuxClockReader = std::function<std::optional<std::uint64_t>(clockid_t clock)>;

// How often a window is read before the tightest one is given. A thread held up between the
// readings (a busy machine, not a suspend) gives readings too far apart for the fence; a window
// read again right after it is almost always tight.
inline constexpr int kLifecycleWindowAttempts = 4;

// ReadLocalLinuxLifecycle with the clocks read through `read`: a window of a failed reading is
// nothing; of windows too wide for the fence, the next is read, up to kLifecycleWindowAttempts,
// and the tightest is given.
std::optional<LinuxLifecycleWindow> ReadLinuxLifecycleWith(const LinuxClockReader& read);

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
