#pragma once

#include <cstdint>
#include <string_view>

#include "ostrel/core/cpu_set.h"

namespace ostrel::core {

// Names of owners and policies, boot ids and job ids: 1 to 64 bytes of ASCII letters,
// digits, '-', '.' and '_'.
bool ValidIdentifier(std::string_view text) noexcept;

// A CPU set the kernel library accepts: 1 to 256 members, none above 4095.
bool ValidCpuSet(const CpuSet& cpus) noexcept;

// Every member of `a` is in `b` (an empty `a` is a subset of anything).
bool Subset(const CpuSet& a, const CpuSet& b);

}  // namespace ostrel::core
