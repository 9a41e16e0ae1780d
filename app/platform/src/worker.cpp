#include <diro/platform/worker.h>

#include <gio/gio.h>

namespace diro::platform::detail {
namespace {

struct WorkerJob {
  std::function<void()> job;
  std::function<void()> done;
};

void runJob(GTask* task, gpointer, gpointer data, GCancellable*) {
  static_cast<WorkerJob*>(data)->job();
  g_task_return_boolean(task, TRUE);
}

void jobFinished(GObject*, GAsyncResult* result, gpointer) {
  auto* work = static_cast<WorkerJob*>(g_task_get_task_data(G_TASK(result)));
  // The job's closure is released here, on the main loop, after the result is delivered.
  auto done = std::move(work->done);
  done();
}

void deleteJob(gpointer data) { delete static_cast<WorkerJob*>(data); }

}  // namespace

void runInWorkerThread(std::function<void()> job, std::function<void()> done) {
  // GTask delivers its callback to the thread-default context of the calling thread; the
  // default context is pushed explicitly so a worker result always lands on the main loop.
  g_main_context_push_thread_default(g_main_context_default());
  GTask* task = g_task_new(nullptr, nullptr, jobFinished, nullptr);
  g_main_context_pop_thread_default(g_main_context_default());
  g_task_set_task_data(task, new WorkerJob{std::move(job), std::move(done)}, deleteJob);
  g_task_run_in_thread(task, runJob);
  g_object_unref(task);
}

}  // namespace diro::platform::detail
