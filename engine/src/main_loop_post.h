#pragma once

#include <functional>

namespace diro::engine::detail {

// Runs `work` on the main loop (the default main context) in a later iteration, whichever
// thread asks: never inside the caller, also not on the main thread.
void postToMainLoop(std::function<void()> work);

}  // namespace diro::engine::detail
