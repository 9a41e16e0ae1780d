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

enum class UpdateAdmissionState : std::uint32_t {
  kIdle = 0,
  kAwaitingEvidence = 1,
  kAwaitingInstallConsent = 2,
  kGranted = 3,
  kConsumed = 4,
  kDenied = 5,
};

// Carries the admission of one update artifact at a time: disclosure approved and the request
// bound to a transcript, five bound proofs, the user's approval of the one named artifact (a
// one-use grant), re-validation before preparation, and consumption once the admission is
// confirmed current. Every refusal ends the session with a reason word (BrokerSession: also
// its threading rules).
class UpdateAdmission : private detail::BrokerSession<UpdateAdmissionState, UpdateTranscript> {
 public:
  explicit UpdateAdmission(QualifiedUpdateVerifier* provider) noexcept;

  bool Begin(const UpdateBinding& binding, std::uint64_t sequence, DisclosureDecision decision,
             std::uint64_t now) noexcept;
  bool Verify(const EvidenceBundle& evidence, std::uint64_t now) noexcept;
  bool ApproveInstall(const std::string& artifact, std::uint64_t sequence,
                      InstallDecision decision, std::uint64_t now) noexcept;
  bool MayPrepare(const std::string& artifact, std::uint64_t now) noexcept;
  bool Consume(const std::string& artifact, std::uint64_t now) noexcept;
  bool CheckLive(std::uint64_t now) noexcept;
  bool ProviderAvailable() const noexcept;

  using BrokerSession::Cancel;
  using BrokerSession::Deny;
  using BrokerSession::ProviderLost;
  using BrokerSession::Reason;
  using BrokerSession::State;

 private:
  bool BeginSteps(const UpdateBinding& binding, std::uint64_t sequence,
                  DisclosureDecision decision, std::uint64_t now);
  bool VerifySteps(const EvidenceBundle& evidence, std::uint64_t now);
  bool ApproveSteps(const std::string& artifact, std::uint64_t sequence,
                    InstallDecision decision, std::uint64_t now);
  bool MayPrepareSteps(const std::string& artifact, std::uint64_t now);
  bool ConsumeSteps(const std::string& artifact, std::uint64_t now);
  bool LiveSteps(std::uint64_t now);

  QualifiedUpdateVerifier* provider_;
  std::vector<std::string> challenge_history_;
  std::vector<std::string> request_history_;
};

}  // namespace ostrel::core
