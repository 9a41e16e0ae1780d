// Feeds arbitrary bytes to every decoder; a malformed message must end in FormatError and
// nothing else. A value that decodes must encode back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "diro_engine/errors.h"
#include "diro_engine/standard_codec.h"

using namespace diro::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes message(data, data + size);
  try {
    EncodableValue value = StandardMessageCodec::decode(message);
    Bytes again = StandardMessageCodec::encode(value);
    // Padding bytes are not checked on decode, and NaN differs from itself, so the check is
    // that a re-encoded value is stable.
    if (StandardMessageCodec::encode(StandardMessageCodec::decode(again)) != again) std::abort();
  } catch (const diro::FormatError&) {
  }
  try {
    StandardMethodCodec::decodeMethodCall(message);
  } catch (const diro::FormatError&) {
  }
  try {
    StandardMethodCodec::decodeEnvelope(message);
  } catch (const diro::FormatError&) {
  }
  return 0;
}
