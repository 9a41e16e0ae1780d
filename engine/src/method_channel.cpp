/*
 * Carries method calls over a named binary channel. invokeMethod encodes a call and decodes the
 * reply envelope, while setMethodCallHandler decodes an incoming call and gives the handler a
 * MethodResult to answer through. The channel's lambda and that MethodResult share one responder,
 * so a handler that throws or drops its result still leads to a reply.
 */
#include "diro_engine/method_channel.h"

#include <exception>

#include <glib.h>

namespace diro::engine {

MethodResult::MethodResult(std::shared_ptr<MessageResponder> responder) : responder_(std::move(responder)) {}

// A result dropped unanswered sends an absent reply, which decodeEnvelope reads as not
// implemented.
MethodResult::~MethodResult() {
  // While a handler's exception unwinds, the channel answers with an error instead; the
  // responder itself still answers if nobody does.
  if (responder_ && !responder_->responded() && std::uncaught_exceptions() == 0) responder_->respond(std::nullopt);
}

void MethodResult::success(const EncodableValue& value) {
  responder_->respond(StandardMethodCodec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const EncodableValue& details) {
  responder_->respond(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() { responder_->respond(std::nullopt); }

MethodChannel::MethodChannel(MessengerEndpoint endpoint, std::string name)
    : endpoint_(endpoint), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(Handler handler) const {
  // Wrapping an empty handler would register a non-empty lambda that throws std::bad_function_call
  // on every call, so the emptiness itself is passed on.
  if (!handler) {
    endpoint_.setMessageHandler(name_, {});
    return;
  }
  // The lambda owns the handler and a copy of the name, so it needs nothing from this
  // MethodChannel once it is registered.
  endpoint_.setMessageHandler(
      name_, [handler = std::move(handler), name = name_](Bytes message, std::shared_ptr<MessageResponder> responder) {
        MethodCall call;
        try {
          call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const std::exception& error) {
          responder->respond(StandardMethodCodec::encodeErrorEnvelope("malformed-call", std::string(error.what()), {}));
          return;
        }
        auto result = std::make_unique<MethodResult>(responder);
        try {
          handler(call, std::move(result));
        } catch (const std::exception& error) {
          // A handler must answer with a channel error, never let an exception reach the loop.
          g_warning("DIRO engine: handler of %s.%s failed: %s", name.c_str(), call.method.c_str(), error.what());
          // The handler may have answered before it threw; that first answer stands.
          if (!responder->responded()) {
            responder->respond(StandardMethodCodec::encodeErrorEnvelope("internal", std::string(error.what()), {}));
          }
        }
      });
}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 ResponseCallback onResponse) const {
  Bytes message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
  BinaryMessenger::ReplyCallback reply;
  if (onResponse) {
    reply = [onResponse = std::move(onResponse)](std::optional<Bytes> bytes) {
      MethodResponse response;
      try {
        response = StandardMethodCodec::decodeEnvelope(bytes);
      } catch (const std::exception& error) {
        response = MethodResponse::error("malformed-reply", std::string(error.what()));
      }
      // Called outside the try block, so an exception from the callback is not mistaken for a
      // malformed reply.
      onResponse(std::move(response));
    };
  }
  endpoint_.send(name_, std::move(message), std::move(reply));
}

}  // namespace diro::engine
