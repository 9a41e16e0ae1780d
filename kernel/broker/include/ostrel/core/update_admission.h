#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/core/broker_interfaces.h"
#include "ostrel/core/broker_records.h"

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
// confirmed current. Same threading rules as PeerAccess.
class UpdateAdmission {
 public:
  explicit UpdateAdmission(QualifiedUpdateVerifier* provider) noexcept;

  UpdateAdmission(const UpdateAdmission&) = delete;
  UpdateAdmission& operator=(const UpdateAdmission&) = delete;

  bool Begin(const UpdateBinding& binding, std::uint64_t sequence, DisclosureDecision decision,
             std::uint64_t now) noexcept;
  bool Verify(const EvidenceBundle& evidence, std::uint64_t now) noexcept;
  bool ApproveInstall(const std::string& artifact, std::uint64_t sequence,
                      InstallDecision decision, std::uint64_t now) noexcept;
  bool MayPrepare(const std::string& artifact, std::uint64_t now) noexcept;
  bool Consume(const std::string& artifact, std::uint64_t now) noexcept;
  bool CheckLive(std::uint64_t now) noexcept;
  bool ProviderAvailable() const noexcept;

  // `reason` must be a static text.
  bool Deny(const char* reason) noexcept;
  void Cancel() noexcept;
  void ProviderLost() noexcept;

  UpdateAdmissionState State() const noexcept { return state_; }
  std::string_view Reason() const noexcept { return reason_; }

 private:
  template <typename Steps>
  bool Guarded(Steps&& steps) noexcept;
  bool BeginSteps(const UpdateBinding& binding, std::uint64_t sequence,
                  DisclosureDecision decision, std::uint64_t now);
  bool VerifySteps(const EvidenceBundle& evidence, std::uint64_t now);
  bool ApproveSteps(const std::string& artifact, std::uint64_t sequence,
                    InstallDecision decision, std::uint64_t now);
  bool MayPrepareSteps(const std::string& artifact, std::uint64_t now);
  bool ConsumeSteps(const std::string& artifact, std::uint64_t now);
  bool LiveSteps(std::uint64_t now);
  bool End(const char* reason) noexcept;
  bool Moved(std::uint64_t remembered) const noexcept { return changes_ != remembered; }

  QualifiedUpdateVerifier* provider_;
  UpdateAdmissionState state_ = UpdateAdmissionState::kIdle;
  const char* reason_ = "idle";
  std::optional<UpdateTranscript> transcript_;
  std::uint64_t last_now_ = 0;
  std::uint64_t last_sequence_ = 0;
  std::uint64_t changes_ = 0;
  bool busy_ = false;
  std::vector<std::string> challenge_history_;
  std::vector<std::string> request_history_;
};

}  // namespace ostrel::core
