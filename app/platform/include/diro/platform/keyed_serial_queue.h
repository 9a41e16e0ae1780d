#pragma once

// Serial queues by key, process-wide: the steps of one key run strictly in call order, one at
// a time, whichever object starts them; steps of different keys do not wait for each other. A
// key's queue is dropped once nothing of it is pending. Stores that keep one value per key
// (a bookshelf, an archive) chain their read-modify-write steps here, so two objects of the
// same key never lose each other's changes. Main loop only.
//
//   co_await KeyedSerialQueues::shared().run(key, [self] { return self->writeStep(); });
//   Note note = co_await KeyedSerialQueues::shared().run(file, [self] { return self->saveStep(); });
//   co_await KeyedSerialQueues::shared().idle(key);   // after every step queued so far

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace diro::platform {

class KeyedSerialQueues {
 public:
  static KeyedSerialQueues& shared() {
    static KeyedSerialQueues queues;
    return queues;
  }

  // Takes the key's next place now (call order, not await order) and runs `step` (a callable
  // returning Task<T>) in it; the task answers what the step answers. The step's failure
  // reaches this caller only.
  template <class Step>
  std::invoke_result_t<Step&> run(const std::string& key, Step step) {
    using Result = typename std::invoke_result_t<Step&>::value_type;
    std::shared_ptr<SerialQueue>& queue = queues_[key];
    if (!queue) queue = std::make_shared<SerialQueue>();
    return settled<Result>(key, queue, queue->run(std::move(step)));
  }

  // Completes once every step of the key queued before this call has ended.
  Task<void> idle(const std::string& key) {
    return run(key, [] { return nothing(); });
  }

  // Keys with steps pending.
  std::size_t pendingKeys() const { return queues_.size(); }

 private:
  static Task<void> nothing() { co_return; }

  // Forgets the key's queue, when it is still the key's, once nothing of it is pending.
  class Forget {
   public:
    Forget(KeyedSerialQueues& queues, const std::string& key, const std::shared_ptr<SerialQueue>& queue)
        : queues_(queues), key_(key), queue_(queue) {}
    Forget(const Forget&) = delete;
    Forget& operator=(const Forget&) = delete;
    ~Forget() {
      auto found = queues_.queues_.find(key_);
      if (found != queues_.queues_.end() && found->second == queue_ && queue_->pending() == 0) {
        queues_.queues_.erase(found);
      }
    }

   private:
    KeyedSerialQueues& queues_;
    const std::string& key_;
    const std::shared_ptr<SerialQueue>& queue_;
  };

  // The step's answer or failure, after which the key's queue goes once it is idle.
  template <class Result>
  Task<Result> settled(std::string key, std::shared_ptr<SerialQueue> queue, Task<Result> turn) {
    Forget forget(*this, key, queue);
    co_return co_await std::move(turn);
  }

  std::map<std::string, std::shared_ptr<SerialQueue>> queues_;
};

}  // namespace diro::platform
