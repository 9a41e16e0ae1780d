#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diro_engine/encodable_value.h"

namespace diro::engine {

using Bytes = std::vector<uint8_t>;

// The engine's standard message codec. Decoding malformed input (an unknown type byte, a size
// past the end, trailing bytes) throws diro::FormatError and never reads out of bounds.
class StandardMessageCodec {
 public:
  static Bytes encode(const EncodableValue& value);
  static EncodableValue decode(const Bytes& message);
  static EncodableValue decode(const uint8_t* data, std::size_t size);
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// What a method call produced: a value, an error, or "not implemented" (no handler, or the
// handler does not know the method).
struct MethodResponse {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue value;                // success
  std::string code;                    // error
  std::optional<std::string> message;  // error
  EncodableValue details;              // error

  static MethodResponse success(EncodableValue value = {});
  static MethodResponse error(std::string code, std::optional<std::string> message = std::nullopt,
                              EncodableValue details = {});
  static MethodResponse notImplemented();
  bool ok() const { return kind == Kind::success; }
};

// The standard method codec on top of the message codec: calls are the method name and the
// arguments; replies are envelopes (0 + value, or 1 + code + message + details).
class StandardMethodCodec {
 public:
  static Bytes encodeMethodCall(const MethodCall& call);
  static MethodCall decodeMethodCall(const Bytes& message);
  static Bytes encodeSuccessEnvelope(const EncodableValue& value);
  static Bytes encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                   const EncodableValue& details);
  // An absent or empty reply means "not implemented".
  static MethodResponse decodeEnvelope(const std::optional<Bytes>& reply);
};

}  // namespace diro::engine
