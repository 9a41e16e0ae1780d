#include <diro/devices/native_apps_bridge.h>

#include <diro_engine/method_channel.h>

namespace diro::devices {
namespace {

std::string textMember(const engine::EncodableMap& map, const char* name) {
  const engine::EncodableValue* value = map.find(std::string(name));
  if (!value) return {};
  if (const auto* text = value->getIf<std::string>()) return *text;
  return {};
}

}  // namespace

DiroMethodChannelNativeAppsBridge& DiroMethodChannelNativeAppsBridge::instance() {
  static DiroMethodChannelNativeAppsBridge bridge;
  return bridge;
}

void DiroMethodChannelNativeAppsBridge::listen(engine::MessengerEndpoint endpoint) {
  engine::MethodChannel channel(endpoint, "diro/native_apps");
  channel.setMethodCallHandler([this](const engine::MethodCall& call,
                                      std::unique_ptr<engine::MethodResult> result) {
    if (call.method == "state") {
      if (const auto* map = call.arguments.getIf<engine::EncodableMap>()) {
        states_.emit(DiroNativeAppsState{textMember(*map, "kind"), textMember(*map, "value"),
                                         textMember(*map, "detail")});
      }
    }
    result->success();
  });
}

}  // namespace diro::devices
