#pragma once

// The remainder the catalogue's naming rule uses: from 0 up to the divisor, also for negative
// values.

#include <cstdint>

namespace diro::paint::detail {

inline std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

}  // namespace diro::paint::detail
