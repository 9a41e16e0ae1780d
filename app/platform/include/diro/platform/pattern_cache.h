#pragma once

// DiroPatternCache: one process-wide table of compiled regular expressions (ECMAScript
// grammar), keyed by pattern text, case sensitivity and multi-line mode, holding the 192 most
// recently used. Main loop only.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <tuple>

namespace diro::platform {

class DiroPatternCache {
 public:
  static constexpr std::size_t kCapacity = 192;

  // The compiled expression; a bad pattern throws std::regex_error and is not kept.
  static const std::regex& obtain(const std::string& pattern, bool caseSensitive, bool multiLine);

  // Entries held now, least recently used first (for tests and diagnostics).
  static std::size_t size();
  static bool contains(const std::string& pattern, bool caseSensitive, bool multiLine);
  static void clear();
};

inline const std::regex& diroPattern(const std::string& pattern, bool caseSensitive = true,
                                     bool multiLine = false) {
  return DiroPatternCache::obtain(pattern, caseSensitive, multiLine);
}

}  // namespace diro::platform
