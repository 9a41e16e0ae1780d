// Outside text reaches the base64, base64url and hex decoders (tokens, key files, replies):
// every input either decodes to bytes that survive an encode/decode round trip, or is refused
// with a FormatError.
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstdlib>
#include <string>

using namespace diro::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Bytes bytes = base64Decode(text);
    if (base64Decode(base64Encode(bytes)) != bytes) std::abort();
  } catch (const diro::FormatError&) {
  }
  try {
    Bytes bytes = base64UrlDecode(text);
    if (base64UrlDecode(base64UrlEncode(bytes)) != bytes) std::abort();
  } catch (const diro::FormatError&) {
  }
  try {
    Bytes bytes = hexDecode(text);
    if (hexDecode(hexEncode(bytes)) != bytes) std::abort();
  } catch (const diro::FormatError&) {
  }
  try {
    Json value = parseJsonObject(text, "The input");
    (void)optionalString(value, "name");
    (void)optionalInt(value, "count");
  } catch (const diro::FormatError&) {
  }
  return 0;
}
