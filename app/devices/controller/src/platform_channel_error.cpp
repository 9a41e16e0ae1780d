#include <diro/devices/platform_channel_error.h>

namespace diro::devices {

PlatformChannelError::PlatformChannelError(std::string code, std::string message)
    : std::runtime_error(code + ": " + message), code_(std::move(code)), message_(std::move(message)) {}

void PlatformChannelError::throwUnlessSuccess(const engine::MethodResponse& response) {
  switch (response.kind) {
    case engine::MethodResponse::Kind::success:
      return;
    case engine::MethodResponse::Kind::error:
      throw PlatformChannelError(response.code, response.message.value_or(""));
    case engine::MethodResponse::Kind::notImplemented:
      throw PlatformChannelError("unimplemented", "The native side does not answer this call.");
  }
}

}  // namespace diro::devices
