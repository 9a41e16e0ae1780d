#include <diro/testing/node_runtime.h>

#include <unistd.h>

#include <stdexcept>

namespace diro::testing {

std::filesystem::path nodeRuntime() {
  const std::filesystem::path node =
      std::filesystem::path(DIRO_NODE_RUNTIME_PACKAGES) / "node_modules/.bin/node";
  if (::access(node.c_str(), X_OK) != 0) {
    throw std::runtime_error("The test peers' Node.js is not installed in " +
                             std::string(DIRO_NODE_RUNTIME_PACKAGES) + "; run scripts/setup.sh.");
  }
  return node;
}

}  // namespace diro::testing
