/*
 * Makes a fresh directory under the system's temporary path, lets tests write files into it by
 * relative path, and removes the whole tree when the object goes.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ostrel::core::testing {

// A temporary directory that stands in for the machine's root in tests.
class FixtureTree {
 public:
  FixtureTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kernel-fixture-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
  }
  ~FixtureTree() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  const std::string& root() const { return root_; }
  std::filesystem::path Path(const std::string& relative) const { return std::filesystem::path(root_) / relative; }

  void Write(const std::string& relative, const std::string& content) const {
    const auto path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

 private:
  std::string root_;
};

}  // namespace ostrel::core::testing
