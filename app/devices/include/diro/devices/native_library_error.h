#pragma once

#include <stdexcept>
#include <string>

namespace diro::devices {

// A native library or one of its exports could not be opened.
class NativeLibraryError : public std::runtime_error {
 public:
  explicit NativeLibraryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro::devices
