#pragma once

// DiroMethodChannelNativeAppsBridge: the application's end of "diro/native_apps". The runner's
// "state" events arrive here and go out on `states()`.

#include <diro/platform/signal.h>
#include <diro_engine/binary_messenger.h>

#include <memory>
#include <string>

namespace diro::devices {

struct DiroNativeAppsState {
  std::string kind;
  std::string value;
  std::string detail;
};

class DiroMethodChannelNativeAppsBridge {
 public:
  // The process-wide bridge.
  static DiroMethodChannelNativeAppsBridge& instance();

  // Receives the runner's events from `endpoint` (the application's side) from now on.
  void listen(engine::MessengerEndpoint endpoint);

  platform::Signal<DiroNativeAppsState>& states() { return states_; }

 private:
  platform::Signal<DiroNativeAppsState> states_;
};

}  // namespace diro::devices
