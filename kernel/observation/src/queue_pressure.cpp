/*
 * Measures how uneven the workers' loads are as the sum of absolute differences over all pairs,
 * and tells what that sum would become if one job moved. The constructor pays for the full
 * pairwise pass once; Project then derives the new sum from the stored one in a single pass and
 * changes nothing. Sums are stored as two 64-bit halves and widened to 128 bits for subtraction
 * and projection.
 */
#include "ostrel/core/queue_pressure.h"

#include <algorithm>
#include <limits>

namespace ostrel::core::detail {
namespace {

using Wide = unsigned __int128;

constexpr std::size_t kMaxWorkers = 256;

Wide ToWide(PressureScore s) { return (static_cast<Wide>(s.high) << 64) | s.low; }

PressureScore FromWide(Wide w) {
  return PressureScore{static_cast<std::uint64_t>(w >> 64), static_cast<std::uint64_t>(w)};
}

std::uint64_t Distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

void PressureScore::AddValue(std::uint64_t v) noexcept {
  const std::uint64_t before = low;
  low += v;
  // Unsigned addition wraps, so a result below the old value means a carry: 2^64-1 plus 2 leaves 1
  // in low and adds one to high.
  if (low < before) high += 1;
}

bool operator==(PressureScore a, PressureScore b) noexcept { return a.high == b.high && a.low == b.low; }
bool operator!=(PressureScore a, PressureScore b) noexcept { return !(a == b); }
bool operator<(PressureScore a, PressureScore b) noexcept {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

PressureScore Difference(PressureScore a, PressureScore b) noexcept { return FromWide(ToWide(a) - ToWide(b)); }

QueuePressure::QueuePressure(const std::map<std::uint32_t, std::uint64_t>& loads) {
  // An empty or oversized map leaves loads_ empty, so Project finds no worker and returns nullopt.
  if (loads.empty() || loads.size() > kMaxWorkers) return;
  loads_.assign(loads.begin(), loads.end());
  for (std::size_t i = 0; i < loads_.size(); ++i) {
    for (std::size_t j = i + 1; j < loads_.size(); ++j) {
      score_.AddValue(Distance(loads_[i].second, loads_[j].second));
    }
  }
}

std::optional<QueuePressure::Projection> QueuePressure::Project(std::uint32_t from, std::uint32_t to,
                                                                std::uint64_t cost,
                                                                std::uint64_t extra) const noexcept {
  if (from == to || cost == 0) return std::nullopt;
  const auto find = [this](std::uint32_t worker) {
    return std::find_if(loads_.begin(), loads_.end(), [worker](const auto& p) { return p.first == worker; });
  };
  const auto source_it = find(from);
  const auto target_it = find(to);
  if (source_it == loads_.end() || target_it == loads_.end()) return std::nullopt;
  const std::uint64_t source = source_it->second;
  const std::uint64_t target = target_it->second;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // The order matters: kMax - target - cost would itself wrap if cost had not first been shown to
  // fit.
  if (source < cost || cost > kMax - target || extra > kMax - target - cost) return std::nullopt;

  const std::uint64_t source_after = source - cost;
  const std::uint64_t target_after = target + cost + extra;
  Wide score = ToWide(score_);
  std::uint64_t max_load = std::max(source_after, target_after);
  // Only pairs touching from or to change, and the pair of the two is counted once, when worker ==
  // to. Loads 10, 2, 4 score 16; moving cost 3 from the first to the second gives 7, 5, 4: the
  // second worker swaps 8 for 2, the third swaps 6 and 2 for 3 and 1, leaving 6.
  for (const auto& [worker, load] : loads_) {
    if (worker == from) continue;
    const std::uint64_t load_after = worker == to ? target_after : load;
    score -= Distance(load, source);
    score += Distance(load_after, source_after);
    if (worker != to) {
      score -= Distance(load, target);
      score += Distance(load, target_after);
      max_load = std::max(max_load, load);
    }
  }
  return Projection{FromWide(score), max_load, target_after};
}

}  // namespace ostrel::core::detail
