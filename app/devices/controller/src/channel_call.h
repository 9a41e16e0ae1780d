#pragma once

// Awaiting one call on a method channel: the reply arrives on the main loop.

#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

namespace diro::devices::detail {

platform::Task<engine::MethodResponse> callChannel(const engine::MethodChannel& channel, std::string method,
                                                   engine::EncodableValue arguments);

// The call's reply, thrown as a PlatformChannelError unless it succeeded.
platform::Task<void> callChannelChecked(const engine::MethodChannel& channel, std::string method,
                                        engine::EncodableValue arguments);

}  // namespace diro::devices::detail
