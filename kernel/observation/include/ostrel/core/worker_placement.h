#pragma once

#include <cstdint>

namespace ostrel::core {

// Places the calling worker thread on one CPU. Owned through unique_ptr and used by one
// thread only.
class WorkerPlacement {
 public:
  virtual ~WorkerPlacement() = default;
  // Puts the calling thread on `cpu`.
  virtual bool Enter(std::uint32_t cpu) = 0;
  // The thread is still placed as entered.
  virtual bool Current() = 0;
  // Undoes the placement.
  virtual bool Leave() = 0;
};

}  // namespace ostrel::core
