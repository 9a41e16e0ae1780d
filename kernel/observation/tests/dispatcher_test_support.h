#pragma once

#include <limits>
#include <mutex>
#include <string>

#include "ostrel/core/managed_dispatcher.h"

namespace ostrel::core {

struct ManagedDispatcherTestAccess {
  static void SetRevision(ManagedDispatcher& d, std::uint64_t revision) {
    std::lock_guard lock(d.mutex_);
    d.revision_ = revision;
  }
};

namespace testing {

inline constexpr const char* kOwner = "ostrel-test";
inline constexpr std::uint64_t kGeneration = 7;

// A job with the test owner and generation; the fields a case cares about are set after.
inline ManagedJob Job(std::string id, CpuSet cpus = {0}, std::uint64_t cost = 10) {
  ManagedJob job;
  job.id = std::move(id);
  job.generation = kGeneration;
  job.owner = kOwner;
  job.cost = cost;
  job.cpus = std::move(cpus);
  job.memory_known = true;
  return job;
}

inline ManagedDispatcher::Work Noop() {
  return [](const WorkContext&) {};
}

}  // namespace testing
}  // namespace ostrel::core
