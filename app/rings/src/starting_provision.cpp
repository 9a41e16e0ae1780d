/*
 * Runs the starting claim for each signed-in uid until it succeeds once, remembering that uid in
 * handled_. A notification gets either an already completed completer or the one for the claim in
 * flight, started if need be. The claim initializes the profile, then claims, comparing the uid
 * after each call.
 */
#include <diro/rings/starting_provision.h>

#include "unicode_text.h"

namespace diro::rings {

DiroStartingProvision::DiroStartingProvision(Call call,
                                             std::function<std::optional<std::string>()> currentUid)
    : call_(std::move(call)), currentUid_(std::move(currentUid)) {}

std::optional<std::string> DiroStartingProvision::trimmedUid() const {
  std::optional<std::string> uid = currentUid_();
  if (!uid) return std::nullopt;
  std::string trimmed(detail::trimText(*uid));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

platform::Completer<void> DiroStartingProvision::observeAuthentication() {
  std::optional<std::string> uid = trimmedUid();
  if (!uid || handled_.count(*uid)) {
    platform::Completer<void> nothing;
    nothing.tryComplete();
    return nothing;
  }
  if (inFlight_) return *inFlight_;
  platform::Completer<void> done;
  // Stored before the spawn, so a claim that finishes before spawn() returns still clears it.
  inFlight_ = done;
  lifetime_.spawn(claim(*uid, done), "Claiming the starting provision");
  return done;
}

platform::Task<void> DiroStartingProvision::claim(std::string uid, platform::Completer<void> done) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    co_await call_("initializeDiroRewardProfile", platform::Json::object());
    ticket.check();
    if (trimmedUid() == uid) {
      co_await call_("claimDiroStartingProvision", platform::Json::object());
      ticket.check();
      if (trimmedUid() == uid) handled_.insert(uid);
    }
  } catch (...) {
    // Nothing is reported: the next notification tries again.
  }
  done.tryComplete();
  // Members may be touched only while the ticket holds; `done` lives in the coroutine frame.
  if (ticket.holds()) inFlight_.reset();
}

}  // namespace diro::rings
