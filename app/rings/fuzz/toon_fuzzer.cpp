// The provider's compact replies: any text either decodes to a JSON object or is refused with
// nothing, never a crash, a hang or a read past the text.
#include <diro/rings/bitrefill_toon.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = diro::rings::decodeBitrefillToon(text);
  if (decoded && !decoded->is_object()) __builtin_trap();
  return 0;
}
