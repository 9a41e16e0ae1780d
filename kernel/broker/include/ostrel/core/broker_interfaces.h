#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ostrel/core/broker_records.h"
#include "ostrel/core/journal_binding.h"

// The interfaces the host implements for the protected service broker. Any operation may throw:
// the sessions and the broker catch everything and treat it as a failure, so nothing thrown here
// ever leaves a broker operation. Implementations may call the sessions' and the broker's
// cancelling operations from inside a call; that is how a host aborts a running step.
namespace ostrel::core {

class QualifiedPeerVerifier {
 public:
  virtual ~QualifiedPeerVerifier() = default;
  // Whether the verifier can serve now.
  virtual bool Available() const = 0;
  // The transcript bound to exactly this request, or none.
  virtual std::optional<PeerTranscript> Begin(const PeerBinding& binding, std::uint64_t sequence,
                                              std::uint64_t now) = 0;
  virtual std::optional<VerifiedPeerProofs> Verify(const PeerTranscript& transcript,
                                                   const PeerEvidence& evidence,
                                                   std::uint64_t now) = 0;
  // Whether the authorisation behind the transcript still holds at the moment of use.
  virtual bool Current(const PeerTranscript& transcript, std::uint64_t now) = 0;
};

class QualifiedUpdateVerifier {
 public:
  virtual ~QualifiedUpdateVerifier() = default;
  virtual bool Available() const = 0;
  virtual std::optional<UpdateTranscript> Begin(const UpdateBinding& binding,
                                                std::uint64_t sequence, std::uint64_t now) = 0;
  virtual std::optional<VerifiedUpdateProofs> Verify(const UpdateTranscript& transcript,
                                                     const EvidenceBundle& evidence,
                                                     std::uint64_t now) = 0;
  // Whether preparing this artifact may start.
  virtual bool ReadyToPrepare(const UpdateTranscript& transcript, const std::string& artifact,
                              std::uint64_t now) = 0;
  // Whether the admission still holds at the moment of use.
  virtual bool Current(const UpdateTranscript& transcript, const std::string& artifact,
                       std::uint64_t now) = 0;
};

// One prepared installation; the broker owns it for the length of one install call.
class PreparedInstall {
 public:
  virtual ~PreparedInstall() = default;
  virtual bool Apply() = 0;
  virtual bool Confirm() = 0;
  // Undoes an apply that was started.
  virtual bool Rollback() = 0;
};

// The host's side that carries out admitted actions.
class ProtectedServiceExecutor {
 public:
  virtual ~ProtectedServiceExecutor() = default;
  virtual bool Available() = 0;
  virtual bool RecoveryAvailable() = 0;
  // Whether these exact bytes belong to the binding and may be run.
  virtual bool AuthorizePeerRequest(const PeerBinding& binding,
                                    std::span<const std::uint8_t> request) = 0;
  virtual bool RunPeerRequest(const PeerBinding& binding,
                              std::span<const std::uint8_t> request) = 0;
  virtual std::unique_ptr<PreparedInstall> PrepareInstall(const UpdateTranscript& transcript,
                                                          const std::string& artifact) = 0;
  // How an interrupted install is to be settled, or none when it cannot tell.
  virtual std::optional<JournalRecovery> ResolveRecovery(const JournalBinding& record) = 0;
};

}  // namespace ostrel::core
