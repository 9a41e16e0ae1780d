#pragma once

#include <stdexcept>
#include <string>

namespace diro {

// A programming error: an operation was used in a state that does not allow it.
class StateError : public std::logic_error {
 public:
  explicit StateError(const std::string& message) : std::logic_error(message) {}
};

// A programming error: a caller passed a value outside what the operation accepts.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

// A malformed reply, message or file.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro
