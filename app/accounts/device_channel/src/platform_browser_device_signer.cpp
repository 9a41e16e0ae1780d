/*
 * Reaches the device key store over a method channel: one call fetches the enrolment, another has
 * a message signed under it. Both go through invoke(), which turns the channel's callback into an
 * awaitable result. Replies are checked for type before use, and an error reply, a missing member
 * or a wrong type ends in BrowserDeviceUnavailable, so callers have one failure to handle.
 */
#include <diro/accounts/platform_browser_device_signer.h>

#include <diro/platform/completer.h>

namespace diro::accounts {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// The returned reference points into reply, so it is valid only while reply lives. Only presence
// and type are checked, so an empty string passes.
const std::string& requireText(const EncodableValue& reply, const char* key) {
  const EncodableValue* member = reply.member(key);
  if (!member || !member->is<std::string>()) throw BrowserDeviceUnavailable();
  return member->get<std::string>();
}

}  // namespace

PlatformBrowserDeviceSigner::PlatformBrowserDeviceSigner(engine::MessengerEndpoint endpoint)
    : channel_(std::move(endpoint), kChannel) {}

// The callback holds its own copy of the completer while the coroutine waits on the local one. An
// error reply comes back as an ordinary response, so each caller tests ok() itself.
platform::Task<engine::MethodResponse> PlatformBrowserDeviceSigner::invoke(
    std::string method, EncodableValue arguments) {
  platform::Completer<engine::MethodResponse> reply;
  channel_.invokeMethod(method, arguments, [reply](engine::MethodResponse response) mutable {
    reply.tryComplete(std::move(response));
  });
  engine::MethodResponse response = co_await reply;
  co_return response;
}

platform::Task<BrowserDeviceEnrollment> PlatformBrowserDeviceSigner::enrollment() {
  platform::Task<engine::MethodResponse> asking = invoke("browserEnrollment", EncodableValue());
  const engine::MethodResponse response = co_await std::move(asking);
  if (!response.ok() || !response.value.is<EncodableMap>()) throw BrowserDeviceUnavailable();
  const EncodableValue* generation = response.value.member("generation");
  if (!generation || !generation->isInteger()) throw BrowserDeviceUnavailable();
  BrowserDeviceEnrollment enrollment;
  enrollment.account = requireText(response.value, "account");
  enrollment.device = requireText(response.value, "device");
  enrollment.keyId = requireText(response.value, "keyId");
  enrollment.generation = generation->integer();
  enrollment.serviceOrigin = requireText(response.value, "serviceOrigin");
  co_return enrollment;
}

platform::Task<platform::Bytes> PlatformBrowserDeviceSigner::sign(BrowserDeviceEnrollment enrollment,
                                                                  platform::Bytes message) {
  // These keys match the ones enrollment() reads, so the store gets back the enrolment it
  // answered, with the message added.
  EncodableMap arguments{{"account", enrollment.account},
                         {"device", enrollment.device},
                         {"keyId", enrollment.keyId},
                         {"generation", static_cast<std::int64_t>(enrollment.generation)},
                         {"serviceOrigin", enrollment.serviceOrigin},
                         {"message", std::vector<std::uint8_t>(message.begin(), message.end())}};
  platform::Task<engine::MethodResponse> asking =
      invoke("signBrowserRequest", EncodableValue(std::move(arguments)));
  const engine::MethodResponse response = co_await std::move(asking);
  if (!response.ok()) throw BrowserDeviceUnavailable();
  // A byte list, or a list of integers each 0..255.
  if (const auto* bytes = response.value.getIf<std::vector<std::uint8_t>>()) {
    co_return platform::Bytes(bytes->begin(), bytes->end());
  }
  const auto* list = response.value.getIf<EncodableList>();
  if (!list) throw BrowserDeviceUnavailable();
  platform::Bytes signature;
  for (const EncodableValue& value : *list) {
    // The range is tested before the narrowing cast, which would otherwise turn 256 into 0 and -1
    // into 255. One bad element rejects the whole list.
    if (!value.isInteger() || value.integer() < 0 || value.integer() > 255) {
      throw BrowserDeviceUnavailable();
    }
    signature.push_back(static_cast<std::uint8_t>(value.integer()));
  }
  co_return signature;
}

}  // namespace diro::accounts
