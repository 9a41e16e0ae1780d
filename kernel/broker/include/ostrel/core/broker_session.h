#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/core/busy_scope.h"

namespace ostrel::core::detail {

// What a peer request's and an update's session share: one session at a time, held in `state_`
// (kIdle until the first request) with its `transcript_`; every refusal ends the session with a
// reason word; `busy_` detects re-entry from inside a verifier call, and the change counter
// detects that a verifier call ended the session while it ran. Not thread-safe: one thread at
// a time.
template <typename SessionState, typename Transcript>
class BrokerSession {
 public:
  BrokerSession(const BrokerSession&) = delete;
  BrokerSession& operator=(const BrokerSession&) = delete;

  // `reason` must be a static text.
  bool Deny(const char* reason) noexcept { return End(reason); }
  void Cancel() noexcept { End("canceled"); }
  void ProviderLost() noexcept { End("provider_lost"); }

  SessionState State() const noexcept { return state_; }
  std::string_view Reason() const noexcept { return reason_; }

 protected:
  BrokerSession() = default;
  ~BrokerSession() = default;

  bool End(const char* reason) noexcept {
    if (changes_ != std::numeric_limits<std::uint64_t>::max()) ++changes_;
    transcript_.reset();
    state_ = SessionState::kDenied;
    reason_ = reason;
    return false;
  }

  bool Moved(std::uint64_t remembered) const noexcept { return changes_ != remembered; }

  // Each operation's entry: a call while another runs is re-entrant and ends the session
  // without touching `busy` (the outer call still owns it); anything a verifier throws ends the
  // session with "provider_failure".
  template <typename Steps>
  bool Guarded(Steps&& steps) noexcept {
    if (busy_) return End("reentrant_call");
    BusyScope scope(busy_);
    try {
      return steps();
    } catch (...) {
      return End("provider_failure");
    }
  }

  static bool Contains(const std::vector<std::string>& history, const std::string& text) {
    return std::find(history.begin(), history.end(), text) != history.end();
  }

  SessionState state_ = SessionState::kIdle;
  const char* reason_ = "idle";
  std::optional<Transcript> transcript_;
  std::uint64_t last_now_ = 0;
  std::uint64_t last_sequence_ = 0;
  std::uint64_t changes_ = 0;
  bool busy_ = false;
};

}  // namespace ostrel::core::detail
