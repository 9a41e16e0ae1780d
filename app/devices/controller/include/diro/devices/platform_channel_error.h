#pragma once

// PlatformChannelError: a failure that the runner answered on a method channel (its error
// code and message), or one that a bridge raises in the same form without calling it.

#include <diro_engine/standard_codec.h>

#include <stdexcept>
#include <string>

namespace diro::devices {

class PlatformChannelError : public std::runtime_error {
 public:
  PlatformChannelError(std::string code, std::string message);

  // Throws the reply's error; a not-implemented reply counts as the error "unimplemented".
  static void throwUnlessSuccess(const engine::MethodResponse& response);

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  std::string code_;
  std::string message_;
};

}  // namespace diro::devices
