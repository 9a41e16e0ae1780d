#include "main_loop_inbox.h"

#include <glib.h>

namespace diro::devices::detail {
namespace {

struct InboxSource {
  GSource source;
  MainLoopInbox* inbox;
};

gboolean dispatchInbox(GSource* source, GSourceFunc, gpointer) {
  // Disarmed before the queue is read: a step posted meanwhile arms it again.
  g_source_set_ready_time(source, -1);
  reinterpret_cast<InboxSource*>(source)->inbox->runReadySteps();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs inboxSourceFuncs = {nullptr, nullptr, dispatchInbox, nullptr, nullptr, nullptr};

}  // namespace

MainLoopInbox& MainLoopInbox::shared() {
  // Never destroyed: a worker may still post while the process exits.
  static auto* inbox = new MainLoopInbox();
  return *inbox;
}

MainLoopInbox::MainLoopInbox()
    : wakeUp_(g_source_new(&inboxSourceFuncs, sizeof(InboxSource))) {
  reinterpret_cast<InboxSource*>(wakeUp_)->inbox = this;
  g_source_set_ready_time(wakeUp_, -1);
  g_source_attach(wakeUp_, g_main_context_default());
}

void MainLoopInbox::post(std::function<void()> step) {
  {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  // Thread-safe and allocation-free: marks the source ready and wakes the main loop.
  g_source_set_ready_time(wakeUp_, 0);
}

void MainLoopInbox::runReadySteps() {
  while (true) {
    std::function<void()> step;
    {
      std::lock_guard lock(mutex_);
      if (steps_.empty()) return;
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    step();
  }
}

}  // namespace diro::devices::detail
