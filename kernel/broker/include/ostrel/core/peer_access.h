#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/core/broker_interfaces.h"
#include "ostrel/core/broker_records.h"

namespace ostrel::core {

enum class PeerAccessState : std::uint32_t {
  kIdle = 0,
  kAwaitingEvidence = 1,
  kVerified = 2,
  kConsumed = 3,
  kDenied = 4,
};

// Carries one peer request at a time from its opening to the single use of its grant. Request
// ids, challenges and proof ids are each accepted once for the object's life, time never runs
// backwards, and every refusal ends the session with a reason word. Not thread-safe: one thread
// at a time; `busy` only detects re-entry from inside a verifier call, and the change counter
// detects that a verifier call ended the session while it ran.
class PeerAccess {
 public:
  explicit PeerAccess(QualifiedPeerVerifier* provider) noexcept;

  PeerAccess(const PeerAccess&) = delete;
  PeerAccess& operator=(const PeerAccess&) = delete;

  bool Begin(const PeerBinding& binding, std::uint64_t sequence, PeerConsent consent,
             std::uint64_t now) noexcept;
  bool Verify(const PeerEvidence& evidence, std::uint64_t now) noexcept;
  bool Consume(const PeerBinding& binding, std::uint64_t sequence, std::uint64_t now) noexcept;
  bool Live(std::uint64_t now) noexcept;

  // `reason` must be a static text.
  bool Deny(const char* reason) noexcept;
  void Cancel() noexcept;
  void ProviderLost() noexcept;

  PeerAccessState State() const noexcept { return state_; }
  std::string_view Reason() const noexcept { return reason_; }

 private:
  template <typename Steps>
  bool Guarded(Steps&& steps) noexcept;
  bool BeginSteps(const PeerBinding& binding, std::uint64_t sequence, PeerConsent consent,
                  std::uint64_t now);
  bool VerifySteps(const PeerEvidence& evidence, std::uint64_t now);
  bool ConsumeSteps(const PeerBinding& binding, std::uint64_t sequence, std::uint64_t now);
  bool End(const char* reason) noexcept;
  bool Moved(std::uint64_t remembered) const noexcept { return changes_ != remembered; }

  QualifiedPeerVerifier* provider_;
  PeerAccessState state_ = PeerAccessState::kIdle;
  const char* reason_ = "idle";
  std::optional<PeerTranscript> transcript_;
  std::uint64_t last_now_ = 0;
  std::uint64_t last_sequence_ = 0;
  std::uint64_t changes_ = 0;
  bool busy_ = false;
  std::vector<std::string> request_history_;
  std::vector<std::string> challenge_history_;
  std::vector<std::string> proof_history_;
};

}  // namespace ostrel::core
