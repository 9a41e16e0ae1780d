#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ostrel/core/linux_memory_scope.h"
#include "ostrel/core/linux_observer.h"
#include "ostrel/core/managed_job.h"

namespace ostrel::core {

class ServiceCoordinator;

enum class LinuxMemoryBudgetFile : std::uint32_t {
  BootId = 0,          // "/proc/sys/kernel/random/boot_id"
  MemInfo = 1,         // "/proc/meminfo"
  MemoryPressure = 2,  // "/proc/pressure/memory"
};

struct LinuxMemoryBudgetPolicy {
  std::uint64_t max_budget_bytes = 0;
  std::uint64_t reserve_bytes = 0;
  std::uint64_t max_capture_ns = 0;
  // 0 for a plain budget; otherwise the lease length from the start of the capture.
  std::uint64_t lease_ns = 0;
  // avg10 pressure in hundredths of a percent at or above which the budget is 0.
  std::uint32_t some_threshold = 0;
  std::uint32_t full_threshold = 0;
  bool use_pressure = false;
  std::optional<std::string> scope_path;
};

enum class LinuxMemoryBudgetStatus : std::uint32_t {
  Ready = 0,
  NotConfigured = 1,
  Unavailable = 2,
  Malformed = 3,
  ContextChanged = 4,
  TimingRefused = 5,
  UnderPressure = 6,
};

struct LinuxMemoryBudgetReading {
  std::uint32_t status = static_cast<std::uint32_t>(LinuxMemoryBudgetStatus::Unavailable);
  bool applied = false;
  std::uint64_t budget_bytes = 0;
  std::uint64_t started_ns = 0;
  std::uint64_t finished_ns = 0;
  MemoryBudgetLease lease;
};

using LinuxMemoryBudgetReader = std::function<LinuxReadResult(LinuxMemoryBudgetFile, std::uint64_t)>;
using LinuxMemoryBudgetClock = std::function<std::uint64_t()>;

// The local reader; every failure is not ok with an empty text and an empty reason.
LinuxReadResult ReadLocalLinuxMemoryBudget(LinuxMemoryBudgetFile file, std::uint64_t limit);
// The same with every path placed below `root` (a fixture tree in tests).
LinuxReadResult ReadLinuxMemoryBudgetBelow(const std::string& root, LinuxMemoryBudgetFile file, std::uint64_t limit);
LinuxMemoryBudgetReader MakeLinuxMemoryBudgetReader(std::string root);

// Decides how much memory a memory-budgeted batch may use now, bound to one boot.
class LinuxMemoryBudgetController {
 public:
  LinuxMemoryBudgetController(std::string boot_id, LinuxMemoryBudgetPolicy policy, LinuxMemoryBudgetReader reader,
                              LinuxMemoryBudgetClock clock, LinuxMemoryScopeReader scope);

  LinuxMemoryBudgetReading Capture();
  LinuxMemoryBudgetReading Refresh(ServiceCoordinator& coordinator, std::uint64_t batch,
                                   std::uint64_t expected_revision);
  LinuxMemoryBudgetReading ObserveOptionalWork();
  bool SupportsRefreshPeriod(std::uint64_t period_ns) const;

 private:
  bool Configured() const;
  LinuxMemoryBudgetReading CaptureChecked();

  std::string boot_id_;
  LinuxMemoryBudgetPolicy policy_;
  LinuxMemoryBudgetReader reader_;
  LinuxMemoryBudgetClock clock_;
  LinuxMemoryScopeReader scope_;
  std::uint64_t last_capture_ns_ = 0;
};

namespace detail {

// MemAvailable of /proc/meminfo in bytes.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view text);

// The avg10 figures of /proc/pressure/memory in hundredths of a percent.
struct MemoryPressure {
  std::uint32_t some_avg10 = 0;
  std::uint32_t full_avg10 = 0;
};
std::optional<MemoryPressure> ParseMemoryPressure(std::string_view text);

}  // namespace detail
}  // namespace ostrel::core
