#pragma once

// DiroBrowserJsonBodyCollector: gathers one reply body, never more than 64 KiB. The limit is
// checked as chunks arrive, so an oversized reply is refused before it is held.

#include <cstddef>
#include <string>
#include <vector>

namespace diro::browser {

inline constexpr std::size_t kBrowserBodyLimit = 65536;

class DiroBrowserJsonBodyCollector {
 public:
  // Takes the chunk; an OstrelBrowserFailure "unknown" when the body would pass the limit
  // (the chunk is then not kept).
  void addOwned(std::string chunk);
  std::size_t length() const { return length_; }
  // The joined bytes; the collector is empty afterwards.
  std::string takeBytes();

 private:
  std::vector<std::string> chunks_;
  std::size_t length_ = 0;
};

}  // namespace diro::browser
