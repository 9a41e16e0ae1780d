#pragma once

// Small waits the engine hands out: nothing at all, a signal, a cue's outcome.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

namespace diro::sound::detail {

inline platform::Task<void> finishedTask() { co_return; }
inline platform::Task<void> awaitSignal(platform::Completer<void> signal) { co_await signal; }
inline platform::Task<bool> awaitOutcome(platform::Completer<bool> outcome) { co_return co_await outcome; }

}  // namespace diro::sound::detail
