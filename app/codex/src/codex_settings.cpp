/*
 * Hands out three configuration strings by reference, each a function-local static built on the
 * first call and the same object on later ones.
 */
#include <diro/codex/codex_settings.h>

namespace diro::codex {

const std::string& DiroCodexSettings::libraryHost() {
  static const std::string host = DIRO_CODEX_LIBRARY_HOST;
  return host;
}

const std::string& DiroCodexSettings::functionsOrigin() {
  static const std::string origin = DIRO_CODEX_FUNCTIONS_ORIGIN;
  return origin;
}

const std::string& DiroCodexSettings::defaultQuery() {
  static const std::string word = DIRO_CODEX_DEFAULT_QUERY;
  return word;
}

}  // namespace diro::codex
