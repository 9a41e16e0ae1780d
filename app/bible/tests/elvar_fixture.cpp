/*
 * Reads the built edition from disk once, decodes it once, and hands both to the tests as shared
 * read-only values, while the JSON is parsed anew for every call so that a test may change its
 * copy.
 */
#include "elvar_fixture.h"

#include <diro/platform/crypto.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace diro::bible::testing {

const std::string& shippedElvarBytes() {
  static const std::string bytes = [] {
    // Binary mode keeps line endings untouched; a changed byte would break the digest.
    std::ifstream in(DIRO_ELVAR_ASSET, std::ios::binary);
    if (!in) throw std::runtime_error("The built Elvar edition is missing: " DIRO_ELVAR_ASSET);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

const std::shared_ptr<const ElvarBible>& shippedElvar() {
  static const std::shared_ptr<const ElvarBible> bible = ElvarBible::fromBytes(shippedElvarBytes());
  return bible;
}

platform::Json shippedElvarJson() { return platform::parseJson(shippedElvarBytes()); }

std::shared_ptr<const ElvarBible> decodeSealed(const platform::Json& json) {
  const std::string bytes = json.dump();
  return detail::decodeElvar(bytes, platform::sha256Hex(bytes));
}

}  // namespace diro::bible::testing
