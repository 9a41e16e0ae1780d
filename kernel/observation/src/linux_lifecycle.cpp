/*
 * Detects that the machine's clocks have lost continuity, for instance through a suspend, and ties
 * worker placement to that check. A window holds one boot-time reading between two monotonic ones,
 * which bounds the offset between the clocks. The fence intersects these bounds from call to call
 * and stays lost after the first contradiction until Reset. The placement wrapper asks the fence
 * around entering and on each later check, but not when leaving.
 */
#include "ostrel/core/linux_lifecycle.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace ostrel::core {
namespace {

constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
constexpr std::uint64_t kMaxWindowSpreadNs = 1'000'000;

std::optional<std::uint64_t> ReadClock(clockid_t clock) {
  timespec ts{};
  if (::clock_gettime(clock, &ts) != 0) return std::nullopt;
  if (ts.tv_sec < 0 || ts.tv_nsec < 0 || ts.tv_nsec > 999'999'999) return std::nullopt;
  const auto seconds = static_cast<std::uint64_t>(ts.tv_sec);
  const auto nanos = static_cast<std::uint64_t>(ts.tv_nsec);
  // Dividing the remaining range tests the product and sum below without overflowing.
  if (seconds > (std::numeric_limits<std::uint64_t>::max() - nanos) / kNanosPerSecond) return std::nullopt;
  const std::uint64_t value = seconds * kNanosPerSecond + nanos;
  if (value == 0) return std::nullopt;
  return value;
}

class LifecyclePlacement final : public WorkerPlacement {
 public:
  LifecyclePlacement(std::unique_ptr<WorkerPlacement> inner, LinuxLifecycleReader reader)
      : inner_(std::move(inner)), fence_(std::move(reader)) {}

  bool Enter(std::uint32_t cpu) override {
    if (enter_tried_ || left_) return false;
    enter_tried_ = true;
    if (!fence_.Current()) return false;
    // Set before the inner Enter, so Leave undoes the inner placement even if that call or the
    // second fence check fails.
    entered_ = true;
    if (!inner_->Enter(cpu)) return false;
    return fence_.Current();
  }

  bool Current() override {
    if (!entered_ || left_ || !fence_.Current()) return false;
    return inner_->Current();
  }

  bool Leave() override {
    // The inner Leave runs at most once and later calls repeat its result. If the first fence
    // check failed, the inner placement was never touched and leaving succeeds.
    if (left_) return leave_result_;
    left_ = true;
    leave_result_ = entered_ ? inner_->Leave() : true;
    return leave_result_;
  }

 private:
  std::unique_ptr<WorkerPlacement> inner_;
  LinuxLifecycleFence fence_;
  bool enter_tried_ = false;
  bool entered_ = false;
  bool left_ = false;
  bool leave_result_ = true;
};

}  // namespace

// Takes several windows because a preemption between readings widens one. It stops at the first
// within the spread limit, otherwise returns the tightest, which the fence then refuses.
std::optional<LinuxLifecycleWindow> ReadLinuxLifecycleWith(const LinuxClockReader& read) {
  std::optional<LinuxLifecycleWindow> tightest;
  for (int attempt = 0; attempt < kLifecycleWindowAttempts; ++attempt) {
    const auto first = read(CLOCK_MONOTONIC);
    if (!first) return std::nullopt;
    const auto boot = read(CLOCK_BOOTTIME);
    if (!boot) return std::nullopt;
    const auto second = read(CLOCK_MONOTONIC);
    if (!second) return std::nullopt;
    const LinuxLifecycleWindow window{*first, *boot, *second};
    const auto spread = [](const LinuxLifecycleWindow& w) {
      // A window that runs backwards counts as the widest possible, so any proper one replaces it.
      return w.second_monotonic_ns >= w.first_monotonic_ns ? w.second_monotonic_ns - w.first_monotonic_ns
                                                           : std::numeric_limits<std::uint64_t>::max();
    };
    if (!tightest || spread(window) < spread(*tightest)) tightest = window;
    if (spread(window) <= kMaxWindowSpreadNs) break;
  }
  return tightest;
}

std::optional<LinuxLifecycleWindow> ReadLocalLinuxLifecycle() { return ReadLinuxLifecycleWith(&ReadClock); }

LinuxLifecycleFence::LinuxLifecycleFence(LinuxLifecycleReader reader) : reader_(std::move(reader)) {}

bool LinuxLifecycleFence::Current() {
  if (lost_) return false;
  std::optional<LinuxLifecycleWindow> window;
  if (reader_) {
    try {
      window = reader_();
    } catch (...) {
      window.reset();
    }
  }
  if (!window) {
    lost_ = true;
    return false;
  }
  const std::uint64_t m1 = window->first_monotonic_ns;
  const std::uint64_t b = window->boottime_ns;
  const std::uint64_t m2 = window->second_monotonic_ns;
  // Also keeps the subtractions below from wrapping, and requires a window to start no earlier
  // than the previous one ended.
  if (m1 == 0 || m2 < m1 || b < m1 || m2 - m1 > kMaxWindowSpreadNs || m1 < last_monotonic_ns_) {
    lost_ = true;
    return false;
  }
  // The boot clock was read between the two monotonic readings, so the offset at that moment
  // lies between these bounds.
  const std::uint64_t high = b - m1;
  // Readings of 100, 150 and 110 bound the offset to 40 through 50. A low bound that would be
  // negative becomes 0.
  const std::uint64_t low = b < m2 ? 0 : b - m2;
  if (!has_baseline_) {
    offset_low_ = low;
    offset_high_ = high;
  } else {
    // Boot time counts suspended time and monotonic time does not, so a long enough suspend moves
    // the range clear of the old one: 95 to 100 no longer meets 40 to 50.
    if (low > offset_high_ || high < offset_low_) {
      lost_ = true;
      return false;
    }
    // Keeping only the overlap tightens the bounds: 40 to 50 and 45 to 60 leave 45 to 50.
    offset_low_ = std::max(offset_low_, low);
    offset_high_ = std::min(offset_high_, high);
  }
  last_monotonic_ns_ = m2;
  has_baseline_ = true;
  return true;
}

void LinuxLifecycleFence::Reset() {
  offset_low_ = 0;
  offset_high_ = 0;
  last_monotonic_ns_ = 0;
  has_baseline_ = false;
  lost_ = false;
}

std::unique_ptr<WorkerPlacement> MakeLifecycleWorkerPlacement(std::unique_ptr<WorkerPlacement> inner,
                                                              LinuxLifecycleReader reader) {
  if (!inner || !reader) return nullptr;
  return std::make_unique<LifecyclePlacement>(std::move(inner), std::move(reader));
}

std::uint64_t MemoryBudgetMonotonicNs() noexcept {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

}  // namespace ostrel::core
