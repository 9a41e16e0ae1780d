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
  // Names the argument and the value it was given: what() reads
  // `Invalid argument (name): message: "value"`.
  ArgumentError(std::string name, std::string invalidValue, const std::string& message)
      : std::invalid_argument("Invalid argument (" + name + "): " + message + ": \"" + invalidValue + "\""),
        name_(std::move(name)),
        invalidValue_(std::move(invalidValue)),
        message_(message) {}

  const std::string& name() const { return name_; }
  const std::string& invalidValue() const { return invalidValue_; }
  // The message without the name and the value (what() itself when none were given).
  std::string message() const { return name_.empty() ? what() : message_; }

 private:
  std::string name_, invalidValue_, message_;
};

// A malformed reply, message or file.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro
