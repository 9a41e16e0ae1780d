#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "ostrel/core/cpu_set.h"
#include "ostrel/core/linux_lifecycle.h"
#include "ostrel/core/raw_sample.h"

namespace ostrel::core {

enum class LinuxObservationFile : std::uint32_t {
  OnlineCpus = 0,    // "/sys/devices/system/cpu/online"
  BootId = 1,        // "/proc/sys/kernel/random/boot_id"
  ThreadStatus = 2,  // "/proc/thread-self/status"
  ProcStat = 3,      // "/proc/stat"
};

struct LinuxReadResult {
  bool ok = false;
  std::string text;
  std::string reason;
};

using LinuxObservationReader = std::function<LinuxReadResult(LinuxObservationFile, std::uint64_t)>;
using LinuxMonotonicClock = std::function<std::uint64_t()>;

// The default reader: the kernel file itself, read with a byte limit.
LinuxReadResult ReadLocalLinuxObservation(LinuxObservationFile file, std::uint64_t limit);

// The same read with every path placed below `root` (a fixture tree in tests). An empty root
// reads the machine's own files.
LinuxReadResult ReadLinuxObservationBelow(const std::string& root, LinuxObservationFile file,
                                          std::uint64_t limit);
LinuxObservationReader MakeLinuxObservationReader(std::string root);

struct LinuxCpuTopology {
  std::string boot_id;
  CpuSet online_cpus;
};

std::optional<LinuxCpuTopology> ReadLinuxCpuTopology(const LinuxObservationReader& reader);
bool ValidLinuxCpuTopology(const LinuxCpuTopology& topology);

struct LinuxObservation {
  bool ok = false;
  RawSample sample;
  std::string reason;
};

// Takes one consistent reading of the machine's CPU state. The context (boot id, online and
// allowed CPUs) is read on both sides of /proc/stat so a hot-plug, an affinity change or a
// reboot during the reading is refused instead of mixed into the counters.
class LinuxObserver {
 public:
  struct Context {
    std::string boot_id;
    CpuSet online;
    CpuSet allowed;
    bool operator==(const Context&) const = default;
  };

  LinuxObserver(LinuxObservationReader reader, LinuxMonotonicClock clock, LinuxLifecycleReader lifecycle);

  LinuxObservation Observe();

  // One read through the reader with the size and encoding checks.
  bool Read(LinuxObservationFile file, std::uint64_t limit, std::string& text, std::string& reason) const;
  bool ReadContext(Context& context, std::string& reason) const;

 private:
  // The three context files as read, before they are parsed.
  struct ContextText {
    std::string boot_id;
    std::string online;
    std::string status;
  };
  bool ReadContextText(ContextText& text, std::string& reason) const;
  static bool ParseContext(const ContextText& text, Context& context, std::string& reason);
  // True when `second` would parse to the same context as `first`, which parsed cleanly.
  static bool SameContext(const ContextText& first, const ContextText& second);

  LinuxObservation Lose(const std::string& reason);
  LinuxObservation ObserveLocked();

  LinuxObservationReader reader_;
  LinuxMonotonicClock clock_;
  std::optional<LinuxLifecycleFence> fence_;
  std::mutex mutex_;
  std::optional<Context> context_;
  std::uint64_t generation_ = 1;
  std::uint64_t last_monotonic_ns_ = 0;
  bool exhausted_ = false;
};

}  // namespace ostrel::core
