#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/core/broker_interfaces.h"
#include "ostrel/core/broker_records.h"
#include "ostrel/core/broker_session.h"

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
// backwards, and every refusal ends the session with a reason word (BrokerSession: also its
// threading rules).
class PeerAccess : private detail::BrokerSession<PeerAccessState, PeerTranscript> {
 public:
  explicit PeerAccess(QualifiedPeerVerifier* provider) noexcept;

  bool Begin(const PeerBinding& binding, std::uint64_t sequence, PeerConsent consent,
             std::uint64_t now) noexcept;
  bool Verify(const PeerEvidence& evidence, std::uint64_t now) noexcept;
  bool Consume(const PeerBinding& binding, std::uint64_t sequence, std::uint64_t now) noexcept;
  bool Live(std::uint64_t now) noexcept;

  using BrokerSession::Cancel;
  using BrokerSession::Deny;
  using BrokerSession::ProviderLost;
  using BrokerSession::Reason;
  using BrokerSession::State;

 private:
  bool BeginSteps(const PeerBinding& binding, std::uint64_t sequence, PeerConsent consent,
                  std::uint64_t now);
  bool VerifySteps(const PeerEvidence& evidence, std::uint64_t now);
  bool ConsumeSteps(const PeerBinding& binding, std::uint64_t sequence, std::uint64_t now);

  QualifiedPeerVerifier* provider_;
  std::vector<std::string> request_history_;
  std::vector<std::string> challenge_history_;
  std::vector<std::string> proof_history_;
};

}  // namespace ostrel::core
