#include "channel_call.h"

#include <diro/devices/platform_channel_error.h>
#include <diro/platform/completer.h>

namespace diro::devices {

namespace detail {

platform::Task<engine::MethodResponse> callChannel(const engine::MethodChannel& channel, std::string method,
                                                   engine::EncodableValue arguments) {
  platform::Completer<engine::MethodResponse> reply;
  channel.invokeMethod(method, arguments, [reply](engine::MethodResponse response) mutable {
    reply.tryComplete(std::move(response));
  });
  engine::MethodResponse response = co_await reply;
  co_return response;
}

platform::Task<void> callChannelChecked(const engine::MethodChannel& channel, std::string method,
                                        engine::EncodableValue arguments) {
  platform::Task<engine::MethodResponse> call = callChannel(channel, std::move(method), std::move(arguments));
  engine::MethodResponse response = co_await std::move(call);
  PlatformChannelError::throwUnlessSuccess(response);
}

}  // namespace detail
}  // namespace diro::devices
