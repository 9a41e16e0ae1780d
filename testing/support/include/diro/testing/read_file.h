#pragma once

// readFile: the bytes of a file, as a test reads back what the code under test wrote (or what a
// program it ran left behind); empty when the file cannot be read.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace diro::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace diro::testing
