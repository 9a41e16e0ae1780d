#include <diro/platform/worker.h>

#include <gio/gio.h>

#include <atomic>

namespace diro::platform::detail {
namespace {

struct WorkerJob {
  std::function<void()> job;
  std::function<void()> done;
  // GLib's own locks are invisible to the thread sanitizer; these two flags make the hand-over
  // to the worker and back explicit (and are what orders the result before its reader).
  std::atomic<bool> posted{false};
  std::atomic<bool> finished{false};
};

void runJob(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* work = static_cast<WorkerJob*>(data);
  (void)work->posted.load(std::memory_order_acquire);
  work->job();
  work->finished.store(true, std::memory_order_release);
  g_task_return_boolean(task, TRUE);
}

// Touched on the main thread only.
int jobsInFlight = 0;

void jobFinished(GObject*, GAsyncResult* result, gpointer) {
  auto* work = static_cast<WorkerJob*>(g_task_get_task_data(G_TASK(result)));
  (void)work->finished.load(std::memory_order_acquire);
  --jobsInFlight;
  // Both closures end here, on the main loop, whatever thread drops the task last.
  auto job = std::move(work->job);
  auto done = std::move(work->done);
  done();
}

void deleteJob(gpointer data) { delete static_cast<WorkerJob*>(data); }

}  // namespace

int workerJobsInFlight() { return jobsInFlight; }

void runInWorkerThread(std::function<void()> job, std::function<void()> done) {
  ++jobsInFlight;
  // GTask delivers its callback to the thread-default context of the calling thread; the
  // default context is pushed explicitly so a worker result always lands on the main loop.
  g_main_context_push_thread_default(g_main_context_default());
  GTask* task = g_task_new(nullptr, nullptr, jobFinished, nullptr);
  g_main_context_pop_thread_default(g_main_context_default());
  auto* work = new WorkerJob{std::move(job), std::move(done)};
  work->posted.store(true, std::memory_order_release);
  g_task_set_task_data(task, work, deleteJob);
  g_task_run_in_thread(task, runJob);
  g_object_unref(task);
}

}  // namespace diro::platform::detail
