#pragma once

// The key of a file's process-wide chain of operations on platform::KeyedSerialQueues: its
// absolute path, so that every object naming the file takes turns on one chain.

#include <filesystem>
#include <string>

namespace diro::vuruza::detail {

inline std::string fileChainKey(const std::filesystem::path& file) {
  return std::filesystem::absolute(file).lexically_normal().string();
}

}  // namespace diro::vuruza::detail
