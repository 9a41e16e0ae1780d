#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/core/broker_interfaces.h"
#include "ostrel/core/broker_records.h"
#include "ostrel/core/journal_binding.h"

// Valid records, scriptable verifiers and executor, and private scratch directories shared by
// the broker tests.
namespace broker_test {

using namespace ostrel::core;

// 64 copies of one lower-case hexadecimal digit.
std::string Digest(char digit);
// The n-th distinct digest (hexadecimal of n, zero-padded to 64 digits).
std::string NumberedDigest(std::uint64_t n);
std::string IdentityDigest();

PeerBinding ValidPeerBinding(const std::string& request_id = "peer-request-1");
PeerTranscript PeerTranscriptFor(const PeerBinding& binding, std::uint64_t sequence,
                                 std::uint64_t now, const std::string& challenge);
PeerEvidence ValidPeerEvidence();
VerifiedPeerProofs PeerProofsFor(const PeerTranscript& transcript, const std::string& proof_id);

UpdateBinding ValidUpdateBinding(const std::string& request_id = "update-request-1",
                                 const std::string& artifact = Digest('a'));
UpdateTranscript UpdateTranscriptFor(const UpdateBinding& binding, std::uint64_t sequence,
                                     std::uint64_t now, const std::string& challenge);
EvidenceBundle ValidEvidenceBundle();
VerifiedUpdateProofs UpdateProofsFor(const UpdateTranscript& transcript);

// A peer verifier whose answers default to the valid ones and can each be replaced: to throw,
// to answer empty, or to call back into the session or broker under test.
class ScriptedPeerVerifier : public QualifiedPeerVerifier {
 public:
  std::function<bool()> available;
  std::function<std::optional<PeerTranscript>(const PeerBinding&, std::uint64_t, std::uint64_t)>
      begin;
  std::function<std::optional<VerifiedPeerProofs>(const PeerTranscript&, const PeerEvidence&,
                                                  std::uint64_t)>
      verify;
  std::function<bool(const PeerTranscript&, std::uint64_t)> current;
  int begin_calls = 0;

  ScriptedPeerVerifier();
  // Puts back the well-behaved answers (challenge and proof numbers keep counting).
  void Restore();
  bool Available() const override { return available(); }
  std::optional<PeerTranscript> Begin(const PeerBinding& binding, std::uint64_t sequence,
                                      std::uint64_t now) override;
  std::optional<VerifiedPeerProofs> Verify(const PeerTranscript& transcript,
                                           const PeerEvidence& evidence,
                                           std::uint64_t now) override;
  bool Current(const PeerTranscript& transcript, std::uint64_t now) override;

 private:
  std::uint64_t next_challenge_ = 1;
  std::uint64_t next_proof_ = 1;
};

class ScriptedUpdateVerifier : public QualifiedUpdateVerifier {
 public:
  std::function<bool()> available;
  std::function<std::optional<UpdateTranscript>(const UpdateBinding&, std::uint64_t,
                                                std::uint64_t)>
      begin;
  std::function<std::optional<VerifiedUpdateProofs>(const UpdateTranscript&,
                                                    const EvidenceBundle&, std::uint64_t)>
      verify;
  std::function<bool(const UpdateTranscript&, const std::string&, std::uint64_t)> ready;
  std::function<bool(const UpdateTranscript&, const std::string&, std::uint64_t)> current;

  ScriptedUpdateVerifier();
  void Restore();
  bool Available() const override { return available(); }
  std::optional<UpdateTranscript> Begin(const UpdateBinding& binding, std::uint64_t sequence,
                                        std::uint64_t now) override;
  std::optional<VerifiedUpdateProofs> Verify(const UpdateTranscript& transcript,
                                             const EvidenceBundle& evidence,
                                             std::uint64_t now) override;
  bool ReadyToPrepare(const UpdateTranscript& transcript, const std::string& artifact,
                      std::uint64_t now) override {
    return ready(transcript, artifact, now);
  }
  bool Current(const UpdateTranscript& transcript, const std::string& artifact,
               std::uint64_t now) override {
    return current(transcript, artifact, now);
  }

 private:
  // Far from the peer verifier's numbers, so both kinds can share one journal.
  std::uint64_t next_challenge_ = 0x100000;
};

class ScriptedInstall : public PreparedInstall {
 public:
  std::function<bool()> apply = [] { return true; };
  std::function<bool()> confirm = [] { return true; };
  std::function<bool()> rollback = [] { return true; };
  bool Apply() override { return apply(); }
  bool Confirm() override { return confirm(); }
  bool Rollback() override { return rollback(); }
};

class ScriptedExecutor : public ProtectedServiceExecutor {
 public:
  bool available = true;
  bool recovery_available = true;
  std::function<bool(const PeerBinding&, std::span<const std::uint8_t>)> authorize =
      [](const PeerBinding&, std::span<const std::uint8_t>) { return true; };
  std::function<bool(const PeerBinding&, std::span<const std::uint8_t>)> run =
      [](const PeerBinding&, std::span<const std::uint8_t>) { return true; };
  // Configures every prepared install handed out.
  std::function<void(ScriptedInstall&)> script_install = [](ScriptedInstall&) {};
  std::optional<JournalRecovery> resolution = JournalRecovery::kRolledBack;
  int runs = 0;
  int prepares = 0;

  bool Available() override { return available; }
  bool RecoveryAvailable() override { return recovery_available; }
  bool AuthorizePeerRequest(const PeerBinding& binding,
                            std::span<const std::uint8_t> request) override {
    return authorize(binding, request);
  }
  bool RunPeerRequest(const PeerBinding& binding, std::span<const std::uint8_t> request) override {
    ++runs;
    return run(binding, request);
  }
  std::unique_ptr<PreparedInstall> PrepareInstall(const UpdateTranscript& transcript,
                                                  const std::string& artifact) override;
  std::optional<JournalRecovery> ResolveRecovery(const JournalBinding& record) override {
    return resolution;
  }
};

// A private directory (mode 0700) below the test program's own directory, whose ancestors are
// not group- or other-writable (unlike /tmp), removed at the end of the test.
class PrivateScratch {
 public:
  PrivateScratch();
  ~PrivateScratch();
  PrivateScratch(const PrivateScratch&) = delete;
  PrivateScratch& operator=(const PrivateScratch&) = delete;

  const std::string& path() const { return path_; }
  // A new private subdirectory (mode 0700).
  std::string MakeDirectory(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode = 0600);
// The record kinds of a journal file, in order; empty with `ok` false when it does not parse.
std::vector<int> JournalRecordKinds(const std::string& journal_path, const std::string& identity,
                                    bool* ok = nullptr);

}  // namespace broker_test
