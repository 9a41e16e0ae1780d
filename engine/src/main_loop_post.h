#pragma once

#include <functional>

namespace diro::engine::detail {

// Runs `work` on the main loop (the default main context), whichever thread asks.
void postToMainLoop(std::function<void()> work);

}  // namespace diro::engine::detail
