/*
 * Builds the records, scripted verifiers and files that the broker tests run on. Data nests as it
 * moves along: a binding is copied into a transcript, which adds a challenge, an identity and a
 * time window, and the transcript is copied into the proofs. The verifiers forward their calls to
 * replaceable functions whose defaults use these same builders, so a test can swap one answer and
 * keep the others valid. The scratch directory holds the journals under test, and the file helpers
 * write, read and parse them there.
 */
#include "broker_test_support.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "broker_text_rules.h"
#include "journal_format.h"

namespace broker_test {

std::string Digest(char digit) { return std::string(64, digit); }

std::string NumberedDigest(std::uint64_t n) {
  // The buffer holds 16 digits and the terminating zero. With the 48 zeros in front the result has
  // 64 digits: n = 1 gives 63 zeros and a 1.
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(n));
  return std::string(48, '0') + buffer;
}

// Asked of the broker code itself, unlike the repeated-digit digests, so both kinds of transcript
// follow that value if it changes.
std::string IdentityDigest() { return std::string(ostrel::core::detail::ExpectedIdentityDigest()); }

PeerBinding ValidPeerBinding(const std::string& request_id) {
  PeerBinding binding;
  binding.identifier_1 = "device:phone-1";
  binding.identifier_2 = "peer.host_2";
  binding.identifier_3 = "channel-3";
  binding.identifier_4 = "scope:4";
  binding.identifier_5 = "slot_5";
  binding.request_id = request_id;
  binding.digest_1 = Digest('1');
  binding.digest_2 = Digest('2');
  binding.identifier_6 = "audience-6";
  binding.operation = PeerOperation::kOperation0;
  return binding;
}

PeerTranscript PeerTranscriptFor(const PeerBinding& binding, std::uint64_t sequence,
                                 std::uint64_t now, const std::string& challenge) {
  PeerTranscript t;
  t.binding = binding;
  t.challenge = challenge;
  t.identifier_1 = "t1";
  t.identifier_2 = "t2";
  t.identifier_3 = "t3";
  t.identifier_4 = "t4";
  t.identity = "diro-peer";
  t.digest_1 = Digest('3');
  t.digest_2 = Digest('4');
  t.digest_3 = Digest('5');
  t.identity_digest = IdentityDigest();
  t.digest_4 = Digest('6');
  t.digest_5 = Digest('7');
  t.digest_6 = Digest('8');
  t.sequence = sequence;
  t.issued_at = now;
  // The window is 300 units wide, counted from the caller's clock: now = 1000 gives 1000 to 1300.
  // Tests of expiry have to move past that.
  t.expires_at = now + 300;
  t.version = 2;
  return t;
}

PeerEvidence ValidPeerEvidence() { return PeerEvidence{"p1", "p2", "p3", "p4"}; }

VerifiedPeerProofs PeerProofsFor(const PeerTranscript& transcript, const std::string& proof_id) {
  // The proofs carry the transcript they were made for, with every flag set. A failing proof is
  // made by changing one part of this result.
  return VerifiedPeerProofs{transcript, proof_id, true, true, true, true};
}

UpdateBinding ValidUpdateBinding(const std::string& request_id, const std::string& artifact) {
  UpdateBinding binding;
  binding.identifier_1 = "publisher:1";
  binding.identifier_2 = "channel.2";
  binding.identifier_3 = "package_3";
  binding.identifier_4 = "version-4";
  binding.request_id = request_id;
  binding.artifact_digest = artifact;
  binding.digest_1 = Digest('b');
  binding.digest_2 = Digest('c');
  binding.identifier_5 = "target-5";
  return binding;
}

UpdateTranscript UpdateTranscriptFor(const UpdateBinding& binding, std::uint64_t sequence,
                                     std::uint64_t now, const std::string& challenge) {
  UpdateTranscript t;
  t.binding = binding;
  t.challenge = challenge;
  t.identifier_1 = "u1";
  t.identifier_2 = "u2";
  t.identifier_3 = "u3";
  t.identity = "update-publisher";
  t.digest_1 = Digest('3');
  t.digest_2 = Digest('4');
  t.digest_3 = Digest('5');
  t.identity_digest = IdentityDigest();
  t.digest_4 = Digest('6');
  t.digest_5 = Digest('7');
  t.digest_6 = Digest('8');
  t.digest_7 = Digest('9');
  t.sequence = sequence;
  t.issued_at = now;
  t.expires_at = now + 300;
  t.version = 2;
  return t;
}

EvidenceBundle ValidEvidenceBundle() { return EvidenceBundle{"e1", "e2", "e3", "e4", "e5"}; }

VerifiedUpdateProofs UpdateProofsFor(const UpdateTranscript& transcript) {
  return VerifiedUpdateProofs{transcript, true, true, true, true, true};
}

// An empty std::function throws when called, so the defaults must be in place before the first
// call. The counters already have their starting values here.
ScriptedPeerVerifier::ScriptedPeerVerifier() { Restore(); }

void ScriptedPeerVerifier::Restore() {
  available = [] { return true; };
  // The lambda uses this object's counter, so the verifier must stay at the same address while the
  // lambda is in use. Each call takes a new number, so two transcripts for the same binding still
  // differ in their challenge.
  begin = [this](const PeerBinding& binding, std::uint64_t sequence, std::uint64_t now) {
    return std::optional<PeerTranscript>(
        PeerTranscriptFor(binding, sequence, now, NumberedDigest(next_challenge_++)));
  };
  // Evidence and time are ignored: whatever the caller hands in is proved. The identifiers run
  // proof-1, proof-2 and so on, so repeated calls never give the same one.
  verify = [this](const PeerTranscript& transcript, const PeerEvidence&, std::uint64_t) {
    return std::optional<VerifiedPeerProofs>(
        PeerProofsFor(transcript, "proof-" + std::to_string(next_proof_++)));
  };
  current = [](const PeerTranscript&, std::uint64_t) { return true; };
}

std::optional<PeerTranscript> ScriptedPeerVerifier::Begin(const PeerBinding& binding,
                                                          std::uint64_t sequence,
                                                          std::uint64_t now) {
  // Counted before the script runs, so a call that throws or answers empty is counted too.
  ++begin_calls;
  return begin(binding, sequence, now);
}

std::optional<VerifiedPeerProofs> ScriptedPeerVerifier::Verify(const PeerTranscript& transcript,
                                                               const PeerEvidence& evidence,
                                                               std::uint64_t now) {
  return verify(transcript, evidence, now);
}

bool ScriptedPeerVerifier::Current(const PeerTranscript& transcript, std::uint64_t now) {
  return current(transcript, now);
}

ScriptedUpdateVerifier::ScriptedUpdateVerifier() { Restore(); }

void ScriptedUpdateVerifier::Restore() {
  available = [] { return true; };
  ready = [](const UpdateTranscript&, const std::string&, std::uint64_t) { return true; };
  current = [](const UpdateTranscript&, const std::string&, std::uint64_t) { return true; };
  begin = [this](const UpdateBinding& binding, std::uint64_t sequence, std::uint64_t now) {
    return std::optional<UpdateTranscript>(
        UpdateTranscriptFor(binding, sequence, now, NumberedDigest(next_challenge_++)));
  };
  // Needs no counter and no capture, because update proofs carry no identifier of their own;
  // repeated calls with one transcript give equal results.
  verify = [](const UpdateTranscript& transcript, const EvidenceBundle&, std::uint64_t) {
    return std::optional<VerifiedUpdateProofs>(UpdateProofsFor(transcript));
  };
}

std::optional<UpdateTranscript> ScriptedUpdateVerifier::Begin(const UpdateBinding& binding,
                                                              std::uint64_t sequence,
                                                              std::uint64_t now) {
  return begin(binding, sequence, now);
}

std::optional<VerifiedUpdateProofs> ScriptedUpdateVerifier::Verify(
    const UpdateTranscript& transcript, const EvidenceBundle& evidence, std::uint64_t now) {
  return verify(transcript, evidence, now);
}

std::unique_ptr<PreparedInstall> ScriptedExecutor::PrepareInstall(const UpdateTranscript&,
                                                                  const std::string&) {
  ++prepares;
  // The script sees the concrete type here, before the caller gets it as a plain PreparedInstall.
  // This is the place to make apply, confirm or rollback fail; an exception from the script passes
  // to the caller, with the attempt already counted.
  auto install = std::make_unique<ScriptedInstall>();
  script_install(*install);
  return install;
}

PrivateScratch::PrivateScratch() {
  // The test command points TMPDIR at a private directory with safe ancestors; without it,
  // the program's own directory is used (a build tree below /tmp would then be refused).
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The fallback reads the program's path from /proc, so it does
  // not depend on the working directory.
  const std::filesystem::path parent =
      tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
  // The base directory is shared by all runs and is not removed, so mkdir normally finds it there
  // and its result is not checked. The chmod gives an existing directory mode 0700 as well.
  const std::string base = (parent / "kernel_broker_scratch").string();
  ::mkdir(base.c_str(), 0700);
  ::chmod(base.c_str(), 0700);
  std::string pattern = base + "/run-XXXXXX";
  // mkdtemp writes the chosen name over the six X's, which is why it gets the string's own
  // writable buffer. It also reports a base directory that could not be made.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

PrivateScratch::~PrivateScratch() {
  // With an error code, a failed removal does not throw out of the destructor, which would end the
  // test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string PrivateScratch::MakeDirectory(const std::string& name) const {
  const std::string directory = path_ + "/" + name;
  // Makes one level only and throws if the name is already taken, so a test cannot pick up an
  // earlier directory by accident.
  if (::mkdir(directory.c_str(), 0700) != 0) throw std::runtime_error("mkdir failed");
  return directory;
}

std::string ReadFileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode) {
  // Removing first gives a new file: an old one's mode cannot block the write, and a link is
  // replaced instead of followed. A missing file is no error.
  std::filesystem::remove(path);
  {
    // The inner block closes the stream, so the bytes are flushed before the function returns.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  ::chmod(path.c_str(), mode);
}

std::vector<int> JournalRecordKinds(const std::string& journal_path, const std::string& identity,
                                    bool* ok) {
  std::vector<int> kinds;
  const bool parsed = ostrel::core::journal_format::ReadImage(
      ReadFileBytes(journal_path), identity, [&kinds](std::string_view payload) {
        // The first payload byte is the record kind. The cast keeps bytes from 0x80 up from
        // turning negative, and ReadImage refuses empty payloads, so there is a byte to read.
        kinds.push_back(static_cast<unsigned char>(payload[0]));
        return true;
      });
  if (ok != nullptr) *ok = parsed;
  // Records ahead of the bad one may already have been collected; dropping them keeps a partial
  // list from looking like a whole journal. Without `ok`, a refused file and a journal without
  // records look alike.
  if (!parsed) kinds.clear();
  return kinds;
}

}  // namespace broker_test
