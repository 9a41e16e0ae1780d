#pragma once

// How an awaiter stays safe when the coroutine suspended in it is destroyed while it waits (a
// task dropped with its page, a lifetime that ended): whatever will resume the coroutine later
// (a GLib callback, a posted step, a worker's reply, a list of waiters) holds a ResumeLink, not
// the raw handle, and the awaiter holds the SuspendedCoroutine, which empties every link when
// the awaiter goes. A late callback then finds nothing to resume.
//
//   class ReadyAwaiter {
//    public:
//     void await_suspend(std::coroutine_handle<> awaiting) {
//       source_.whenReady([link = suspended_.suspend(awaiting)] { link.resume(); });
//     }
//    private:
//     SuspendedCoroutine suspended_;
//   };
//
// Every awaiter of the application follows this rule; awaiter_safety_test destroys a task
// suspended in each of them and then lets the wait end. Main loop only.

#include <coroutine>
#include <memory>
#include <utility>

namespace diro::platform::detail {

class ResumeLink {
 public:
  ResumeLink() = default;
  explicit ResumeLink(std::shared_ptr<std::coroutine_handle<>> slot) : slot_(std::move(slot)) {}

  // True while the coroutine waits: not resumed yet and its awaiter still there.
  bool waiting() const { return slot_ && *slot_; }
  // Resumes the coroutine once; does nothing when it was resumed already or its awaiter has
  // gone. Returns whether it resumed.
  bool resume() const {
    if (!waiting()) return false;
    std::exchange(*slot_, {}).resume();
    return true;
  }

 private:
  std::shared_ptr<std::coroutine_handle<>> slot_;
};

class SuspendedCoroutine {
 public:
  SuspendedCoroutine() = default;
  SuspendedCoroutine(const SuspendedCoroutine&) = delete;
  SuspendedCoroutine& operator=(const SuspendedCoroutine&) = delete;
  ~SuspendedCoroutine() { forget(); }

  // Records `awaiting` as suspended here; the link resumes it.
  ResumeLink suspend(std::coroutine_handle<> awaiting) {
    forget();
    slot_ = std::make_shared<std::coroutine_handle<>>(awaiting);
    return ResumeLink(slot_);
  }
  // Empties every link: the coroutine will not be resumed through them.
  void forget() {
    if (slot_) *slot_ = {};
    slot_.reset();
  }

 private:
  std::shared_ptr<std::coroutine_handle<>> slot_;
};

}  // namespace diro::platform::detail
