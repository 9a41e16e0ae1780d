#pragma once

// PreferenceWrite: what a change of the preference store answers. The change is held (and
// read back) at once; the file is written later, off the main loop. Awaiting the answer gives
// whether the change reached the file:
//
//   PreferenceWrite writing = store.setString("diro.name.v1", name);
//   const bool written = co_await writing;   // a named answer: g++ 12 mishandles temporaries
//   if (!written) showSnackBar(...);         // in awaited conditions
//
// true once the file holds it; false when the file system refused the write (the store then
// holds the value it had again). A value the file cannot hold (text that is not UTF-8, a file
// that would pass the store's size limit) or a file the store refuses to replace is rethrown
// by the await (ArgumentError, PrivateFileError), and the old value is held again too.
// The answer may be dropped: the change is written all the same.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

#include <exception>
#include <functional>
#include <utility>

namespace diro::platform {

struct PreferenceWriteOutcome {
  bool written = false;
  // Set when the store refused the change (rather than the file system the write).
  std::exception_ptr error;
};

class PreferenceWrite {
 public:
  explicit PreferenceWrite(Completer<PreferenceWriteOutcome> outcome) : outcome_(std::move(outcome)) {}

  // An answer that is known already (a removal of a key that is not there).
  static PreferenceWrite answered(bool written) {
    Completer<PreferenceWriteOutcome> outcome;
    outcome.complete(PreferenceWriteOutcome{written, nullptr});
    return PreferenceWrite(std::move(outcome));
  }

  bool isAnswered() const { return outcome_.isCompleted(); }

  class Awaiter {
   public:
    explicit Awaiter(const Completer<PreferenceWriteOutcome>& outcome) : inner_(outcome.operator co_await()) {}
    bool await_ready() const noexcept { return inner_.await_ready(); }
    void await_suspend(std::coroutine_handle<> awaiting) { inner_.await_suspend(awaiting); }
    bool await_resume() const {
      PreferenceWriteOutcome outcome = inner_.await_resume();
      if (outcome.error) std::rethrow_exception(outcome.error);
      return outcome.written;
    }

   private:
    Completer<PreferenceWriteOutcome>::Awaiter inner_;
  };

  Awaiter operator co_await() const { return Awaiter(outcome_); }

  // The same answer as a task (for runUntilComplete, or a caller that keeps it).
  Task<bool> result() const { return awaitAnswer(outcome_); }

  // Calls `callback` with the answer in a later main-loop step once it is known.
  void then(std::function<void(const PreferenceWriteOutcome&)> callback) const {
    outcome_.then(std::move(callback));
  }

 private:
  // A task of its own copy: it starts only when awaited, maybe after this object is gone.
  static Task<bool> awaitAnswer(Completer<PreferenceWriteOutcome> outcome) {
    PreferenceWriteOutcome answer = co_await outcome;
    if (answer.error) std::rethrow_exception(answer.error);
    co_return answer.written;
  }

  Completer<PreferenceWriteOutcome> outcome_;
};

}  // namespace diro::platform
