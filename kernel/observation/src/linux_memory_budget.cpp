/*
 * Derives a memory budget from the kernel's available memory, optionally cut to zero by pressure
 * and capped by the headroom of a memory scope. Capture checks the policy and turns exceptions
 * into a default reading; CaptureChecked reads all sources first and judges them afterwards.
 * Refresh passes the outcome to a coordinator as a plain budget or as a lease with an expiry. The
 * end time of the last well-timed capture is kept between calls, so captures must follow one
 * another in time.
 */
#include "ostrel/core/linux_memory_budget.h"

#include <chrono>
#include <limits>
#include <utility>

#include "bounded_file_read.h"
#include "ostrel/core/linux_lifecycle.h"
#include "ostrel/core/linux_text.h"
#include "ostrel/core/service_coordinator.h"

namespace ostrel::core {
namespace {

constexpr std::uint64_t kBootIdLimit = 64;
constexpr std::uint64_t kMemInfoLimit = 16384;
constexpr std::uint64_t kPressureLimit = 1024;
constexpr std::uint32_t kMaxThreshold = 10000;

std::uint32_t Code(LinuxMemoryBudgetStatus status) { return static_cast<std::uint32_t>(status); }

const char* PathOf(LinuxMemoryBudgetFile file) {
  switch (file) {
    case LinuxMemoryBudgetFile::BootId:
      return "/proc/sys/kernel/random/boot_id";
    case LinuxMemoryBudgetFile::MemInfo:
      return "/proc/meminfo";
    case LinuxMemoryBudgetFile::MemoryPressure:
      return "/proc/pressure/memory";
  }
  // Reached only by a value outside the enumeration; the caller refuses a null path.
  return nullptr;
}

bool PlainText(const std::string& text, std::size_t limit) {
  if (text.empty() || text.size() > limit) return false;
  for (const char c : text) {
    // Where char is signed, bytes above 0x7F would be negative, so the range is tested on the
    // unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\t' && c != '\n' && (byte < 0x20 || byte > 0x7F)) return false;
  }
  return true;
}

std::string_view WithoutLineFeed(std::string_view text) {
  // Removes one line feed at most: a 36-character id followed by one still matches, while a second
  // one makes the comparison fail.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

}  // namespace

LinuxReadResult ReadLinuxMemoryBudgetBelow(const std::string& root, LinuxMemoryBudgetFile file, std::uint64_t limit) {
  const char* path = PathOf(file);
  // The limit must be 1 to 16384, and is checked before any file is opened.
  if (limit < 1 || limit > kMemInfoLimit || path == nullptr) return LinuxReadResult{};
  LinuxReadResult read = detail::ReadBoundedKernelFile(root + path, limit);
  // The specific reason word is dropped here; callers see only the default result.
  if (!read.ok) return LinuxReadResult{};
  return read;
}

LinuxReadResult ReadLocalLinuxMemoryBudget(LinuxMemoryBudgetFile file, std::uint64_t limit) {
  return ReadLinuxMemoryBudgetBelow(std::string(), file, limit);
}

LinuxMemoryBudgetReader MakeLinuxMemoryBudgetReader(std::string root) {
  return [root = std::move(root)](LinuxMemoryBudgetFile file, std::uint64_t limit) {
    return ReadLinuxMemoryBudgetBelow(root, file, limit);
  };
}

// An empty clock is replaced by the steady clock, whereas an empty reader is kept and makes
// Capture return a default reading.
LinuxMemoryBudgetController::LinuxMemoryBudgetController(std::string boot_id, LinuxMemoryBudgetPolicy policy,
                                                         LinuxMemoryBudgetReader reader, LinuxMemoryBudgetClock clock,
                                                         LinuxMemoryScopeReader scope)
    : boot_id_(std::move(boot_id)),
      policy_(std::move(policy)),
      reader_(std::move(reader)),
      clock_(clock ? std::move(clock) : LinuxMemoryBudgetClock(&MemoryBudgetMonotonicNs)),
      scope_(std::move(scope)) {}

// A lease must outlast the longest permitted capture, or it could expire before it is handed out.
// Pressure and scope checks are accepted only together with a lease, so a budget based on them
// cannot stand indefinitely.
bool LinuxMemoryBudgetController::Configured() const {
  if (boot_id_.size() != 36 || !ParseBootId(boot_id_)) return false;
  const LinuxMemoryBudgetPolicy& p = policy_;
  if (p.max_budget_bytes == 0 || p.reserve_bytes == 0 || p.max_capture_ns == 0) return false;
  if (p.lease_ns != 0 && p.lease_ns <= p.max_capture_ns) return false;
  if (p.use_pressure && (p.lease_ns == 0 || p.some_threshold < 1 || p.some_threshold > kMaxThreshold ||
                         p.full_threshold < 1 || p.full_threshold > kMaxThreshold)) {
    return false;
  }
  if (p.scope_path && (p.lease_ns == 0 || !ValidLinuxMemoryScopePath(*p.scope_path) || !scope_)) return false;
  return true;
}

LinuxMemoryBudgetReading LinuxMemoryBudgetController::Capture() {
  if (!Configured()) {
    LinuxMemoryBudgetReading reading;
    reading.status = Code(LinuxMemoryBudgetStatus::NotConfigured);
    return reading;
  }
  if (!reader_ || !clock_) return LinuxMemoryBudgetReading{};
  try {
    return CaptureChecked();
  } catch (...) {
    return LinuxMemoryBudgetReading{};
  }
}

LinuxMemoryBudgetReading LinuxMemoryBudgetController::CaptureChecked() {
  LinuxMemoryBudgetReading reading;
  // Every refusal clears budget and lease but keeps the times recorded so far.
  const auto refuse = [&reading](LinuxMemoryBudgetStatus status) {
    reading.status = Code(status);
    reading.budget_bytes = 0;
    reading.lease = MemoryBudgetLease{};
    return reading;
  };

  const std::uint64_t started = clock_();
  reading.started_ns = started;
  // The boot id is read before and after the other sources, so that all of them are tied to the
  // same expected boot.
  const LinuxReadResult boot_first = reader_(LinuxMemoryBudgetFile::BootId, kBootIdLimit);
  const LinuxReadResult meminfo = reader_(LinuxMemoryBudgetFile::MemInfo, kMemInfoLimit);
  LinuxReadResult pressure_text;
  if (policy_.use_pressure) pressure_text = reader_(LinuxMemoryBudgetFile::MemoryPressure, kPressureLimit);
  LinuxMemoryScopeObservation scope;
  if (policy_.scope_path) scope = scope_();
  const LinuxReadResult boot_second = reader_(LinuxMemoryBudgetFile::BootId, kBootIdLimit);
  const std::uint64_t finished = clock_();
  reading.finished_ns = finished;

  if (!boot_first.ok || !boot_second.ok || !meminfo.ok || (policy_.use_pressure && !pressure_text.ok)) {
    return refuse(LinuxMemoryBudgetStatus::Unavailable);
  }
  if (!PlainText(boot_first.text, kBootIdLimit) || !PlainText(boot_second.text, kBootIdLimit) ||
      !PlainText(meminfo.text, kMemInfoLimit) ||
      (policy_.use_pressure && !PlainText(pressure_text.text, kPressureLimit))) {
    return refuse(LinuxMemoryBudgetStatus::Malformed);
  }
  if (WithoutLineFeed(boot_first.text) != boot_id_ || WithoutLineFeed(boot_second.text) != boot_id_) {
    return refuse(LinuxMemoryBudgetStatus::ContextChanged);
  }
  // A capture must start strictly after the last recorded one finished. Testing the order first
  // keeps the subtraction from wrapping.
  if (started == 0 || started <= last_capture_ns_ || started > finished ||
      finished - started > policy_.max_capture_ns) {
    return refuse(LinuxMemoryBudgetStatus::TimingRefused);
  }
  // Recorded before the contents are parsed, so a capture refused further down still moves this
  // mark, while one refused above does not.
  last_capture_ns_ = finished;

  const auto available = detail::ParseMemAvailable(meminfo.text);
  if (!available) return refuse(LinuxMemoryBudgetStatus::Malformed);
  if (policy_.scope_path &&
      (!scope.available || scope.path != *policy_.scope_path || scope.confirmed_path != *policy_.scope_path)) {
    return refuse(LinuxMemoryBudgetStatus::ContextChanged);
  }
  bool pressured = false;
  if (policy_.use_pressure) {
    const auto figures = detail::ParseMemoryPressure(pressure_text.text);
    if (!figures) return refuse(LinuxMemoryBudgetStatus::Malformed);
    // Either figure reaching its threshold is enough, equality included.
    pressured = figures->some_avg10 >= policy_.some_threshold || figures->full_avg10 >= policy_.full_threshold;
  }
  std::uint64_t expiry = 0;
  if (policy_.lease_ns != 0) {
    if (started > std::numeric_limits<std::uint64_t>::max() - policy_.lease_ns) {
      return refuse(LinuxMemoryBudgetStatus::TimingRefused);
    }
    // The lease runs from the start of the capture, so reading time uses it up: a start of 1000, a
    // lease of 500 and a finish of 1100 leave 400.
    expiry = started + policy_.lease_ns;
    if (expiry <= finished) return refuse(LinuxMemoryBudgetStatus::TimingRefused);
  }

  std::uint64_t budget = 0;
  // With 10 GiB available, a reserve of 2 and a maximum of 6, the budget is 6. The strict
  // comparison keeps the subtraction from wrapping, and pressure leaves the budget at 0.
  if (!pressured && *available > policy_.reserve_bytes) {
    budget = std::min(*available - policy_.reserve_bytes, policy_.max_budget_bytes);
  }
  if (policy_.scope_path) {
    // The reserve is held back from the scope as well: a headroom of 5 GiB less 2 lowers the
    // budget of 6 to 3.
    const std::uint64_t headroom =
        scope.headroom_bytes > policy_.reserve_bytes ? scope.headroom_bytes - policy_.reserve_bytes : 0;
    budget = std::min(budget, headroom);
  }
  reading.budget_bytes = budget;
  // Under pressure the lease is still issued with its normal expiry, but for zero bytes.
  if (policy_.lease_ns != 0) reading.lease = MemoryBudgetLease{budget, started, expiry};
  reading.status = Code(pressured ? LinuxMemoryBudgetStatus::UnderPressure : LinuxMemoryBudgetStatus::Ready);
  return reading;
}

LinuxMemoryBudgetReading LinuxMemoryBudgetController::Refresh(ServiceCoordinator& coordinator, std::uint64_t batch,
                                                              std::uint64_t expected_revision) {
  LinuxMemoryBudgetReading reading = Capture();
  // The coordinator is called whatever the capture's status, so a refusal inside CaptureChecked
  // hands over a zero budget or an empty lease instead of leaving the call out.
  reading.applied = policy_.lease_ns != 0
                        ? coordinator.SetMemoryBudgetLease(batch, expected_revision, reading.lease)
                        : coordinator.SetMemoryBudget(batch, expected_revision, reading.budget_bytes);
  return reading;
}

LinuxMemoryBudgetReading LinuxMemoryBudgetController::ObserveOptionalWork() {
  // Runs a normal capture without telling a coordinator. It still advances the last capture time
  // that the next Refresh is compared with.
  if (policy_.use_pressure && policy_.lease_ns != 0) return Capture();
  LinuxMemoryBudgetReading reading;
  reading.status = Code(LinuxMemoryBudgetStatus::NotConfigured);
  return reading;
}

bool LinuxMemoryBudgetController::SupportsRefreshPeriod(std::uint64_t period_ns) const {
  constexpr std::uint64_t kMaxPeriod = std::numeric_limits<std::uint64_t>::max() >> 1;
  // The next capture must be able to finish before the current lease ends. With a lease of 1000
  // and captures of up to 200, a period of 799 passes and 800 does not. Comparing capture time
  // with lease first keeps the subtraction from wrapping and rejects a policy without a lease.
  return period_ns != 0 && period_ns <= kMaxPeriod && policy_.max_capture_ns < policy_.lease_ns &&
         period_ns < policy_.lease_ns - policy_.max_capture_ns;
}

}  // namespace ostrel::core
