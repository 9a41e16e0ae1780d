#pragma once

// A serial queue: steps run strictly in the order run() was called, one at a time. A step that
// throws passes its exception to its own caller; the queue goes on with the next step.
//
//   SerialQueue queue;
//   int value = co_await queue.run([&]() -> Task<int> { ... });
//
// A step's place is taken when run() is called. A returned task that is dropped without being
// awaited gives its place up, so it never blocks the steps behind it.

#include <diro/platform/suspended_coroutine.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

namespace diro::platform {

namespace detail {

class QueueState {
 public:
  std::uint64_t nextTicket = 0;
  std::uint64_t serving = 0;
  std::set<std::uint64_t> finishedEarly;
  std::map<std::uint64_t, ResumeLink> waiting;

  void finish(std::uint64_t ticket);
};

class QueueTicket {
 public:
  explicit QueueTicket(std::shared_ptr<QueueState> state);
  QueueTicket(QueueTicket&& other) noexcept;
  QueueTicket& operator=(QueueTicket&&) = delete;
  QueueTicket(const QueueTicket&) = delete;
  ~QueueTicket();

  class TurnAwaiter {
   public:
    explicit TurnAwaiter(QueueTicket& ticket) noexcept : ticket_(ticket) {}
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume() const noexcept {}

   private:
    QueueTicket& ticket_;
    SuspendedCoroutine suspended_;
  };
  // Waits until every earlier step has finished.
  TurnAwaiter turn() noexcept { return TurnAwaiter(*this); }

 private:
  std::shared_ptr<QueueState> state_;
  std::uint64_t number_ = 0;
};

}  // namespace detail

class SerialQueue {
 public:
  SerialQueue() : state_(std::make_shared<detail::QueueState>()) {}

  // `step` is a callable returning Task<T>; it is called when the step's turn comes.
  template <class Step>
  std::invoke_result_t<Step&> run(Step step) {
    using Result = typename std::invoke_result_t<Step&>::value_type;
    detail::QueueTicket ticket(state_);
    return runInTurn<Result, Step>(std::move(ticket), std::move(step));
  }

  // Steps that were queued and have not finished.
  std::size_t pending() const {
    return state_->nextTicket - state_->serving - state_->finishedEarly.size();
  }

 private:
  template <class Result, class Step>
  static Task<Result> runInTurn(detail::QueueTicket ticket, Step step) {
    detail::QueueTicket held(std::move(ticket));
    co_await held.turn();
    Task<Result> work = step();
    if constexpr (std::is_void_v<Result>) {
      co_await std::move(work);
    } else {
      Result value = co_await std::move(work);
      co_return value;
    }
  }

  std::shared_ptr<detail::QueueState> state_;
};

}  // namespace diro::platform
