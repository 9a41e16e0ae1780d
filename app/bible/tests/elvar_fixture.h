#pragma once

#include <diro/bible/elvar_bible.h>
#include <diro/platform/json.h>

#include <memory>
#include <string>

namespace diro::bible::testing {

// The edition the build wrote and sealed.
const std::string& shippedElvarBytes();
// The shipped edition decoded once for the whole test program.
const std::shared_ptr<const ElvarBible>& shippedElvar();
// The shipped edition as JSON, for tests that break one rule in it.
platform::Json shippedElvarJson();

// Decodes `json` sealed with its own digest (the seam production never uses).
std::shared_ptr<const ElvarBible> decodeSealed(const platform::Json& json);

// The FormatError message of `decode`, or "" when it succeeds or throws something else.
template <class Fn>
std::string formatErrorOf(Fn decode) {
  try {
    decode();
  } catch (const FormatError& error) {
    return error.what();
  } catch (...) {
    return "(another exception)";
  }
  return "";
}

}  // namespace diro::bible::testing
