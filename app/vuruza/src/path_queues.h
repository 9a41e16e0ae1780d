#pragma once

// Serial queues by absolute file path, for the process-wide ordering of the operations on one
// file whichever object starts them. Entries are never removed: one per file used.

#include <diro/platform/serial_queue.h>

#include <filesystem>
#include <map>
#include <string>

namespace diro::vuruza::detail {

class PathQueues {
 public:
  platform::SerialQueue& queueFor(const std::filesystem::path& file) {
    return queues_[std::filesystem::absolute(file).lexically_normal().string()];
  }

 private:
  std::map<std::string, platform::SerialQueue> queues_;
};

}  // namespace diro::vuruza::detail
