#pragma once

// PlatformBrowserDeviceSigner: the device key store behind the method channel
// "diro/protected_device". "browserEnrollment" answers the enrolment; "signBrowserRequest"
// takes the enrolment's map plus "message" (the bytes to sign) and answers 64 bytes, r then s.
// No deliverable of this system registers the channel, so without an outside store every call
// ends with the engine's not-implemented reply and fails with BrowserDeviceUnavailable.

#include <diro/accounts/browser_device_identity.h>
#include <diro_engine/method_channel.h>

namespace diro::accounts {

class PlatformBrowserDeviceSigner final : public BrowserDeviceSigner {
 public:
  static constexpr const char* kChannel = "diro/protected_device";

  // `endpoint`: the application's side of the engine's messenger.
  explicit PlatformBrowserDeviceSigner(engine::MessengerEndpoint endpoint);

  platform::Task<BrowserDeviceEnrollment> enrollment() override;
  platform::Task<platform::Bytes> sign(BrowserDeviceEnrollment enrollment,
                                       platform::Bytes message) override;

 private:
  platform::Task<engine::MethodResponse> invoke(std::string method,
                                                engine::EncodableValue arguments);

  engine::MethodChannel channel_;
};

}  // namespace diro::accounts
