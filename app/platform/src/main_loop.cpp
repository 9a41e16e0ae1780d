/*
 * Hands callables to GLib's default main context and runs that context by hand until a condition
 * holds, a time bound passes or nothing is ready. A posted step lives on the heap and belongs to
 * its source, whose destroy notify deletes it whether or not it ran. Awaiting coroutines resume
 * through the same posting path.
 */
#include <diro/platform/main_loop.h>

#include <glib.h>

#include <memory>

namespace diro::platform {
namespace {

gboolean runPostedStep(gpointer data) {
  auto* step = static_cast<std::function<void()>*>(data);
  (*step)();
  return G_SOURCE_REMOVE;
}

void deletePostedStep(gpointer data) { delete static_cast<std::function<void()>*>(data); }

gboolean markBoundPassed(gpointer data) {
  *static_cast<bool*>(data) = true;
  return G_SOURCE_REMOVE;
}

gboolean keepWaking(gpointer) { return G_SOURCE_CONTINUE; }

// How often a pump looks at its condition when no event comes: a condition may change
// without one (another thread, a file, a clock).
constexpr guint kRecheckMilliseconds = 10;

}  // namespace

void postToMainLoop(std::function<void()> step, bool highPriority) {
  GSource* source = g_idle_source_new();
  // An idle source starts at a lower priority than ordinary events, which could hold a step back
  // for long.
  g_source_set_priority(source, highPriority ? G_PRIORITY_HIGH : G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runPostedStep, new std::function<void()>(std::move(step)),
                        deletePostedStep);
  g_source_attach(source, g_main_context_default());
  // The context took its own reference on attach, so the source lives on until it is removed.
  g_source_unref(source);
}

bool pumpMainLoopUntil(const std::function<bool()>& predicate, std::chrono::milliseconds bound) {
  if (predicate()) return true;
  bool boundPassed = false;
  GSource* wake = g_timeout_source_new(static_cast<guint>(bound.count() < 0 ? 0 : bound.count()));
  g_source_set_callback(wake, markBoundPassed, &boundPassed, nullptr);
  g_source_attach(wake, g_main_context_default());
  GSource* recheck = g_timeout_source_new(kRecheckMilliseconds);
  g_source_set_callback(recheck, keepWaking, nullptr, nullptr);
  g_source_attach(recheck, g_main_context_default());
  bool holds = false;
  // The condition is asked before the bound is looked at, so one that comes true in the iteration
  // that passes the bound still counts.
  while (!(holds = predicate()) && !boundPassed) {
    g_main_context_iteration(g_main_context_default(), TRUE);
  }
  g_source_destroy(recheck);
  g_source_unref(recheck);
  // Dropping the reference alone would leave the source attached, still pointing at boundPassed on
  // this stack frame.
  g_source_destroy(wake);
  g_source_unref(wake);
  return holds;
}

void drainMainLoop() {
  while (g_main_context_iteration(g_main_context_default(), FALSE)) {
  }
}

void YieldToMainLoop::await_suspend(std::coroutine_handle<> awaiting) {
  postToMainLoop([link = suspended_.suspend(awaiting)] { link.resume(); }, highPriority_);
}

}  // namespace diro::platform
