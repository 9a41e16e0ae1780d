/*
 * Lets an operation that waits find out whether its result is still wanted. A ticket records the
 * guard's generation and user id when it is taken and later compares them with the live state,
 * which it reaches through a weak pointer. Call check after a wait and before acting on the
 * result; it throws GuardLost with the reason.
 */
#include <diro/platform/guard.h>

namespace diro::platform {
namespace {

const char* describe(GuardLossReason reason) {
  switch (reason) {
    case GuardLossReason::disposed:
      return "The service was closed while the operation was waiting.";
    case GuardLossReason::generationChanged:
      return "The operation was superseded while it was waiting.";
    case GuardLossReason::userChanged:
      return "The signed-in account changed while the operation was waiting.";
    case GuardLossReason::none:
      break;
  }
  return "The operation is still current.";
}

}  // namespace

// Held by the guard and only observed by its tickets, so a ticket may outlive the guard.
struct ServiceGuard::State {
  bool disposed = false;
  std::uint64_t generation = 0;
  std::string userId;
};

GuardLost::GuardLost(GuardLossReason reason) : StateError(describe(reason)), reason_(reason) {}

ServiceGuard::ServiceGuard(std::string userId) : state_(std::make_shared<State>()) {
  state_->userId = std::move(userId);
}

ServiceGuard::~ServiceGuard() { dispose(); }

GuardTicket ServiceGuard::ticket() const {
  return GuardTicket(state_, state_->generation, state_->userId);
}

// A ticket taken at generation 3 is lost once this makes it 4, even when the user stays the same.
void ServiceGuard::nextGeneration() { ++state_->generation; }

void ServiceGuard::setUserId(std::string userId) { state_->userId = std::move(userId); }

void ServiceGuard::dispose() { state_->disposed = true; }

bool ServiceGuard::disposed() const { return state_->disposed; }

const std::string& ServiceGuard::userId() const { return state_->userId; }

std::uint64_t ServiceGuard::generation() const { return state_->generation; }

GuardLossReason GuardTicket::lossReason() const {
  auto state = state_.lock();
  // The order decides which reason is given when several hold: disposal, then generation, then
  // user. A state that is gone counts as disposed.
  if (!state || state->disposed) return GuardLossReason::disposed;
  if (state->generation != generation_) return GuardLossReason::generationChanged;
  if (state->userId != userId_) return GuardLossReason::userChanged;
  return GuardLossReason::none;
}

void GuardTicket::check() const {
  auto reason = lossReason();
  if (reason != GuardLossReason::none) throw GuardLost(reason);
}

}  // namespace diro::platform
