#pragma once

// Pumps the main loop until `done` holds, looking every 10 ms: a file that a child process
// writes wakes nothing in the loop.

#include <diro/platform/main_loop.h>

#include <glib.h>

#include <chrono>
#include <functional>

namespace diro::devices::testing {

inline bool pollUntil(const std::function<bool()>& done) {
  const guint poll = g_timeout_add(10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const bool held = platform::pumpMainLoopUntil(done, std::chrono::seconds(10));
  g_source_remove(poll);
  return held;
}

}  // namespace diro::devices::testing
