/*
 * Joins the peer and update sessions, the journal and the executor into a broker that holds one
 * grant at a time. A begin call opens a session, turns its transcript into a journal record and
 * reserves it; verification hands evidence to that session; execution spends the grant in both
 * session and journal before the executor acts. Most operations go through Impl::Run, which
 * supplies the change counter at entry so that steps can detect a reset after each outside call. A
 * failed operation resets the sessions, while `recovery_required` and `revoked` survive a reset
 * and block new grants.
 */
#include "ostrel/core/protected_broker.h"

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "broker_text_rules.h"
#include "ostrel/core/busy_scope.h"

namespace ostrel::core {
namespace {

// The counter stops here instead of wrapping to a value an operation might still expect. Unchanged
// refuses this value, so from then on no operation succeeds.
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
// Nine binding texts of 128 bytes come to 1152, below the total limit of 2048, so for bindings the
// per-text limit is the one that bites.
constexpr std::size_t kMaxTextBytes = 128;
constexpr std::size_t kMaxTextsBytes = 2048;
constexpr std::size_t kMaxProofBytes = 65536;
constexpr std::size_t kMaxRequestBytes = 65536;
constexpr std::size_t kArtifactBytes = 64;
// Must equal the journal's kUpdateInstall, because that kind decides which texts a record must
// carry and which later records it accepts.
constexpr std::uint8_t kUpdateRecordKind = 3;

template <std::size_t N>
bool TextsWithinBounds(const std::array<const std::string*, N>& texts, std::size_t each,
                       std::size_t total_limit) {
  // Each text is checked before it is added, which keeps the sum small enough not to overflow.
  // Both limits are inclusive.
  std::size_t total = 0;
  for (const std::string* text : texts) {
    if (text->size() > each) return false;
    total += text->size();
  }
  return total <= total_limit;
}

bool WithinBounds(const PeerBinding& b) {
  return TextsWithinBounds<9>({&b.identifier_1, &b.identifier_2, &b.identifier_3,
                               &b.identifier_4, &b.identifier_5, &b.request_id, &b.digest_1,
                               &b.digest_2, &b.identifier_6},
                              kMaxTextBytes, kMaxTextsBytes);
}

bool WithinBounds(const UpdateBinding& b) {
  return TextsWithinBounds<9>({&b.identifier_1, &b.identifier_2, &b.identifier_3,
                               &b.identifier_4, &b.request_id, &b.artifact_digest, &b.digest_1,
                               &b.digest_2, &b.identifier_5},
                              kMaxTextBytes, kMaxTextsBytes);
}

bool WithinBounds(const JournalBinding& record) {
  std::array<const std::string*, JournalBinding::kTextCount> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = &record.texts[i];
  return TextsWithinBounds(texts, kMaxTextBytes, kMaxTextsBytes);
}

// One proof may use the whole 65536 bytes, but then the others must be empty. Empty proofs pass
// here; the peer session refuses them itself.
bool WithinBounds(const PeerEvidence& e) {
  return TextsWithinBounds<4>({&e.proof_1, &e.proof_2, &e.proof_3, &e.proof_4}, kMaxProofBytes,
                              kMaxProofBytes);
}

bool WithinBounds(const EvidenceBundle& e) {
  return TextsWithinBounds<5>({&e.proof_1, &e.proof_2, &e.proof_3, &e.proof_4, &e.proof_5},
                              kMaxProofBytes, kMaxProofBytes);
}

// The journal record of a peer grant. The binding's last identifier is not journalled.
JournalBinding PeerRecord(const PeerTranscript& t, const ProtectedBrokerConfig& config) {
  JournalBinding record;
  // The session admits just two operations, so whatever is not kOperation0 is kOperation1. The
  // values 1 and 2 are the journal's peer kinds.
  record.kind = t.binding.operation == PeerOperation::kOperation0 ? 1 : 2;
  // Positions are part of the journal format: 0 to 6 must be identifiers, with the request id at
  // 6, and 7, 8, 10 and 11 digests. Text 9 has to be empty for a peer record, or the journal's
  // validity rule rejects it.
  record.texts = {config.broker_id,     t.binding.identifier_1, t.binding.identifier_2,
                  t.binding.identifier_3, t.binding.identifier_4, t.binding.identifier_5,
                  t.binding.request_id, t.challenge,            t.binding.digest_1,
                  std::string(),        t.binding.digest_2,     t.digest_6};
  record.sequence = t.sequence;
  record.generation = config.generation;
  return record;
}

// The journal record of an update grant. Texts 3 and 4 both carry identifier_3: journals
// already written hold them so, and recovery must present the record exactly as written.
JournalBinding UpdateRecord(const UpdateTranscript& t, const ProtectedBrokerConfig& config) {
  JournalBinding record;
  record.kind = kUpdateRecordKind;
  // Unlike in a peer record, text 9 holds a digest here, which the journal requires for an
  // install.
  record.texts = {config.broker_id,      t.binding.identifier_1, t.binding.identifier_2,
                  t.binding.identifier_3, t.binding.identifier_3, t.binding.identifier_4,
                  t.binding.request_id,  t.challenge,            t.binding.artifact_digest,
                  t.binding.digest_1,    t.binding.digest_2,     t.digest_7};
  record.sequence = t.sequence;
  record.generation = config.generation;
  return record;
}

// The sessions' view of the configured peer verifier; it remembers the last transcript the
// verifier bound, which is the one the session holds once it opened.
class PeerProvider final : public QualifiedPeerVerifier {
 public:
  explicit PeerProvider(QualifiedPeerVerifier* verifier) noexcept : verifier_(verifier) {}

  bool Available() const override { return verifier_ != nullptr && verifier_->Available(); }
  std::optional<PeerTranscript> Begin(const PeerBinding& binding, std::uint64_t sequence,
                                      std::uint64_t now) override {
    // Cleared first, so a verifier that throws or is absent cannot leave the transcript of an
    // earlier request to be journalled.
    last.reset();
    if (verifier_ != nullptr) last = verifier_->Begin(binding, sequence, now);
    return last;
  }
  std::optional<VerifiedPeerProofs> Verify(const PeerTranscript& transcript,
                                           const PeerEvidence& evidence,
                                           std::uint64_t now) override {
    if (verifier_ == nullptr) return std::nullopt;
    return verifier_->Verify(transcript, evidence, now);
  }
  bool Current(const PeerTranscript& transcript, std::uint64_t now) override {
    return verifier_ != nullptr && verifier_->Current(transcript, now);
  }

  // Read by BeginPeer once the session has accepted the transcript, and emptied by Reset.
  std::optional<PeerTranscript> last;

 private:
  QualifiedPeerVerifier* verifier_;
};

// The update counterpart of PeerProvider: a null verifier answers as unavailable or refusing. Its
// `last` is needed beyond the begin call, because Install passes that transcript to the executor.
class UpdateProvider final : public QualifiedUpdateVerifier {
 public:
  explicit UpdateProvider(QualifiedUpdateVerifier* verifier) noexcept : verifier_(verifier) {}

  bool Available() const override { return verifier_ != nullptr && verifier_->Available(); }
  std::optional<UpdateTranscript> Begin(const UpdateBinding& binding, std::uint64_t sequence,
                                        std::uint64_t now) override {
    last.reset();
    if (verifier_ != nullptr) last = verifier_->Begin(binding, sequence, now);
    return last;
  }
  std::optional<VerifiedUpdateProofs> Verify(const UpdateTranscript& transcript,
                                             const EvidenceBundle& evidence,
                                             std::uint64_t now) override {
    if (verifier_ == nullptr) return std::nullopt;
    return verifier_->Verify(transcript, evidence, now);
  }
  bool ReadyToPrepare(const UpdateTranscript& transcript, const std::string& artifact,
                      std::uint64_t now) override {
    return verifier_ != nullptr && verifier_->ReadyToPrepare(transcript, artifact, now);
  }
  bool Current(const UpdateTranscript& transcript, const std::string& artifact,
               std::uint64_t now) override {
    return verifier_ != nullptr && verifier_->Current(transcript, artifact, now);
  }

  std::optional<UpdateTranscript> last;

 private:
  QualifiedUpdateVerifier* verifier_;
};

// A call into the prepared-install handle; what it throws counts as a failure.
template <typename Call>
bool Attempt(Call&& call) noexcept {
  // Catching here rather than in Run lets Install go on to Rollback when Apply or Confirm throws.
  try {
    return call();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Member order matters: the providers read `config`, and the sessions keep pointers to the
// providers, so each must be declared before its user. Those inner pointers also mean an Impl must
// stay at one address, which holding it through a unique_ptr ensures.
struct ProtectedServiceBroker::Impl {
  explicit Impl(ProtectedBrokerConfig given)
      : config(std::move(given)),
        peer_provider(config.peer_verifier),
        update_provider(config.update_verifier),
        access(&peer_provider),
        admission(&update_provider) {}

  ProtectedBrokerConfig config;
  PeerProvider peer_provider;
  UpdateProvider update_provider;
  PeerAccess access;
  UpdateAdmission admission;
  std::unique_ptr<BrokerJournal> journal;
  // The journal record of the open grant, set together with `active` after a successful
  // reservation. Later steps present this same record, since the journal compares the encoded
  // bytes.
  std::optional<JournalBinding> record;
  std::uint32_t active = 0;  // 0 none, 1 peer, 2 update
  std::uint64_t changes = 0;
  bool busy = false;
  // Blocks new work while an install may be half done. It is set by Install or by Journal, and
  // cleared only when the outcome has been recorded.
  bool recovery_required = false;
  // Once set, it is never cleared for the lifetime of this broker.
  bool revoked = false;

  // Moves the counter before anything else, which is how an operation further up the call stack
  // learns that its session is gone. The journal and both blocking flags stay as they are, so a
  // reserved record remains reserved.
  void Reset() noexcept {
    if (changes != kSaturated) ++changes;
    access.Cancel();
    admission.Cancel();
    record.reset();
    peer_provider.last.reset();
    update_provider.last.reset();
    active = 0;
  }

  // Nothing reset the broker or ended a session behind the running operation's back.
  bool Unchanged(std::uint64_t expected) const noexcept {
    return changes == expected && changes != kSaturated;
  }

  // Runs one operation: a re-entrant call resets the broker and leaves `busy` to the outer
  // call (which then sees the moved counter); any failure or exception resets the broker.
  template <typename Steps>
  bool Run(Steps&& steps) noexcept {
    if (busy) {
      Reset();
      return false;
    }
    detail::BusyScope scope(busy);
    try {
      // The steps receive the counter by value. If it is 4 at entry and a callback cancels, it
      // becomes 5 and the next Unchanged(4) fails.
      if (steps(changes)) return true;
    } catch (...) {
    }
    Reset();
    return false;
  }

  bool Configured() const {
    return detail::IsBrokerId(config.broker_id) && config.generation != 0 &&
           config.executor != nullptr && static_cast<bool>(config.journal_factory);
  }

  // Asks the verifier for the chosen kind of work, then the executor, and rechecks the counter
  // after each answer because either call may re-enter the broker. `allow_blocked` lets Revoke
  // work on a broker that refuses other work.
  bool Ready(bool update, std::uint64_t expected, bool allow_blocked) {
    if (!Configured()) return false;
    if (!allow_blocked && (recovery_required || revoked)) return false;
    if (!Unchanged(expected)) return false;
    const bool verifier_available =
        update ? config.update_verifier != nullptr && config.update_verifier->Available()
               : config.peer_verifier != nullptr && config.peer_verifier->Available();
    if (!verifier_available || !Unchanged(expected)) return false;
    return config.executor->Available() && Unchanged(expected);
  }

  bool Journal(std::uint64_t expected, bool allow_recovery) {
    if (!Unchanged(expected) || !config.journal_factory) return false;
    // The journal is opened at first need and then kept. A factory that returned null is asked
    // again next time; a journal that exists but is unavailable is not replaced.
    if (!journal) journal = config.journal_factory();
    if (!Unchanged(expected) || !journal || !journal->Available()) return false;
    if (!allow_recovery && journal->HasRecovery()) {
      // This flag outlasts the failed operation, so later begin calls are already turned away in
      // Ready, before they reach a session.
      recovery_required = true;
      return false;
    }
    return true;
  }
};

ProtectedServiceBroker::ProtectedServiceBroker(ProtectedBrokerConfig config)
    : impl_(std::make_unique<Impl>(std::move(config))) {}

ProtectedServiceBroker::~ProtectedServiceBroker() = default;

const PeerAccess& ProtectedServiceBroker::Peer() const noexcept { return impl_->access; }

const UpdateAdmission& ProtectedServiceBroker::Update() const noexcept {
  return impl_->admission;
}

// Allowed in the middle of another operation: it does not touch `busy`, and the running operation
// fails at its next counter check.
void ProtectedServiceBroker::Cancel() noexcept { impl_->Reset(); }

// The session must open before the journal is written, since the record needs the challenge and a
// digest from the transcript. If the reservation then fails, Run resets the session, so no grant
// exists without a journal entry.
std::optional<PeerTranscript> ProtectedServiceBroker::BeginPeer(const PeerBinding& binding,
                                                                std::uint64_t sequence,
                                                                PeerConsent consent,
                                                                std::uint64_t now) noexcept {
  Impl& s = *impl_;
  std::optional<PeerTranscript> answer;
  const bool opened = s.Run([&](std::uint64_t expected) {
    if (!WithinBounds(binding)) return false;
    // Copied before any outside call, so the checks that follow all see the same values even if
    // the caller's object changes.
    const PeerBinding copy = binding;
    if (consent != PeerConsent::kConsented || s.active != 0 || !s.Ready(false, expected, false)) {
      return false;
    }
    if (!s.access.Begin(copy, sequence, PeerConsent::kConsented, now) || !s.Unchanged(expected)) {
      return false;
    }
    if (!s.peer_provider.last || !s.Journal(expected, false)) return false;
    JournalBinding record = PeerRecord(*s.peer_provider.last, s.config);
    if (!s.journal->Reserve(record, now) || !s.Unchanged(expected)) return false;
    s.record = std::move(record);
    s.active = 1;
    answer = s.peer_provider.last;
    return true;
  });
  // The transcript is handed out only when all steps succeeded; a failed run returns nothing even
  // if a session had opened for a while.
  if (!opened) return std::nullopt;
  return answer;
}

bool ProtectedServiceBroker::VerifyPeer(const PeerEvidence& evidence, std::uint64_t now) noexcept {
  Impl& s = *impl_;
  return s.Run([&](std::uint64_t expected) {
    if (!WithinBounds(evidence)) return false;
    const PeerEvidence copy = evidence;
    // An evidence call without an open peer grant fails, and like any failure in Run it also
    // resets the broker, including an update grant in progress.
    if (s.active != 1 || !s.Ready(false, expected, false)) return false;
    return s.access.Verify(copy, now) && s.Unchanged(expected);
  });
}

// The order is authorize, spend the session, journal the consumption, run. A refusal before the
// journal step leaves the record reserved, but the session is reset all the same, so the caller
// has to begin again with a new request.
bool ProtectedServiceBroker::ExecutePeer(const PeerBinding& binding, std::uint64_t sequence,
                                         std::span<const std::uint8_t> request,
                                         std::uint64_t now) noexcept {
  Impl& s = *impl_;
  return s.Run([&](std::uint64_t expected) {
    if (!WithinBounds(binding) || request.size() > kMaxRequestBytes) return false;
    if (s.active != 1 || !s.record) return false;
    const PeerBinding copy = binding;
    // The executor authorizes and later runs this one copy, so the bytes cannot change between the
    // two calls.
    const std::vector<std::uint8_t> bytes(request.begin(), request.end());
    // A copy, because a reset during the outside calls would empty the optional.
    const JournalBinding record = *s.record;
    if (!s.Ready(false, expected, false)) return false;
    if (!s.config.executor->AuthorizePeerRequest(copy, bytes) || !s.Unchanged(expected)) {
      return false;
    }
    if (!s.access.Consume(copy, sequence, now) || !s.Unchanged(expected)) return false;
    // The grant is journalled as used before anything runs, so a crash can never replay it.
    if (!s.Journal(expected, false) || !s.journal->Consume(record, now) ||
        !s.Unchanged(expected)) {
      return false;
    }
    // A failed run does not give the grant back: the journal already shows it as consumed.
    if (!s.config.executor->RunPeerRequest(copy, bytes) || !s.Unchanged(expected)) return false;
    s.active = 0;
    s.record.reset();
    return true;
  });
}

// Follows the same path as BeginPeer with the update verifier and session. Both kinds share
// `active`, so an update cannot begin while a peer grant is open, nor the other way round.
std::optional<UpdateTranscript> ProtectedServiceBroker::BeginUpdate(const UpdateBinding& binding,
                                                                    std::uint64_t sequence,
                                                                    DisclosureDecision decision,
                                                                    std::uint64_t now) noexcept {
  Impl& s = *impl_;
  std::optional<UpdateTranscript> answer;
  const bool opened = s.Run([&](std::uint64_t expected) {
    if (!WithinBounds(binding)) return false;
    const UpdateBinding copy = binding;
    if (decision != DisclosureDecision::kApproved || s.active != 0 ||
        !s.Ready(true, expected, false)) {
      return false;
    }
    if (!s.admission.Begin(copy, sequence, DisclosureDecision::kApproved, now) ||
        !s.Unchanged(expected)) {
      return false;
    }
    if (!s.update_provider.last || !s.Journal(expected, false)) return false;
    JournalBinding record = UpdateRecord(*s.update_provider.last, s.config);
    if (!s.journal->Reserve(record, now) || !s.Unchanged(expected)) return false;
    s.record = std::move(record);
    s.active = 2;
    answer = s.update_provider.last;
    return true;
  });
  if (!opened) return std::nullopt;
  return answer;
}

bool ProtectedServiceBroker::VerifyUpdate(const EvidenceBundle& evidence,
                                          std::uint64_t now) noexcept {
  Impl& s = *impl_;
  return s.Run([&](std::uint64_t expected) {
    if (!WithinBounds(evidence)) return false;
    const EvidenceBundle copy = evidence;
    if (s.active != 2 || !s.Ready(true, expected, false)) return false;
    return s.admission.Verify(copy, now) && s.Unchanged(expected);
  });
}

// Gathers approval and a prepared handle first, then spends the grant in session and journal, and
// only then applies. Each outcome after consumption has to be journalled before the broker accepts
// new work.
bool ProtectedServiceBroker::Install(const std::string& artifact, std::uint64_t sequence,
                                     InstallDecision decision, std::uint64_t now) noexcept {
  Impl& s = *impl_;
  return s.Run([&](std::uint64_t expected) {
    if (artifact.size() != kArtifactBytes) return false;
    const std::string copy = artifact;
    if (s.active != 2 || !s.record || !s.update_provider.last ||
        !s.Ready(true, expected, false)) {
      return false;
    }
    if (!s.admission.ApproveInstall(copy, sequence, decision, now) || !s.Unchanged(expected)) {
      return false;
    }
    if (!s.admission.MayPrepare(copy, now) || !s.Unchanged(expected)) return false;
    // The rollback path needs the record even if a re-entrant call has reset the broker and
    // emptied the member, hence the copy.
    const JournalBinding record = *s.record;
    const UpdateTranscript transcript = *s.update_provider.last;
    // Prepared before the grant is consumed, so a failed preparation leaves the journal entry
    // reserved and nothing to recover.
    const std::unique_ptr<PreparedInstall> handle =
        s.config.executor->PrepareInstall(transcript, copy);
    if (!handle || !s.Unchanged(expected)) return false;
    if (!s.admission.Consume(copy, now) || !s.Unchanged(expected)) return false;
    if (!s.Journal(expected, false) || !s.journal->Consume(record, now)) return false;
    // From the journalled consumption until the install is settled, the broker takes no new
    // work: a crash in between leaves the entry for Recover.
    s.recovery_required = true;
    // Applying is journalled before Apply runs. If that fails, the handle is not used and the
    // block set above stays in force.
    if (!s.Unchanged(expected) || !s.journal->MarkApplying(record, now)) return false;
    // Evaluated left to right: Confirm is reached only if Apply succeeded and no reset happened. A
    // reset during Apply therefore leads to Rollback even when Apply itself returned true.
    const bool installed = Attempt([&] { return handle->Apply(); }) && s.Unchanged(expected) &&
                           Attempt([&] { return handle->Confirm(); }) && s.Unchanged(expected);
    if (!installed) {
      // The block is lifted only when the rollback worked and was also recorded. The install is
      // reported as failed in either case.
      if (Attempt([&] { return handle->Rollback(); }) &&
          s.journal->Recover(record, JournalRecovery::kRolledBack, now)) {
        s.recovery_required = false;
      }
      return false;
    }
    // If completion cannot be recorded, the install is not undone, but `recovery_required` remains
    // set and the call reports failure.
    if (!s.journal->Complete(record, now) || !s.Unchanged(expected)) return false;
    s.recovery_required = false;
    s.active = 0;
    s.record.reset();
    return true;
  });
}

bool ProtectedServiceBroker::Recover(const JournalBinding& record, std::uint64_t now) noexcept {
  Impl& s = *impl_;
  bool settled = false;
  const bool ran = s.Run([&](std::uint64_t expected) {
    if (!WithinBounds(record)) return false;
    const JournalBinding copy = record;
    // Recovery deliberately runs while the broker is blocked and without the verifiers.
    if (!s.Configured()) return false;
    // Asks for RecoveryAvailable instead of going through Ready, which would refuse a blocked
    // broker and consult a verifier.
    if (!s.config.executor->RecoveryAvailable() || !s.Unchanged(expected)) return false;
    if (!s.Journal(expected, true) || !s.Unchanged(expected) || !s.journal->Available() ||
        !s.journal->CanRecover(copy)) {
      return false;
    }
    // The executor decides how the install ended, and it is asked only about a record that the
    // journal says can be recovered.
    const std::optional<JournalRecovery> outcome = s.config.executor->ResolveRecovery(copy);
    if (!outcome || !s.Unchanged(expected)) return false;
    if (!s.journal->Recover(copy, *outcome, now) || !s.Unchanged(expected)) return false;
    // Another unsettled install may remain. With two of them, the first successful call records
    // its outcome but returns false, and the second returns true.
    s.recovery_required = s.journal->HasRecovery();
    s.active = 0;
    s.record.reset();
    settled = !s.recovery_required;
    return true;
  });
  return ran && settled;
}

// Does not use Run, because the broker must be reset after success as well as failure. Revoking a
// generation below the broker's own leaves it working: at generation 5, a recorded floor of 4 is
// harmless, while 5 or more stops it.
bool ProtectedServiceBroker::Revoke(std::uint64_t generation, std::uint64_t now) noexcept {
  Impl& s = *impl_;
  // A call from inside another operation cannot write to the journal here, so it blocks the broker
  // and moves the counter, which makes the outer operation fail.
  if (s.busy) {
    s.revoked = true;
    s.Reset();
    return false;
  }
  detail::BusyScope scope(s.busy);
  bool recorded = false;
  try {
    const std::uint64_t expected = s.changes;
    // Uses the update verifier if one is configured and the peer verifier otherwise, so a broker
    // set up for a single kind of work can still revoke. Pending recovery does not prevent it.
    recorded = s.Ready(s.config.update_verifier != nullptr, expected, true) &&
               s.Journal(expected, true) &&
               s.journal->Revoke(s.config.broker_id, generation, now) && s.Unchanged(expected);
  } catch (...) {
    recorded = false;
  }
  // A broker whose revocation could not be recorded refuses all later work.
  if (!recorded || generation >= s.config.generation) s.revoked = true;
  // Ends any open grant whatever the result, so one that was begun before the revocation cannot be
  // carried on after it.
  s.Reset();
  return recorded;
}

}  // namespace ostrel::core
