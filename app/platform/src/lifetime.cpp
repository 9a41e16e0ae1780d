/*
 * Ties asynchronous work to an owner that can end, move to a new generation or change user. A
 * Lifetime shares its state with the tickets it issues; each change updates that state first and
 * then cancels the waits begun under the old one. Resumed work calls check() on its ticket, which
 * throws GuardLost if the state has moved on. Spawned tasks treat such stops as normal and log
 * other exceptions.
 */
#include <diro/platform/lifetime.h>

#include <utility>

namespace diro::platform {
namespace {

const char* describe(GuardLossReason reason) {
  switch (reason) {
    case GuardLossReason::disposed:
      return "The owner was closed while the operation was waiting.";
    case GuardLossReason::generationChanged:
      return "The operation was superseded while it was waiting.";
    case GuardLossReason::userChanged:
      return "The signed-in account changed while the operation was waiting.";
    case GuardLossReason::none:
      break;
  }
  return "The operation is still current.";
}

// Both parameters are taken by value so that they live in the coroutine frame; the caller's
// objects may be gone once it first suspends.
detail::Detached runUnderLifetime(Task<void> task, std::string label) {
  try {
    co_await std::move(task);
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    if (!isLifetimeStop(error)) detail::logEscapedException(label, error);
  }
}

}  // namespace

struct Lifetime::State {
  bool ended = false;
  std::uint64_t generation = 0;
  std::string userId;
  // Cancelled when this generation's work is no longer wanted.
  CancellationSource waits;
};

GuardLost::GuardLost(GuardLossReason reason) : StateError(describe(reason)), reason_(reason) {}

Lifetime::Lifetime(std::string userId) : state_(std::make_shared<State>()) {
  state_->userId = std::move(userId);
}

Lifetime::~Lifetime() { end(); }

LifetimeTicket Lifetime::ticket() const {
  return LifetimeTicket(state_, state_->generation, state_->userId, state_->waits.token());
}

CancellationToken Lifetime::token() const { return state_->waits.token(); }

void Lifetime::spawn(Task<void> task, std::string label) {
  if (state_->ended) return;
  runUnderLifetime(std::move(task), std::move(label));
}

void Lifetime::nextGeneration() {
  ++state_->generation;
  // The new source is in place before the old one is cancelled, so a wait that reacts to the
  // cancellation by starting new work gets a live token.
  CancellationSource superseded = std::exchange(state_->waits, CancellationSource());
  // After end() the replacement must be cancelled too, or a token taken later would wait on a
  // source that nothing cancels.
  if (state_->ended) state_->waits.cancel();
  superseded.cancel();
}

void Lifetime::setUserId(std::string userId) {
  if (state_->userId == userId) return;
  // The generation stays as it is, so an outstanding ticket reports userChanged rather than
  // generationChanged.
  state_->userId = std::move(userId);
  CancellationSource previous = std::exchange(state_->waits, CancellationSource());
  if (state_->ended) state_->waits.cancel();
  previous.cancel();
}

void Lifetime::end() {
  if (state_->ended) return;
  // Set before cancelling, so work woken by the cancellation already sees the end and spawn()
  // refuses new tasks.
  state_->ended = true;
  state_->waits.cancel();
}

bool Lifetime::ended() const { return state_->ended; }

const std::string& Lifetime::userId() const { return state_->userId; }

std::uint64_t Lifetime::generation() const { return state_->generation; }

GuardLossReason LifetimeTicket::lossReason() const {
  auto state = state_.lock();
  // The first match wins: a ticket from generation 2 checked in generation 3 reports
  // generationChanged even if the user differs as well.
  if (!state || state->ended) return GuardLossReason::disposed;
  if (state->generation != generation_) return GuardLossReason::generationChanged;
  if (state->userId != userId_) return GuardLossReason::userChanged;
  return GuardLossReason::none;
}

void LifetimeTicket::check() const {
  auto reason = lossReason();
  if (reason != GuardLossReason::none) throw GuardLost(reason);
}

bool isLifetimeStop(std::exception_ptr error) noexcept {
  // Rethrowing is how the type is found, and rethrowing a null pointer is undefined.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const GuardLost&) {
    return true;
  } catch (const OperationCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace diro::platform
