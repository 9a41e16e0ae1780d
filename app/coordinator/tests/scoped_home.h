#pragma once

// Points HOME elsewhere for one test and puts it back afterwards.

#include <cstdlib>
#include <optional>
#include <string>

namespace diro::testing {

class ScopedHome {
 public:
  explicit ScopedHome(const std::optional<std::string>& home) {
    if (const char* before = std::getenv("HOME")) before_ = before;
    if (home) {
      ::setenv("HOME", home->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  ~ScopedHome() {
    if (before_) {
      ::setenv("HOME", before_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace diro::testing
