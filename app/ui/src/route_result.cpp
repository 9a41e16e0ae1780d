#include <diro/ui/route_result.h>

#include <diro/ui/scheduling.h>

#include <algorithm>

namespace diro::ui {

class RouteResult::Waiter {
 public:
  std::coroutine_handle<> handle;
};

struct RouteResult::State {
  bool completed = false;
  std::any value;
  // Waiting coroutines, removed by their awaiter when its coroutine goes away.
  std::vector<std::shared_ptr<Waiter>> waiters;
  std::vector<std::function<void(const std::any&)>> callbacks;
  bool deliveryScheduled = false;

  void deliverLater(const std::shared_ptr<State>& self) {
    if (deliveryScheduled) return;
    deliveryScheduled = true;
    scheduleMicrotask([self] {
      self->deliveryScheduled = false;
      // Each resumed coroutine may end others that wait here, so the list is re-read.
      while (!self->waiters.empty()) {
        std::shared_ptr<Waiter> next = self->waiters.front();
        self->waiters.erase(self->waiters.begin());
        next->handle.resume();
      }
      auto callbacks = std::move(self->callbacks);
      self->callbacks.clear();
      for (auto& callback : callbacks) callback(self->value);
    });
  }
};

RouteResult::RouteResult() : state_(std::make_shared<State>()) {}

bool RouteResult::isCompleted() const { return state_->completed; }

void RouteResult::complete(std::any value) {
  if (!tryComplete(std::move(value))) {
    throw StateError("This route result has already completed.");
  }
}

bool RouteResult::tryComplete(std::any value) {
  if (state_->completed) return false;
  state_->completed = true;
  state_->value = std::move(value);
  if (!state_->waiters.empty() || !state_->callbacks.empty()) state_->deliverLater(state_);
  return true;
}

const std::any& RouteResult::value() const {
  if (!state_->completed) throw StateError("This route result has not completed yet.");
  return state_->value;
}

void RouteResult::then(std::function<void(const std::any&)> callback) const {
  state_->callbacks.push_back(std::move(callback));
  if (state_->completed) state_->deliverLater(state_);
}

RouteResult::Awaiter::Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}

RouteResult::Awaiter::~Awaiter() {
  if (waiter_) std::erase(state_->waiters, waiter_);
}

bool RouteResult::Awaiter::await_ready() const noexcept { return state_->completed; }

void RouteResult::Awaiter::await_suspend(std::coroutine_handle<> awaiting) {
  waiter_ = std::make_shared<Waiter>(Waiter{awaiting});
  state_->waiters.push_back(waiter_);
}

std::any RouteResult::Awaiter::await_resume() const { return state_->value; }

}  // namespace diro::ui
