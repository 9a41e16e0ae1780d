#pragma once

#include <cstdint>
#include <string>

// The value records that cross the protected service broker's interface. Every text is a byte
// string compared byte for byte; times are readings of one clock the caller chooses and keeps for
// the broker's whole life. The records are plain values: sessions and the broker copy them before
// calling out, so a caller cannot change what is being checked while a verifier runs.
namespace ostrel::core {

// What a peer request does is the executor's business; the broker only compares the value and
// maps it to the journal record kind. Any other numeric value makes a binding invalid.
enum class PeerOperation : std::uint32_t { kOperation0 = 0, kOperation1 = 1 };

// Only kConsented (1) is the local user's consent to exactly this request.
enum class PeerConsent : std::uint32_t { kNone = 0, kConsented = 1 };

// Only kApproved (1) approves; every other value is a refusal.
enum class DisclosureDecision : std::uint32_t { kRefused = 0, kApproved = 1 };
enum class InstallDecision : std::uint32_t { kRefused = 0, kApproved = 1 };

// The exact peer request.
struct PeerBinding {
  std::string identifier_1;
  std::string identifier_2;
  std::string identifier_3;
  std::string identifier_4;
  std::string identifier_5;
  std::string request_id;
  std::string digest_1;
  std::string digest_2;
  std::string identifier_6;
  PeerOperation operation = PeerOperation::kOperation0;

  bool operator==(const PeerBinding&) const = default;
};

// What the qualified peer verifier binds a request to.
struct PeerTranscript {
  PeerBinding binding;
  std::string challenge;
  std::string identifier_1;
  std::string identifier_2;
  std::string identifier_3;
  std::string identifier_4;
  std::string identity;
  std::string digest_1;
  std::string digest_2;
  std::string digest_3;
  std::string identity_digest;
  std::string digest_4;
  std::string digest_5;
  std::string digest_6;
  std::uint64_t sequence = 0;
  std::uint64_t issued_at = 0;
  std::uint64_t expires_at = 0;
  std::uint32_t version = 0;

  bool operator==(const PeerTranscript&) const = default;
};

// Four proof byte strings offered for a peer request.
struct PeerEvidence {
  std::string proof_1;
  std::string proof_2;
  std::string proof_3;
  std::string proof_4;

  bool operator==(const PeerEvidence&) const = default;
};

// The peer verifier's answer to evidence.
struct VerifiedPeerProofs {
  PeerTranscript transcript;
  std::string proof_id;
  bool proof_1_bound = false;
  bool proof_2_bound = false;
  bool proof_3_bound = false;
  bool proof_4_bound = false;
};

// The exact update request; `artifact_digest` names the one artifact it may install.
struct UpdateBinding {
  std::string identifier_1;
  std::string identifier_2;
  std::string identifier_3;
  std::string identifier_4;
  std::string request_id;
  std::string artifact_digest;
  std::string digest_1;
  std::string digest_2;
  std::string identifier_5;

  bool operator==(const UpdateBinding&) const = default;
};

struct UpdateTranscript {
  UpdateBinding binding;
  std::string challenge;
  std::string identifier_1;
  std::string identifier_2;
  std::string identifier_3;
  std::string identity;
  std::string digest_1;
  std::string digest_2;
  std::string digest_3;
  std::string identity_digest;
  std::string digest_4;
  std::string digest_5;
  std::string digest_6;
  std::string digest_7;
  std::uint64_t sequence = 0;
  std::uint64_t issued_at = 0;
  std::uint64_t expires_at = 0;
  std::uint32_t version = 0;

  bool operator==(const UpdateTranscript&) const = default;
};

// Five proof byte strings offered for an update request.
struct EvidenceBundle {
  std::string proof_1;
  std::string proof_2;
  std::string proof_3;
  std::string proof_4;
  std::string proof_5;

  bool operator==(const EvidenceBundle&) const = default;
};

// The update verifier's answer to evidence (it carries no proof id).
struct VerifiedUpdateProofs {
  UpdateTranscript transcript;
  bool proof_1_bound = false;
  bool proof_2_bound = false;
  bool proof_3_bound = false;
  bool proof_4_bound = false;
  bool proof_5_bound = false;
};

}  // namespace ostrel::core
