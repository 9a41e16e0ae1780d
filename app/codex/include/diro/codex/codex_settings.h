#pragma once

// The public library's place, fixed when the system is built (see app/codex/CMakeLists.txt).

#include <string>

namespace diro::codex {

struct DiroCodexSettings {
  // The host name of the library's static files (catalogues, books, models, images).
  static const std::string& libraryHost();
  // The HTTPS origin, ending in "/", under which "codexSearch" and "codexRead" are reached.
  static const std::string& functionsOrigin();
  // The word searched when the user's query is empty.
  static const std::string& defaultQuery();
};

}  // namespace diro::codex
