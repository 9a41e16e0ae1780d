#pragma once

// DiroMethodChannelNativeAppsBridge: the application's one client of the runner's
// "diro/native_apps" channel. invoke() lets through only the native-surface and local-media
// methods; the runner's "state" events go out on `states()` in the order it sent them
// (listeners that subscribe late miss earlier events).

#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro_engine/method_channel.h>

#include <optional>
#include <string>
#include <string_view>

namespace diro::devices {

struct DiroNativeAppsState {
  std::string kind;                   // "browser", "media" or "activity"; empty when missing
  std::optional<std::string> value;   // converted to text; none when missing
  std::optional<std::string> detail;  // converted to text; none when missing
};

class DiroMethodChannelNativeAppsBridge {
 public:
  static constexpr const char* kChannel = "diro/native_apps";

  // The process-wide bridge, made at the first use.
  static DiroMethodChannelNativeAppsBridge& instance();

  // Installs the bridge's handler on the application's side of the runner's messenger; calls
  // and events go through it from now on.
  void listen(engine::MessengerEndpoint endpoint);

  platform::Signal<DiroNativeAppsState>& states() { return states_; }

  // Calls an allowed method and waits for the runner's reply (its value is not passed on);
  // the runner's errors arrive as PlatformChannelError. Any other method fails at once with
  // "remote_required" without reaching the runner.
  platform::Task<void> invoke(std::string method, engine::EncodableValue arguments = {});

  // Whether invoke() lets `method` through.
  static bool allows(std::string_view method);

 private:
  DiroMethodChannelNativeAppsBridge() = default;
  void receive(const engine::MethodCall& call);

  platform::Signal<DiroNativeAppsState> states_;
  std::optional<engine::MethodChannel> channel_;
};

}  // namespace diro::devices
