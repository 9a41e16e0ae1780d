/*
 * Checks identifiers and CPU sets against fixed limits and tests set inclusion.
 */
#include "ostrel/core/identifier_rules.h"

#include <algorithm>

namespace ostrel::core {

bool ValidIdentifier(std::string_view text) noexcept {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

bool ValidCpuSet(const CpuSet& cpus) noexcept {
  // The emptiness test must come first because rbegin() needs an element; the set is ordered, so
  // that element is the largest CPU number.
  return !cpus.empty() && cpus.size() <= 256 && *cpus.rbegin() <= 4095;
}

bool Subset(const CpuSet& a, const CpuSet& b) {
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

}  // namespace ostrel::core
