#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ostrel/core/broker_interfaces.h"
#include "ostrel/core/broker_journal.h"
#include "ostrel/core/broker_records.h"
#include "ostrel/core/journal_binding.h"
#include "ostrel/core/peer_access.h"
#include "ostrel/core/update_admission.h"

namespace ostrel::core {

// Every field may be empty: the broker is still built, and the missing parts make its operations
// fail. The pointed-to objects are not owned and must outlive the broker.
struct ProtectedBrokerConfig {
  // 1 to 64 bytes of letters, digits, '-', '.', '_'; journal text 0 and the key of revocations.
  std::string broker_id;
  // Nonzero credential generation, written into every journal record.
  std::uint64_t generation = 0;
  QualifiedPeerVerifier* peer_verifier = nullptr;
  QualifiedUpdateVerifier* update_verifier = nullptr;
  ProtectedServiceExecutor* executor = nullptr;
  // Called when the broker first needs its journal.
  std::function<std::unique_ptr<BrokerJournal>()> journal_factory;
};

// The front that host code calls to have a peer request carried out or an update artifact
// installed. It fails closed: when any step fails it resets itself entirely (both sessions
// canceled, the reservation forgotten) and answers false or nothing. No operation throws.
// Not thread-safe: callers serialise all calls; re-entry from inside a call out is detected and
// fails both the inner and the outer call.
class ProtectedServiceBroker {
 public:
  explicit ProtectedServiceBroker(ProtectedBrokerConfig config);
  ~ProtectedServiceBroker();
  ProtectedServiceBroker(const ProtectedServiceBroker&) = delete;
  ProtectedServiceBroker& operator=(const ProtectedServiceBroker&) = delete;

  std::optional<PeerTranscript> BeginPeer(const PeerBinding& binding, std::uint64_t sequence,
                                          PeerConsent consent, std::uint64_t now) noexcept;
  bool VerifyPeer(const PeerEvidence& evidence, std::uint64_t now) noexcept;
  bool ExecutePeer(const PeerBinding& binding, std::uint64_t sequence,
                   std::span<const std::uint8_t> request, std::uint64_t now) noexcept;

  std::optional<UpdateTranscript> BeginUpdate(const UpdateBinding& binding,
                                              std::uint64_t sequence, DisclosureDecision decision,
                                              std::uint64_t now) noexcept;
  bool VerifyUpdate(const EvidenceBundle& evidence, std::uint64_t now) noexcept;
  bool Install(const std::string& artifact, std::uint64_t sequence, InstallDecision decision,
               std::uint64_t now) noexcept;

  // Settles an install interrupted in an earlier process; true when no interrupted install
  // remains. `record` must be exactly the record the broker journalled.
  bool Recover(const JournalBinding& record, std::uint64_t now) noexcept;
  // Revokes grants of this broker id up to `generation`; reaching this broker's own generation
  // (or failing to record the revocation) blocks the broker for good.
  bool Revoke(std::uint64_t generation, std::uint64_t now) noexcept;
  // Resets the broker; may be called from inside a verifier or executor call to abort.
  void Cancel() noexcept;

  // The two sessions, for the owner to read their state and reason words.
  const PeerAccess& Peer() const noexcept;
  const UpdateAdmission& Update() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel::core
