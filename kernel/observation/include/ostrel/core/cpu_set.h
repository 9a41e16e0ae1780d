#pragma once

#include <cstdint>

#include "ostrel/core/flat_ordered.h"

namespace ostrel::core {

// CPU numbers in ascending order, each once.
using CpuSet = FlatSet<std::uint32_t>;

}  // namespace ostrel::core
