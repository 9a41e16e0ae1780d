#pragma once

// One pending result shared by concurrent readers: the first get() starts the work, later
// calls while it runs await the same result (or the same exception). Once it has finished,
// the next get() starts fresh work.
//
//   SharedPending<Profile> pendingProfile_;
//   Task<Profile> profile() { return pendingProfile_.get([this] { return fetchProfile(); }); }

#include <diro/platform/suspended_coroutine.h>
#include <diro/platform/task.h>

#include <memory>
#include <optional>
#include <vector>

namespace diro::platform {

template <class T>
class SharedPending {
 public:
  // `start` returns Task<T>; it is called only when no work is in flight. The work runs on
  // its own, so it finishes even when the caller that started it stops waiting.
  template <class Start>
  Task<T> get(Start start) {
    if (!inFlight()) {
      // Started before the flight is recorded: a start that throws leaves nothing pending.
      Task<T> work = start();
      auto flight = std::make_shared<Flight>();
      current_ = flight;
      produce(std::move(work), flight);
    }
    return awaitFlight(current_);
  }

  bool inFlight() const { return current_ && !current_->done; }

 private:
  struct Flight {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<detail::ResumeLink> waiting;
  };

  class FlightAwaiter {
   public:
    explicit FlightAwaiter(std::shared_ptr<Flight> flight) : flight_(std::move(flight)) {}
    bool await_ready() const noexcept { return flight_->done; }
    void await_suspend(std::coroutine_handle<> awaiting) {
      flight_->waiting.push_back(suspended_.suspend(awaiting));
    }
    T await_resume() const {
      if (flight_->error) std::rethrow_exception(flight_->error);
      return *flight_->value;
    }

   private:
    std::shared_ptr<Flight> flight_;
    detail::SuspendedCoroutine suspended_;
  };

  static detail::Detached produce(Task<T> work, std::shared_ptr<Flight> flight) {
    try {
      T value = co_await std::move(work);
      flight->value.emplace(std::move(value));
    } catch (...) {
      flight->error = std::current_exception();
    }
    flight->done = true;
    auto waiting = std::move(flight->waiting);
    flight->waiting.clear();
    // A reader destroyed while it waited (even by an earlier reader's resumption) is skipped.
    for (const detail::ResumeLink& awaiting : waiting) awaiting.resume();
  }

  static Task<T> awaitFlight(std::shared_ptr<Flight> flight) {
    FlightAwaiter awaiter(flight);
    co_return co_await awaiter;
  }

  std::shared_ptr<Flight> current_;
};

}  // namespace diro::platform
