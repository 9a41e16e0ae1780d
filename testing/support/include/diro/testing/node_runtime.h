#pragma once

#include <filesystem>

namespace diro::testing {

// The Node.js that the npm test peers (the backend emulators, the tool protocol's server, the
// document database's client) run on: the pinned one scripts/setup.sh installs into the build
// tree, whatever the machine's own `node` is. Throws std::runtime_error naming the step to run
// when it is not installed.
std::filesystem::path nodeRuntime();

}  // namespace diro::testing
