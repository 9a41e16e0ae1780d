#pragma once

// The whole content of a file (empty when it cannot be read), for tests that check bytes on disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace diro::maps::test {

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace diro::maps::test
