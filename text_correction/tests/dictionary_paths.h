#pragma once

#include <cstdlib>
#include <string>

namespace diro::wendril::testing {

// The build tree's application bundle (it holds data/diro_assets/assets/wendril/en_US.*).
inline std::string BundleDirectory() {
  const char* bundle = std::getenv("DIRO_BUNDLE_DIR");
  return bundle == nullptr ? std::string() : std::string(bundle);
}

}  // namespace diro::wendril::testing
