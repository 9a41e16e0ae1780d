#include <diro/platform/serial_queue.h>

namespace diro::platform::detail {

void QueueState::finish(std::uint64_t ticket) {
  if (ticket != serving) {
    finishedEarly.insert(ticket);
    return;
  }
  ++serving;
  while (finishedEarly.erase(serving) > 0) ++serving;
  auto next = waiting.find(serving);
  if (next != waiting.end()) {
    ResumeLink awaiting = next->second;
    waiting.erase(next);
    // Resumed from the main loop, so a long run of quick steps never nests on the stack; a
    // step destroyed before then is not resumed.
    postToMainLoop([awaiting] { awaiting.resume(); });
  }
}

QueueTicket::QueueTicket(std::shared_ptr<QueueState> state)
    : state_(std::move(state)), number_(state_->nextTicket++) {}

QueueTicket::QueueTicket(QueueTicket&& other) noexcept
    : state_(std::move(other.state_)), number_(other.number_) {}

QueueTicket::~QueueTicket() {
  if (!state_) return;
  // A step destroyed while waiting for its turn must not be resumed later.
  state_->waiting.erase(number_);
  state_->finish(number_);
}

bool QueueTicket::TurnAwaiter::await_ready() const noexcept {
  return ticket_.state_->serving == ticket_.number_;
}

void QueueTicket::TurnAwaiter::await_suspend(std::coroutine_handle<> awaiting) {
  ticket_.state_->waiting.emplace(ticket_.number_, suspended_.suspend(awaiting));
}

}  // namespace diro::platform::detail
