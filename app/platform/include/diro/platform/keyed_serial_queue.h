#pragma once

// Serial queues by key, process-wide: the steps of one key run strictly in call order, one at
// a time, whichever object starts them; steps of different keys do not wait for each other. A
// key's queue is dropped once nothing of it is pending. Stores that keep one value per key
// (a bookshelf, an archive) chain their read-modify-write steps here, so two objects of the
// same key never lose each other's changes. Main loop only.
//
//   co_await KeyedSerialQueues::shared().run(key, [self] { return self->writeStep(); });
//   co_await KeyedSerialQueues::shared().idle(key);   // after every step queued so far

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <exception>
#include <map>
#include <memory>
#include <string>

namespace diro::platform {

class KeyedSerialQueues {
 public:
  static KeyedSerialQueues& shared() {
    static KeyedSerialQueues queues;
    return queues;
  }

  // Takes the key's next place now (call order, not await order) and runs `step` (a callable
  // returning Task<void>) in it. The step's failure reaches this caller only.
  template <class Step>
  Task<void> run(const std::string& key, Step step) {
    std::shared_ptr<SerialQueue>& queue = queues_[key];
    if (!queue) queue = std::make_shared<SerialQueue>();
    return settled(key, queue, queue->run(std::move(step)));
  }

  // Completes once every step of the key queued before this call has ended.
  Task<void> idle(const std::string& key) {
    return run(key, [] { return nothing(); });
  }

  // Keys with steps pending.
  std::size_t pendingKeys() const { return queues_.size(); }

 private:
  static Task<void> nothing() { co_return; }

  Task<void> settled(std::string key, std::shared_ptr<SerialQueue> queue, Task<void> turn) {
    std::exception_ptr failure;
    try {
      co_await std::move(turn);
    } catch (...) {
      failure = std::current_exception();
    }
    auto found = queues_.find(key);
    if (found != queues_.end() && found->second == queue && queue->pending() == 0) {
      queues_.erase(found);
    }
    if (failure) std::rethrow_exception(failure);
  }

  std::map<std::string, std::shared_ptr<SerialQueue>> queues_;
};

}  // namespace diro::platform
