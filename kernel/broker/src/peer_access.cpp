/*
 * Carries one peer request at a time from consent through evidence to a single use. Begin, Verify
 * and Consume run their steps inside Guarded, and each step function demands the state that the
 * previous one left behind. Because the verifier is outside code that may re-enter the session,
 * `changes_` is noted before it is called and checked through Moved afterwards. Refusals go
 * through End with a reason, except where Moved reports a change, which returns false directly.
 * Request ids, challenges and proof ids are remembered to refuse reuse.
 */
#include "ostrel/core/peer_access.h"

#include <algorithm>
#include <limits>

#include "broker_text_rules.h"
#include "ostrel/core/busy_scope.h"

namespace ostrel::core {
namespace {

// Tested against the request and proof histories. The challenge history needs no test of its own,
// as a challenge is added only after a request id was.
constexpr std::size_t kHistoryLimit = 256;
constexpr std::size_t kEvidenceLimit = 65536;
constexpr std::uint64_t kLongestLifetime = 300;
constexpr std::uint32_t kTranscriptVersion = 2;
constexpr std::string_view kPeerIdentity = "diro-peer";

using detail::IsDigest;
using detail::IsIdentifier;

bool Valid(const PeerBinding& binding) {
  return IsIdentifier(binding.identifier_1) && IsIdentifier(binding.identifier_2) &&
         IsIdentifier(binding.identifier_3) && IsIdentifier(binding.identifier_4) &&
         IsIdentifier(binding.identifier_5) && IsIdentifier(binding.request_id) &&
         IsDigest(binding.digest_1) && IsDigest(binding.digest_2) &&
         IsIdentifier(binding.identifier_6) &&
         (binding.operation == PeerOperation::kOperation0 ||
          binding.operation == PeerOperation::kOperation1);
}

// Every rule of a transcript at `now` except its sameness with the request and its sequence,
// which the session checks against its own copy.
bool Valid(const PeerTranscript& transcript, std::uint64_t now) {
  // `expires_at > now` is tested before the subtraction, which therefore cannot wrap. At now =
  // 1000 the accepted expiry runs from 1001 to 1300 inclusive.
  return Valid(transcript.binding) && IsDigest(transcript.challenge) &&
         IsIdentifier(transcript.identifier_1) && IsIdentifier(transcript.identifier_2) &&
         IsIdentifier(transcript.identifier_3) && IsIdentifier(transcript.identifier_4) &&
         transcript.identity == kPeerIdentity && IsDigest(transcript.digest_1) &&
         IsDigest(transcript.digest_2) && IsDigest(transcript.digest_3) &&
         transcript.identity_digest == detail::ExpectedIdentityDigest() &&
         IsDigest(transcript.digest_4) && IsDigest(transcript.digest_5) &&
         IsDigest(transcript.digest_6) && transcript.issued_at == now &&
         transcript.expires_at > now && transcript.expires_at - now <= kLongestLifetime &&
         transcript.version == kTranscriptVersion;
}

// The limit applies to the four proofs together, while emptiness is refused for each one. Exactly
// 65536 bytes in total still passes.
bool EvidenceWithinBounds(const PeerEvidence& evidence) {
  std::size_t total = 0;
  for (const std::string* proof :
       {&evidence.proof_1, &evidence.proof_2, &evidence.proof_3, &evidence.proof_4}) {
    if (proof->empty()) return false;
    total += proof->size();
  }
  return total <= kEvidenceLimit;
}

}  // namespace

// A null verifier is accepted here; the steps then refuse with "qualified_provider_unavailable".
PeerAccess::PeerAccess(QualifiedPeerVerifier* provider) noexcept : provider_(provider) {}

bool PeerAccess::Begin(const PeerBinding& binding, std::uint64_t sequence, PeerConsent consent,
                       std::uint64_t now) noexcept {
  return Guarded([&] { return BeginSteps(binding, sequence, consent, now); });
}

bool PeerAccess::Verify(const PeerEvidence& evidence, std::uint64_t now) noexcept {
  return Guarded([&] { return VerifySteps(evidence, now); });
}

bool PeerAccess::Consume(const PeerBinding& binding, std::uint64_t sequence,
                         std::uint64_t now) noexcept {
  return Guarded([&] { return ConsumeSteps(binding, sequence, now); });
}

bool PeerAccess::BeginSteps(const PeerBinding& binding, std::uint64_t sequence,
                            PeerConsent consent, std::uint64_t now) {
  if (state_ == PeerAccessState::kAwaitingEvidence || state_ == PeerAccessState::kVerified) {
    return End("session_active");
  }
  if (consent != PeerConsent::kConsented) return End("exact_local_consent_required");
  // The sequence must grow strictly: after 7, another 7 is refused and 8 or 12 passes. Time may
  // stand still but not run backwards.
  if (sequence == 0 || !Valid(binding) || sequence <= last_sequence_ || now < last_now_) {
    return End("invalid_request");
  }
  if (request_history_.size() >= kHistoryLimit ||
      changes_ == std::numeric_limits<std::uint64_t>::max()) {
    return End("history_saturated");
  }
  if (Contains(request_history_, binding.request_id)) return End("reused_request");

  // From here the request id and the sequence are spent, whatever follows.
  const PeerBinding copy = binding;
  // Recorded before the verifier is called, so a refused or throwing verifier cannot make the same
  // request id or sequence usable again.
  last_now_ = now;
  last_sequence_ = sequence;
  request_history_.push_back(copy.request_id);

  // An unavailable verifier is refused before the counter is looked at: its answer stands
  // even when it also ended the session.
  const std::uint64_t remembered = changes_;
  const bool available = provider_ != nullptr && provider_->Available();
  if (!available) return End("qualified_provider_unavailable");
  if (Moved(remembered)) return false;

  std::optional<PeerTranscript> answer = provider_->Begin(copy, sequence, now);
  if (Moved(remembered)) return false;
  // The answer must echo the copied binding and the sequence exactly; a transcript that is well
  // formed but made for another request is refused.
  if (!answer || !Valid(*answer, now) || answer->binding != copy || answer->sequence != sequence) {
    return End("invalid_bound_transcript");
  }
  if (Contains(challenge_history_, answer->challenge)) return End("reused_challenge");

  // State changes to awaiting evidence only after the challenge is recorded and the transcript
  // stored, so the evidence step finds both in place.
  challenge_history_.push_back(answer->challenge);
  transcript_ = std::move(answer);
  state_ = PeerAccessState::kAwaitingEvidence;
  reason_ = "awaiting_evidence";
  return true;
}

// Checks state, clock, expiry and evidence size before the verifier is involved, so it never sees
// evidence for a session that is already over.
bool PeerAccess::VerifySteps(const PeerEvidence& evidence, std::uint64_t now) {
  if (state_ != PeerAccessState::kAwaitingEvidence) return End("unexpected_evidence");
  if (now < last_now_) return End("clock_rollback");
  last_now_ = now;
  // The expiry second itself is too late: with expires_at = 1300, 1299 passes and 1300 is refused.
  if (!transcript_ || now >= transcript_->expires_at) return End("expired_or_missing_session");
  if (!EvidenceWithinBounds(evidence)) return End("evidence_bounds");

  // The verifier works on copies, and its answer is compared with the transcript as it stood
  // before the call, even if the member or the caller's evidence changes meanwhile.
  const PeerTranscript transcript = *transcript_;
  const PeerEvidence evidence_copy = evidence;
  const std::uint64_t remembered = changes_;
  const bool available = provider_ != nullptr && provider_->Available();
  if (!available) return End("qualified_provider_unavailable");
  if (Moved(remembered)) return false;

  const std::optional<VerifiedPeerProofs> answer =
      provider_->Verify(transcript, evidence_copy, now);
  if (Moved(remembered)) return false;
  // One missing bound flag is enough to refuse; there is no partial success.
  if (!answer || answer->transcript != transcript || !IsIdentifier(answer->proof_id) ||
      !answer->proof_1_bound || !answer->proof_2_bound || !answer->proof_3_bound ||
      !answer->proof_4_bound) {
    return End("four_bound_proofs_required");
  }
  if (proof_history_.size() >= kHistoryLimit || Contains(proof_history_, answer->proof_id)) {
    return End("reused_or_saturated_proof");
  }
  proof_history_.push_back(answer->proof_id);
  state_ = PeerAccessState::kVerified;
  reason_ = "one_exact_request_verified";
  return true;
}

// Turns a verified session into exactly one use. The caller must present the same binding and
// sequence again, and the verifier must still regard the transcript as current.
bool PeerAccess::ConsumeSteps(const PeerBinding& binding, std::uint64_t sequence,
                              std::uint64_t now) {
  if (state_ != PeerAccessState::kVerified) return End("no_peer_grant");
  if (now < last_now_) return End("clock_rollback");
  last_now_ = now;
  if (!transcript_ || now >= transcript_->expires_at) return End("expired_or_missing_session");
  if (binding != transcript_->binding || sequence != transcript_->sequence) {
    return End("exact_request_changed");
  }

  const PeerTranscript transcript = *transcript_;
  const std::uint64_t remembered = changes_;
  bool available = provider_ != nullptr && provider_->Available();
  if (!available) return End("qualified_provider_unavailable");
  if (Moved(remembered)) return false;

  const bool current = provider_->Current(transcript, now);
  if (Moved(remembered)) return false;
  if (!current) return End("current_authorization_failed");

  // Asked a second time because the verifier may have become unavailable while Current ran. Here a
  // moved counter is looked at before the answer, the reverse of the first query.
  available = provider_->Available();
  if (Moved(remembered)) return false;
  if (!available) return End("qualified_provider_unavailable");

  // The caller's binding may have been changed while the verifier ran.
  if (!transcript_ || binding != transcript_->binding) {
    return End("request_changed_during_verification");
  }
  // Dropping the transcript and leaving kVerified together make the grant single-use: a second
  // Consume fails with "no_peer_grant".
  transcript_.reset();
  state_ = PeerAccessState::kConsumed;
  reason_ = "consumed";
  return true;
}

// More than a query: it advances `last_now_`, so a later call with an earlier time is refused. A
// consumed session has no transcript and is not live.
bool PeerAccess::Live(std::uint64_t now) noexcept {
  if (now < last_now_) return End("clock_rollback");
  last_now_ = now;
  if (transcript_ && now < transcript_->expires_at) return true;
  return End("expired_or_missing_session");
}

}  // namespace ostrel::core
