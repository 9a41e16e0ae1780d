#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "diro_engine/binary_messenger.h"

namespace diro::engine {

// The reply to one method call. One-shot; usable from any thread (the reply is delivered on
// the main loop). Destroyed without an answer it replies "not implemented".
class MethodResult {
 public:
  explicit MethodResult(std::shared_ptr<MessageResponder> responder);
  ~MethodResult();
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
             const EncodableValue& details = {});
  void notImplemented();

 private:
  std::shared_ptr<MessageResponder> responder_;
};

// A named method channel with the standard method codec, on one side of a messenger. The
// native side sets handlers for the application's calls and invokes methods to send events;
// the application side does the reverse.
class MethodChannel {
 public:
  using Handler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
  using ResponseCallback = std::function<void(MethodResponse response)>;

  MethodChannel(MessengerEndpoint endpoint, std::string name);

  const std::string& name() const { return name_; }
  const MessengerEndpoint& endpoint() const { return endpoint_; }

  // An empty handler removes it. A message that does not decode as a method call is answered
  // with the error "malformed-call".
  void setMethodCallHandler(Handler handler) const;

  // Sends a call; `onResponse` (optional, main loop) receives the decoded reply. A reply that
  // does not decode becomes the error "malformed-reply". Without a callback the call is
  // fire-and-forget. Safe from any thread.
  void invokeMethod(const std::string& method, const EncodableValue& arguments = {},
                    ResponseCallback onResponse = {}) const;

 private:
  MessengerEndpoint endpoint_;
  std::string name_;
};

}  // namespace diro::engine
