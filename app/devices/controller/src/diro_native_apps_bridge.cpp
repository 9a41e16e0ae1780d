#include <diro/devices/diro_native_apps_bridge.h>

#include "channel_call.h"

#include <diro/devices/platform_channel_error.h>

#include <array>
#include <cmath>
#include <charconv>
#include <algorithm>

namespace diro::devices {
namespace {

// A scalar as text, the way the runner's values read; null, lists and maps give none.
std::optional<std::string> textOf(const engine::EncodableValue* value) {
  if (!value) return std::nullopt;
  if (const auto* text = value->getIf<std::string>()) return *text;
  if (const auto* flag = value->getIf<bool>()) return *flag ? "true" : "false";
  if (value->isInteger()) return std::to_string(value->integer());
  if (const auto* number = value->getIf<double>()) {
    // The shortest text that reads back as the same number; whole numbers keep ".0".
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, *number);
    std::string text(buffer, written.ptr);
    if (std::isfinite(*number) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }
  return std::nullopt;
}

platform::Task<void> refuse() {
  throw PlatformChannelError("remote_required", "Open websites in Dodure with your remote browser session.");
  co_return;
}

}  // namespace

DiroMethodChannelNativeAppsBridge& DiroMethodChannelNativeAppsBridge::instance() {
  static DiroMethodChannelNativeAppsBridge bridge;
  return bridge;
}

bool DiroMethodChannelNativeAppsBridge::allows(std::string_view method) {
  static constexpr std::array<std::string_view, 9> kAllowed{
      "close",     "resize",      "nativeSurfaceSetVisible", "mediaPick", "mediaOpen",
      "mediaToggle", "mediaStop", "mediaSeek",               "mediaFullscreen"};
  return std::find(kAllowed.begin(), kAllowed.end(), method) != kAllowed.end();
}

void DiroMethodChannelNativeAppsBridge::listen(engine::MessengerEndpoint endpoint) {
  channel_.emplace(endpoint, kChannel);
  channel_->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    receive(call);
    result->success();
  });
}

void DiroMethodChannelNativeAppsBridge::receive(const engine::MethodCall& call) {
  if (call.method != "state") return;
  if (!call.arguments.getIf<engine::EncodableMap>()) return;
  DiroNativeAppsState state;
  state.kind = textOf(call.arguments.member("kind")).value_or("");
  state.value = textOf(call.arguments.member("value"));
  state.detail = textOf(call.arguments.member("detail"));
  states_.emit(state);
}

platform::Task<void> DiroMethodChannelNativeAppsBridge::invoke(std::string method, engine::EncodableValue arguments) {
  if (!allows(method)) return refuse();
  if (!channel_) {
    return [](std::string method) -> platform::Task<void> {
      throw PlatformChannelError("unavailable", "The native side is not attached; \"" + method + "\" was not sent.");
      co_return;
    }(std::move(method));
  }
  return detail::callChannelChecked(*channel_, std::move(method), std::move(arguments));
}

}  // namespace diro::devices
