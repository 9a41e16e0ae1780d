#include "main_loop_post.h"

#include <glib.h>

namespace diro::engine::detail {

// An idle source attached to the default context is always dispatched by the loop itself in
// a later iteration, never inside this call: g_main_context_invoke would run `work` at once
// whenever the calling thread can acquire the context (the main thread, or a worker while the
// main thread is between iterations), so a reply could run inside the call that sent it or on
// the worker.
void postToMainLoop(std::function<void()> work) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace diro::engine::detail
