#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel::core::detail {

// An unsigned 128-bit number.
struct PressureScore {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  void AddValue(std::uint64_t v) noexcept;
};

bool operator==(PressureScore a, PressureScore b) noexcept;
bool operator!=(PressureScore a, PressureScore b) noexcept;
bool operator<(PressureScore a, PressureScore b) noexcept;
// a - b; callers use it only with b < a.
PressureScore Difference(PressureScore a, PressureScore b) noexcept;

// How unevenly load is spread over the worker queues: the sum of |load_i - load_j| over every
// pair of workers, exact in 128 bits.
class QueuePressure {
 public:
  struct Projection {
    PressureScore score;
    std::uint64_t max_load = 0;
    std::uint64_t target_load = 0;
  };

  explicit QueuePressure(const std::map<std::uint32_t, std::uint64_t>& loads);

  PressureScore Score() const noexcept { return score_; }
  // The pressure after moving `cost` from `from` to `to`, the target gaining `extra` on top.
  std::optional<Projection> Project(std::uint32_t from, std::uint32_t to, std::uint64_t cost,
                                    std::uint64_t extra) const noexcept;

 private:
  std::vector<std::pair<std::uint32_t, std::uint64_t>> loads_;
  PressureScore score_;
};

}  // namespace ostrel::core::detail
