// The document database's typed values, as a reply carries them: any JSON either decodes to
// plain values or fails with OnlineFailure; what decodes comes back the same through encode.
#include <diro/accounts/online/online_failure.h>
#include <diro/accounts/online/online_values.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using diro::accounts::OnlineValues;
using diro::platform::Json;

namespace {

// NaN is the one plain value that differs from itself.
bool holdsNan(const Json& value) {
  if (value.is_number_float()) return std::isnan(value.get<double>());
  if (value.is_structured()) {
    for (const Json& member : value) {
      if (holdsNan(member)) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // As a reply's body is read (HttpResponse::json).
  const Json typed = diro::platform::parseJsonOrDiscarded(text);
  if (typed.is_discarded()) return 0;
  Json plain;
  try {
    plain = OnlineValues::decode(typed);
  } catch (const diro::accounts::OnlineFailure&) {
    return 0;
  }
  Json again;
  try {
    again = OnlineValues::decode(OnlineValues::encode(plain));
  } catch (const diro::accounts::OnlineFailure&) {
    return 0;  // a kind this client reads but never writes (a geo point's members, ...)
  }
  if (again != plain && !holdsNan(plain)) __builtin_trap();
  return 0;
}
