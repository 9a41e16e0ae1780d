/*
 * Takes one update at a time through disclosure, evidence, install consent, preparation and use,
 * asking the verifier behind provider_ along the way. Control runs Begin, Verify, ApproveInstall,
 * Consume, and each step needs the state_ that the one before it left; MayPrepare fits between the
 * last two and leaves the grant in place. The transcript accepted in Begin is kept in transcript_,
 * and later steps compare their arguments with it. The verifier may run long or call back, so
 * steps copy what they were given, remember changes_ before asking, and check both afterwards.
 */
#include "ostrel/core/update_admission.h"

#include <algorithm>
#include <limits>

#include "broker_text_rules.h"
#include "ostrel/core/busy_scope.h"

namespace ostrel::core {
namespace {

constexpr std::size_t kRequestHistoryLimit = 256;
// Limits the five proofs together, not each one: a total of exactly 65536 bytes passes and one
// more is refused.
constexpr std::size_t kEvidenceLimit = 65536;
// Length of the artifact argument, which is compared with binding.artifact_digest; it is not the
// size of an update.
constexpr std::size_t kArtifactBytes = 64;
constexpr std::uint64_t kLongestLifetime = 300;
constexpr std::uint32_t kTranscriptVersion = 2;
constexpr std::string_view kUpdateIdentity = "update-publisher";

using detail::IsDigest;
using detail::IsIdentifier;

bool BindingValid(const UpdateBinding& binding) {
  return IsIdentifier(binding.identifier_1) && IsIdentifier(binding.identifier_2) &&
         IsIdentifier(binding.identifier_3) && IsIdentifier(binding.identifier_4) &&
         IsIdentifier(binding.request_id) && IsDigest(binding.artifact_digest) &&
         IsDigest(binding.digest_1) && IsDigest(binding.digest_2) &&
         IsIdentifier(binding.identifier_5);
}

bool SameBinding(const UpdateBinding& a, const UpdateBinding& b) { return a == b; }

bool SameTranscript(const UpdateTranscript& a, const UpdateTranscript& b) { return a == b; }

// Every rule at `now` except the sequence and the sameness with the request.
bool TranscriptValid(const UpdateTranscript& transcript, std::uint64_t now) {
  // The transcript must be issued at exactly the `now` handed to the verifier. With now = 1000, an
  // expires_at of 1300 passes and 1301 does not. The expires_at > now test comes before the
  // subtraction, which keeps the unsigned difference from wrapping and refuses a lifetime of zero.
  return BindingValid(transcript.binding) && IsDigest(transcript.challenge) &&
         IsIdentifier(transcript.identifier_1) && IsIdentifier(transcript.identifier_2) &&
         IsIdentifier(transcript.identifier_3) && transcript.identity == kUpdateIdentity &&
         IsDigest(transcript.digest_1) && IsDigest(transcript.digest_2) &&
         IsDigest(transcript.digest_3) &&
         transcript.identity_digest == detail::ExpectedIdentityDigest() &&
         IsDigest(transcript.digest_4) && IsDigest(transcript.digest_5) &&
         IsDigest(transcript.digest_6) && IsDigest(transcript.digest_7) &&
         transcript.issued_at == now && transcript.expires_at > now &&
         transcript.expires_at - now <= kLongestLifetime &&
         transcript.version == kTranscriptVersion;
}

bool EvidenceWithinBounds(const EvidenceBundle& evidence) {
  std::size_t total = 0;
  for (const std::string* proof : {&evidence.proof_1, &evidence.proof_2, &evidence.proof_3,
                                   &evidence.proof_4, &evidence.proof_5}) {
    // One empty proof refuses the whole bundle, however complete the other four are.
    if (proof->empty()) return false;
    total += proof->size();
  }
  return total <= kEvidenceLimit;
}

}  // namespace

// A null provider is accepted here; the session steps then refuse with
// qualified_provider_unavailable.
UpdateAdmission::UpdateAdmission(QualifiedUpdateVerifier* provider) noexcept
    : provider_(provider) {}

bool UpdateAdmission::ProviderAvailable() const noexcept {
  // The method is noexcept, so an exception leaving it would end the process; a verifier that
  // throws counts as unavailable instead.
  try {
    return provider_ != nullptr && provider_->Available();
  } catch (...) {
    return false;
  }
}

bool UpdateAdmission::Begin(const UpdateBinding& binding, std::uint64_t sequence,
                            DisclosureDecision decision, std::uint64_t now) noexcept {
  return Guarded([&] { return BeginSteps(binding, sequence, decision, now); });
}

bool UpdateAdmission::Verify(const EvidenceBundle& evidence, std::uint64_t now) noexcept {
  return Guarded([&] { return VerifySteps(evidence, now); });
}

bool UpdateAdmission::ApproveInstall(const std::string& artifact, std::uint64_t sequence,
                                     InstallDecision decision, std::uint64_t now) noexcept {
  return Guarded([&] { return ApproveSteps(artifact, sequence, decision, now); });
}

bool UpdateAdmission::MayPrepare(const std::string& artifact, std::uint64_t now) noexcept {
  return Guarded([&] { return MayPrepareSteps(artifact, now); });
}

bool UpdateAdmission::Consume(const std::string& artifact, std::uint64_t now) noexcept {
  return Guarded([&] { return ConsumeSteps(artifact, now); });
}

// A verifier that throws is refused here, not by the calling operation, so that a caller which
// names its own check over a failed liveness check (MayPrepare) does so for this case too.
bool UpdateAdmission::CheckLive(std::uint64_t now) noexcept {
  try {
    return LiveSteps(now);
  } catch (...) {
    return End("provider_failure");
  }
}

bool UpdateAdmission::LiveSteps(std::uint64_t now) {
  // Equal times pass: after last_now_ = 100, a call at 100 goes on and one at 99 ends the session.
  if (now < last_now_) return End("clock_rollback");
  last_now_ = now;
  // The expiry time itself is already too late: with expires_at = 1300, the last live time is
  // 1299.
  if (!transcript_ || now >= transcript_->expires_at) return End("expired_or_missing_session");
  if (provider_ == nullptr) return End("qualified_provider_unavailable");
  const std::uint64_t remembered = changes_;
  const bool available = provider_->Available();
  if (!available) return End("qualified_provider_unavailable");
  if (Moved(remembered)) return false;
  // Callers dereference transcript_ right after a true result, so its presence is tested again now
  // that the verifier has run.
  return transcript_.has_value();
}

bool UpdateAdmission::BeginSteps(const UpdateBinding& binding, std::uint64_t sequence,
                                 DisclosureDecision decision, std::uint64_t now) {
  // Steps detect a changed session by comparing changes_ with a remembered value, so no session
  // begins once the counter has no higher value left.
  if (changes_ == std::numeric_limits<std::uint64_t>::max()) {
    return End("session_budget_exhausted");
  }
  // kConsumed is not listed, so a new update can begin after an earlier one was used up.
  if (state_ == UpdateAdmissionState::kAwaitingEvidence ||
      state_ == UpdateAdmissionState::kAwaitingInstallConsent ||
      state_ == UpdateAdmissionState::kGranted) {
    return End("session_already_active");
  }
  if (decision != DisclosureDecision::kApproved) return End("disclosure_not_approved");
  // The sequence must rise strictly while the time may stand still: after sequence 7 at time 100,
  // sequence 8 at 100 is accepted and sequence 7 is not. A request refused here has not yet spent
  // its sequence.
  if (sequence == 0 || !BindingValid(binding) || sequence <= last_sequence_ || now < last_now_) {
    return End("invalid_request");
  }

  // From here the time and the sequence are spent, whatever follows.
  const UpdateBinding copy = binding;
  last_now_ = now;
  last_sequence_ = sequence;
  if (request_history_.size() >= kRequestHistoryLimit) return End("session_budget_exhausted");
  if (Contains(request_history_, copy.request_id)) return End("reused_request");
  // Stored before the verifier is asked, so a request id is used up even when the verifier then
  // refuses it.
  request_history_.push_back(copy.request_id);

  const std::uint64_t remembered = changes_;
  const bool available = provider_ != nullptr && provider_->Available();
  if (!available) return End("qualified_provider_unavailable");
  if (Moved(remembered)) return false;
  // `binding` still refers to the caller's object, which may have changed while the verifier ran;
  // the copy holds what was validated.
  if (!SameBinding(binding, copy)) return End("request_changed_during_verification");

  std::optional<UpdateTranscript> answer = provider_->Begin(copy, sequence, now);
  if (Moved(remembered)) return false;
  if (!answer || !TranscriptValid(*answer, now) || !SameBinding(answer->binding, copy) ||
      !SameBinding(binding, copy) || answer->sequence != sequence) {
    return End("invalid_bound_transcript");
  }
  // This history needs no limit of its own, since each accepted challenge follows a request id
  // added to the bounded history above.
  if (Contains(challenge_history_, answer->challenge)) return End("reused_challenge");

  challenge_history_.push_back(answer->challenge);
  transcript_ = std::move(answer);
  state_ = UpdateAdmissionState::kAwaitingEvidence;
  reason_ = "awaiting_evidence";
  return true;
}

bool UpdateAdmission::VerifySteps(const EvidenceBundle& evidence, std::uint64_t now) {
  if (state_ != UpdateAdmissionState::kAwaitingEvidence) return End("unexpected_evidence");
  if (!CheckLive(now)) return false;
  // Checked before the evidence is copied, which keeps that copy within kEvidenceLimit.
  if (!EvidenceWithinBounds(evidence)) return End("invalid_evidence_bounds");

  const std::uint64_t remembered = changes_;
  // The verifier gets a local copy because transcript_ could be reset while it runs, leaving a
  // reference into it dangling.
  const UpdateTranscript transcript = *transcript_;
  const EvidenceBundle evidence_copy = evidence;
  const std::optional<VerifiedUpdateProofs> answer =
      provider_->Verify(transcript, evidence_copy, now);
  if (Moved(remembered)) return false;
  // The answer is held against the current transcript_, not the copy that was sent, and all five
  // bound flags must be set; four out of five fail like none.
  if (!answer || !transcript_ || !SameTranscript(answer->transcript, *transcript_) ||
      !answer->proof_1_bound || !answer->proof_2_bound || !answer->proof_3_bound ||
      !answer->proof_4_bound || !answer->proof_5_bound) {
    return End("proof_verification_failed");
  }
  // Asked again after the proofs, so a verifier that became unavailable meanwhile cannot move the
  // session on to consent.
  const bool available = provider_->Available();
  if (!available) return End("qualified_provider_unavailable");
  if (Moved(remembered)) return false;

  state_ = UpdateAdmissionState::kAwaitingInstallConsent;
  reason_ = "awaiting_install_consent";
  return true;
}

bool UpdateAdmission::ApproveSteps(const std::string& artifact, std::uint64_t sequence,
                                   InstallDecision decision, std::uint64_t now) {
  if (state_ != UpdateAdmissionState::kAwaitingInstallConsent) {
    return End("unexpected_install_consent");
  }
  if (artifact.size() != kArtifactBytes) return End("invalid_artifact");
  const std::string copy = artifact;
  if (!CheckLive(now)) return false;
  // Consent counts only for this very session: if the transcript has sequence 8, an approval
  // naming 7 fails even with the right artifact. CheckLive has to succeed first, as it ensures
  // that transcript_ can be dereferenced here.
  if (artifact == copy && decision == InstallDecision::kApproved &&
      sequence == transcript_->sequence && artifact == transcript_->binding.artifact_digest) {
    state_ = UpdateAdmissionState::kGranted;
    reason_ = "one_use_grant";
    return true;
  }
  return End("install_not_approved_for_exact_artifact");
}

// Success changes neither state_ nor transcript_, so the question can be repeated before Consume;
// a refusal goes through End like in the other steps.
bool UpdateAdmission::MayPrepareSteps(const std::string& artifact, std::uint64_t now) {
  if (state_ != UpdateAdmissionState::kGranted || artifact.size() != kArtifactBytes) {
    return End("no_exact_preparation_grant");
  }
  const std::string copy = artifact;
  // Whatever made the session not live (a throwing verifier included), the answer names the
  // preparation check that failed.
  if (!CheckLive(now) || artifact != copy || artifact != transcript_->binding.artifact_digest) {
    return End("invalid_preparation_artifact");
  }

  const std::uint64_t remembered = changes_;
  const UpdateTranscript transcript = *transcript_;
  if (!provider_->ReadyToPrepare(transcript, copy, now)) {
    return End("preparation_revalidation_failed");
  }
  if (!provider_->Available()) return End("preparation_revalidation_failed");
  if (Moved(remembered)) return false;
  if (artifact != copy) return End("artifact_changed_during_preparation_check");
  return true;
}

bool UpdateAdmission::ConsumeSteps(const std::string& artifact, std::uint64_t now) {
  if (state_ != UpdateAdmissionState::kGranted) return End("no_install_grant");
  if (artifact.size() != kArtifactBytes) return End("invalid_artifact");
  const std::string copy = artifact;
  if (!CheckLive(now)) return false;
  if (artifact != copy || artifact != transcript_->binding.artifact_digest) {
    return End("artifact_changed");
  }

  const std::uint64_t remembered = changes_;
  const UpdateTranscript transcript = *transcript_;
  // The verifier is asked about the transcript and artifact once more at `now`; the earlier
  // approval alone does not suffice to use the grant.
  if (!provider_->Current(transcript, copy, now)) return End("current_admission_failed");
  if (!provider_->Available()) return End("current_admission_failed");
  if (Moved(remembered)) return false;
  if (artifact != copy) return End("artifact_changed_during_verification");

  // Reached only after every check. With the state at kConsumed, a second Consume ends with
  // no_install_grant, which makes the grant good for one use.
  transcript_.reset();
  state_ = UpdateAdmissionState::kConsumed;
  reason_ = "consumed";
  return true;
}

}  // namespace ostrel::core
