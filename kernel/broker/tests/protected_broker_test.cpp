/*
 * Runs ProtectedServiceBroker with scripted verifiers and a scripted executor on a real journal in
 * a scratch directory, then compares return values, executor runs and the kinds of record on disk.
 * A Begin writes a reservation (1) and the execution or install writes its consumption (2); an
 * install goes on with a start record (3) and ends in completion (4) or rollback (6). Recovery
 * settles an interrupted install with 5 or 6, and a revocation writes 7. The record order shows
 * what had been made durable when a step failed, and whether the broker stays blocked afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "broker_test_support.h"
#include "journal_format.h"
#include "ostrel/core/protected_broker.h"

namespace {

using namespace broker_test;

// The journal is provisioned, opened and read back with this one value, so the three uses have to
// stay the same.
const std::string kIdentity = Digest('5');
// The revocation tests depend on its place in the order: revoking 3 or 1 lies below the broker's
// own generation and leaves it working, while revoking 4 stops it.
constexpr std::uint64_t kGeneration = 4;

// The broker isn't built in SetUp but by the first Broker() call, so a test can alter the scripts
// or fork beforehand, and Restart can drop it and have the same journal opened again.
class BrokerTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with a journal
  // that was never provisioned.
  void SetUp() override {
    directory_ = scratch_.MakeDirectory("journal");
    ASSERT_TRUE(BrokerJournal::Provision(directory_, kIdentity));
  }

  // Returns a complete, working configuration on every call, so a test can break one part and know
  // that nothing else is missing. It holds plain pointers to fixture members and a lambda that
  // captures `this`; a broker built from it must not outlive the fixture.
  ProtectedBrokerConfig Config() {
    ProtectedBrokerConfig config;
    config.broker_id = "broker.main";
    config.generation = kGeneration;
    config.peer_verifier = &peer_verifier;
    config.update_verifier = &update_verifier;
    config.executor = &executor;
    config.journal_factory = [this] {
      // Counted so that tests can show when the journal is opened, or that it never is.
      ++factory_calls;
      return BrokerJournal::Open(directory_, kIdentity);
    };
    return config;
  }

  ProtectedServiceBroker& Broker() {
    if (!broker_) broker_ = std::make_unique<ProtectedServiceBroker>(Config());
    return *broker_;
  }

  // Ends the broker (closing its journal) so the next Broker() opens it afresh.
  void Restart() { broker_.reset(); }

  std::vector<int> Records() { return JournalRecordKinds(directory_ + "/journal", kIdentity); }

  // Runs all three steps at the same `now`, which is allowed because time only must not go back.
  // The && stops at the first refusal, so the journal and the executor show how far the request
  // came.
  bool RunPeer(const std::string& request_id, std::uint64_t sequence, std::uint64_t now) {
    const PeerBinding binding = ValidPeerBinding(request_id);
    return Broker().BeginPeer(binding, sequence, PeerConsent::kConsented, now) &&
           Broker().VerifyPeer(ValidPeerEvidence(), now) &&
           Broker().ExecutePeer(binding, sequence, request_, now);
  }

  // Stops after verification, leaving an update open that has not been installed. Tests use it to
  // see what another call does to such a session.
  bool OpenUpdate(const std::string& request_id, std::uint64_t sequence, std::uint64_t now) {
    return Broker().BeginUpdate(ValidUpdateBinding(request_id, artifact_), sequence,
                                DisclosureDecision::kApproved, now) &&
           Broker().VerifyUpdate(ValidEvidenceBundle(), now);
  }

  bool RunUpdate(const std::string& request_id, std::uint64_t sequence, std::uint64_t now) {
    return OpenUpdate(request_id, sequence, now) &&
           Broker().Install(artifact_, sequence, InstallDecision::kApproved, now);
  }

  // The record the broker journals for ValidUpdateBinding(request_id): texts 3 and 4 both
  // carry identifier_3.
  JournalBinding UpdateRecordOf(const UpdateTranscript& t) {
    // Rebuilds the binding independently of the broker, since Recover accepts only the record that
    // was journalled. The challenge and digest_7 come from the transcript, so the caller must keep
    // the transcript BeginUpdate returned or be able to reproduce it.
    JournalBinding record;
    record.kind = 3;
    record.texts = {"broker.main",         t.binding.identifier_1, t.binding.identifier_2,
                    t.binding.identifier_3, t.binding.identifier_3, t.binding.identifier_4,
                    t.binding.request_id,  t.challenge,            t.binding.artifact_digest,
                    t.binding.digest_1,    t.binding.digest_2,     t.digest_7};
    record.sequence = t.sequence;
    record.generation = kGeneration;
    return record;
  }

  PrivateScratch scratch_;
  std::string directory_;
  ScriptedPeerVerifier peer_verifier;
  ScriptedUpdateVerifier update_verifier;
  ScriptedExecutor executor;
  int factory_calls = 0;
  std::string artifact_ = Digest('a');
  std::vector<std::uint8_t> request_{1, 2, 3};
  // Declared last so that it is destroyed first, while the verifiers, the executor and the scratch
  // directory it works with still exist.
  std::unique_ptr<ProtectedServiceBroker> broker_;
};

TEST_F(BrokerTest, APeerRequestIsJournalledAndRunOnce) {
  const PeerBinding binding = ValidPeerBinding("peer-1");
  const auto transcript = Broker().BeginPeer(binding, 1, PeerConsent::kConsented, 10);
  ASSERT_TRUE(transcript);
  EXPECT_EQ(transcript->binding, binding);
  // The reservation is on disk as soon as BeginPeer returns, before any evidence has been seen.
  EXPECT_EQ(Records(), (std::vector<int>{1}));
  ASSERT_TRUE(Broker().VerifyPeer(ValidPeerEvidence(), 11));
  ASSERT_TRUE(Broker().ExecutePeer(binding, 1, request_, 12));
  EXPECT_EQ(executor.runs, 1);
  EXPECT_EQ(Records(), (std::vector<int>{1, 2}));
  // The repeat is refused without a second run. Together with the single factory call checked
  // below, the test also shows that one opened journal serves all the steps.
  EXPECT_FALSE(Broker().ExecutePeer(binding, 1, request_, 13));
  EXPECT_EQ(executor.runs, 1);
  EXPECT_EQ(factory_calls, 1);
}

TEST_F(BrokerTest, AnUpdateIsJournalledThroughCompletion) {
  ASSERT_TRUE(RunUpdate("update-1", 1, 10));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3, 4}));
  // The peer request uses sequence 1 although the update has just used 1, so the two kinds don't
  // share a sequence. It also shows that a completed install leaves nothing blocking.
  EXPECT_TRUE(RunPeer("peer-1", 1, 11));
}

// The bindings of the journal's reservations, in order.
std::vector<JournalBinding> Reservations(const std::string& journal_path) {
  namespace fmt = ostrel::core::journal_format;
  std::vector<JournalBinding> bindings;
  // Returning true tells the reader to go on, so records of other kinds are skipped. The first
  // payload byte is the kind; it is cast to an unsigned byte before the comparison because plain
  // char may be signed.
  fmt::ReadImage(ReadFileBytes(journal_path), kIdentity, [&bindings](std::string_view payload) {
    if (static_cast<std::uint8_t>(payload[0]) != fmt::kReserve) return true;
    // The binding begins after the fixed header, and Decode reads from this position. A
    // reservation that can't be decoded is left out, which makes the list differ from the expected
    // one and fails the test.
    std::size_t pos = fmt::kPayloadHeaderSize;
    const auto binding = fmt::Decode(payload, pos);
    if (binding) bindings.push_back(*binding);
    return true;
  });
  return bindings;
}

TEST_F(BrokerTest, ReservationsCarryTheTranscriptInTheirFixedPlaces) {
  PeerBinding peer = ValidPeerBinding("peer-1");
  peer.operation = PeerOperation::kOperation1;
  const auto peer_transcript = Broker().BeginPeer(peer, 1, PeerConsent::kConsented, 10);
  ASSERT_TRUE(peer_transcript);
  // An open session of one kind makes a Begin of the other kind fail, so the peer session has to
  // end first. Its reservation stays in the journal, which is why two are expected.
  Broker().Cancel();
  const auto update_transcript = Broker().BeginUpdate(ValidUpdateBinding("update-1", artifact_),
                                                      2, DisclosureDecision::kApproved, 11);
  ASSERT_TRUE(update_transcript);

  JournalBinding peer_record;
  peer_record.kind = 2;  // operation 1
  const PeerTranscript& t = *peer_transcript;
  // The place in the list is the meaning, so the order matters as much as the content. Place 6
  // holds the request id and 7 the challenge for both kinds, while place 8 holds digest_1 for a
  // peer and the artifact digest for an update. The peer's identifier_6 has no place in the
  // record.
  peer_record.texts = {"broker.main",         t.binding.identifier_1, t.binding.identifier_2,
                       t.binding.identifier_3, t.binding.identifier_4, t.binding.identifier_5,
                       t.binding.request_id,  t.challenge,            t.binding.digest_1,
                       "",                    t.binding.digest_2,     t.digest_6};
  peer_record.sequence = 1;
  peer_record.generation = kGeneration;
  EXPECT_EQ(Reservations(directory_ + "/journal"),
            (std::vector<JournalBinding>{peer_record, UpdateRecordOf(*update_transcript)}));
}

TEST_F(BrokerTest, AnEmptyConfigurationRefusesEverythingAndNeverOpensAJournal) {
  // Nothing is set here, neither verifiers nor executor nor factory. Every entry point must answer
  // false without calling through one of them, and Cancel must simply return.
  ProtectedServiceBroker empty{ProtectedBrokerConfig{}};
  const PeerBinding binding = ValidPeerBinding();
  EXPECT_FALSE(empty.BeginPeer(binding, 1, PeerConsent::kConsented, 10));
  EXPECT_FALSE(empty.VerifyPeer(ValidPeerEvidence(), 10));
  EXPECT_FALSE(empty.ExecutePeer(binding, 1, request_, 10));
  EXPECT_FALSE(empty.BeginUpdate(ValidUpdateBinding(), 1, DisclosureDecision::kApproved, 10));
  EXPECT_FALSE(empty.VerifyUpdate(ValidEvidenceBundle(), 10));
  EXPECT_FALSE(empty.Install(artifact_, 1, InstallDecision::kApproved, 10));
  EXPECT_FALSE(empty.Recover(JournalBinding{}, 10));
  EXPECT_FALSE(empty.Revoke(1, 10));
  empty.Cancel();

  // Only the broker id is missing: still nothing runs and the factory is never called.
  ProtectedBrokerConfig config = Config();
  // Everything else is in working order, so the zero counts below prove that the broker id is
  // checked before the journal is opened and before the verifier's begin is called.
  config.broker_id.clear();
  ProtectedServiceBroker unnamed(config);
  EXPECT_FALSE(unnamed.BeginPeer(binding, 1, PeerConsent::kConsented, 10));
  EXPECT_FALSE(unnamed.Revoke(1, 10));
  EXPECT_EQ(factory_calls, 0);
  EXPECT_EQ(peer_verifier.begin_calls, 0);
}

struct BrokerIdCase {
  const char* name;
  std::string broker_id;
  bool works;
};

class BrokerIdRules : public BrokerTest, public testing::WithParamInterface<BrokerIdCase> {};

// Builds its own broker because the fixture's Broker() would use the unchanged id. The binding is
// valid in every row, so only the id decides.
TEST_P(BrokerIdRules, DecideWhetherTheBrokerWorks) {
  ProtectedBrokerConfig config = Config();
  config.broker_id = GetParam().broker_id;
  ProtectedServiceBroker broker(config);
  EXPECT_EQ(broker.BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 10).has_value(),
            GetParam().works);
}

// The limit is 64 characters, half of what a binding identifier may have. A colon is refused here,
// although the same character is accepted in a binding identifier.
INSTANTIATE_TEST_SUITE_P(Rules, BrokerIdRules,
                         testing::Values(BrokerIdCase{"of_64", std::string(64, 'b'), true},
                                         BrokerIdCase{"of_65", std::string(65, 'b'), false},
                                         BrokerIdCase{"with_colon", "broker:main", false},
                                         BrokerIdCase{"with_dot_dash_underscore", "b.r-o_k", true}),
                         [](const testing::TestParamInfo<BrokerIdCase>& info) { return info.param.name; });

TEST_F(BrokerTest, ZeroGenerationOrMissingPartsRefuse) {
  ProtectedBrokerConfig config = Config();
  config.generation = 0;
  EXPECT_FALSE(ProtectedServiceBroker(config).BeginPeer(ValidPeerBinding(), 1,
                                                        PeerConsent::kConsented, 10));
  // Starting from a fresh configuration undoes the previous change; otherwise generation 0 would
  // still be the reason for the refusal and the missing executor would go untested.
  config = Config();
  config.executor = nullptr;
  EXPECT_FALSE(ProtectedServiceBroker(config).BeginPeer(ValidPeerBinding(), 1,
                                                        PeerConsent::kConsented, 10));
  config = Config();
  config.update_verifier = nullptr;
  EXPECT_FALSE(ProtectedServiceBroker(config).BeginUpdate(ValidUpdateBinding(), 1,
                                                          DisclosureDecision::kApproved, 10));
  // The executor is needed only later, yet its being unavailable already refuses the Begin. The
  // broker holds a pointer to it, so a change of this flag takes effect without a new broker.
  executor.available = false;
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 10));
}

TEST_F(BrokerTest, BeginningOneKindWhileTheOtherIsOpenCancelsBoth) {
  ASSERT_TRUE(OpenUpdate("update-1", 1, 10));
  // The peer request is refused and the verified update is lost as well. The peer session was
  // never open, but it also reports canceled, because the broker ends both sessions together. The
  // Install below then finds nothing to act on.
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 11));
  EXPECT_EQ(Broker().Update().State(), UpdateAdmissionState::kDenied);
  EXPECT_EQ(Broker().Update().Reason(), "canceled");
  EXPECT_EQ(Broker().Peer().Reason(), "canceled");
  EXPECT_FALSE(Broker().Install(artifact_, 1, InstallDecision::kApproved, 12));
}

TEST_F(BrokerTest, BindingTextsAreBoundedBeforeAnythingIsCopied) {
  PeerBinding wide = ValidPeerBinding(std::string(128, 'r'));
  wide.identifier_1.assign(128, 'a');
  wide.identifier_2.assign(128, 'a');
  wide.identifier_3.assign(128, 'a');
  wide.identifier_4.assign(128, 'a');
  wide.identifier_5.assign(128, 'a');
  wide.identifier_6.assign(128, 'a');
  // Nine texts of 128 bytes (two of them digests of 64) pass the bounds and the rules.
  EXPECT_TRUE(Broker().BeginPeer(wide, 1, PeerConsent::kConsented, 10));
  Broker().Cancel();
  wide.identifier_6.assign(129, 'a');
  // The first Begin already reached the verifier, so the count is compared with its value at this
  // point and not with 0.
  const int calls = peer_verifier.begin_calls;
  EXPECT_FALSE(Broker().BeginPeer(wide, 2, PeerConsent::kConsented, 10));
  EXPECT_EQ(peer_verifier.begin_calls, calls);
  // The session itself would have said invalid_request. The reason canceled shows that the broker
  // turned the binding away before handing it to the session.
  EXPECT_EQ(Broker().Peer().Reason(), "canceled");
}

// The broker front bounds each proof and their total at 65,536 bytes but lets empty proofs
// through; the sessions refuse those. Whether the front let the evidence through shows in the
// verifier being asked whether it is available (the front's readiness check comes after it).
struct EvidenceCase {
  const char* name;
  bool update;
  std::vector<std::size_t> sizes;  // of proof_1, proof_2, ...; one more for an update
  // Separate from `verified` because the two checks differ: an empty proof passes the broker's
  // bounds and is refused only by the session, so it has true here and false below.
  bool front_accepts;
  bool verified;
};

class BrokerEvidenceBounds : public BrokerTest, public testing::WithParamInterface<EvidenceCase> {};

TEST_P(BrokerEvidenceBounds, AreTheFrontsBoundsAndThenTheSessions) {
  const EvidenceCase& c = GetParam();
  std::vector<std::string> proofs;
  for (const std::size_t size : c.sizes) proofs.emplace_back(size, 'p');
  // Installed after the Begin, so availability questions asked while beginning aren't counted. The
  // callback raises the count and then compares it with 0, so it answers true each time and never
  // causes a refusal itself.
  auto availability_asked = std::make_shared<int>(0);
  bool verified = false;
  if (c.update) {
    ASSERT_TRUE(Broker().BeginUpdate(ValidUpdateBinding("update-1", artifact_), 1,
                                     DisclosureDecision::kApproved, 10));
    update_verifier.available = [availability_asked] { return ++*availability_asked > 0; };
    verified = Broker().VerifyUpdate(
        EvidenceBundle{proofs[0], proofs[1], proofs[2], proofs[3], proofs[4]}, 11);
  } else {
    ASSERT_TRUE(Broker().BeginPeer(ValidPeerBinding("peer-1"), 1, PeerConsent::kConsented, 10));
    peer_verifier.available = [availability_asked] { return ++*availability_asked > 0; };
    verified = Broker().VerifyPeer(PeerEvidence{proofs[0], proofs[1], proofs[2], proofs[3]}, 11);
  }
  EXPECT_EQ(verified, c.verified);
  EXPECT_EQ(*availability_asked > 0, c.front_accepts);
  // Whichever layer refused, both sessions must end as canceled, so the session's own reason for
  // an empty proof isn't visible through the broker.
  if (!c.verified) {
    EXPECT_EQ(Broker().Peer().Reason(), "canceled");
    EXPECT_EQ(Broker().Update().Reason(), "canceled");
  }
}

// The sums lie on the limit: 65533 + 3 and 65532 + 4 make 65536 and pass, while 65534 + 3 and
// 65533 + 4 make 65537 and fail. The row with a single proof of 65537 bytes exceeds the limit by
// itself, and its empty neighbours aren't what the broker's front refuses.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BrokerEvidenceBounds,
    testing::Values(
        EvidenceCase{"peer_total_65536", false, {65533, 1, 1, 1}, true, true},
        EvidenceCase{"peer_empty_proof", false, {0, 1, 1, 1}, true, false},
        EvidenceCase{"peer_proof_of_65537", false, {65537, 0, 0, 0}, false, false},
        EvidenceCase{"peer_total_65537", false, {65534, 1, 1, 1}, false, false},
        EvidenceCase{"update_total_65536", true, {65532, 1, 1, 1, 1}, true, true},
        EvidenceCase{"update_empty_proof", true, {1, 1, 1, 1, 0}, true, false},
        EvidenceCase{"update_total_65537", true, {65533, 1, 1, 1, 1}, false, false}),
    [](const testing::TestParamInfo<EvidenceCase>& info) { return info.param.name; });

TEST_F(BrokerTest, ExecutePeerRefusesOversizedRequestsAndMissingReservations) {
  const PeerBinding binding = ValidPeerBinding("peer-1");
  // Nothing has been begun, so there is no reservation to consume. Request id and sequence remain
  // unused, as the Begin that follows takes both.
  EXPECT_FALSE(Broker().ExecutePeer(binding, 1, request_, 10));
  ASSERT_TRUE(Broker().BeginPeer(binding, 1, PeerConsent::kConsented, 10));
  ASSERT_TRUE(Broker().VerifyPeer(ValidPeerEvidence(), 11));
  const std::vector<std::uint8_t> huge(65537, 0);
  // One byte over the limit. The journal still holds only the reservation afterwards, so the size
  // is checked before the grant is consumed on disk and before the executor runs.
  EXPECT_FALSE(Broker().ExecutePeer(binding, 1, huge, 12));
  EXPECT_EQ(executor.runs, 0);
  EXPECT_EQ(Records(), (std::vector<int>{1}));
  // 65,536 bytes are fine for a fresh request.
  const std::vector<std::uint8_t> largest(65536, 0);
  const PeerBinding second = ValidPeerBinding("peer-2");
  ASSERT_TRUE(Broker().BeginPeer(second, 2, PeerConsent::kConsented, 13));
  ASSERT_TRUE(Broker().VerifyPeer(ValidPeerEvidence(), 13));
  EXPECT_TRUE(Broker().ExecutePeer(second, 2, largest, 13));
}

TEST_F(BrokerTest, AGrantWhoseRunFailsStaysSpent) {
  // The consumption is journalled before the executor is called, so record 2 is there although the
  // run failed. Writing it afterwards would let a crash during the run leave the request usable
  // again.
  executor.run = [](const PeerBinding&, std::span<const std::uint8_t>) { return false; };
  const PeerBinding binding = ValidPeerBinding("peer-1");
  ASSERT_TRUE(Broker().BeginPeer(binding, 1, PeerConsent::kConsented, 10));
  ASSERT_TRUE(Broker().VerifyPeer(ValidPeerEvidence(), 11));
  EXPECT_FALSE(Broker().ExecutePeer(binding, 1, request_, 12));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Broker().Peer().Reason(), "canceled");
  executor.run = [](const PeerBinding&, std::span<const std::uint8_t>) { return true; };
  // The executor would now succeed, so this refusal comes from the spent grant. The run count
  // stays at the one failed attempt.
  EXPECT_FALSE(Broker().ExecutePeer(binding, 1, request_, 13));
  EXPECT_EQ(executor.runs, 1);
}

TEST_F(BrokerTest, AnUnauthorisedRequestIsNeitherConsumedNorRun) {
  // Authorisation is asked before anything is spent: the journal keeps the reservation alone, with
  // no consumption record, and the executor never runs.
  executor.authorize = [](const PeerBinding&, std::span<const std::uint8_t>) { return false; };
  EXPECT_FALSE(RunPeer("peer-1", 1, 10));
  EXPECT_EQ(executor.runs, 0);
  EXPECT_EQ(Records(), (std::vector<int>{1}));
}

TEST_F(BrokerTest, AFailedApplyThatRollsBackIsJournalledAndLeavesTheBrokerFree) {
  // Only apply fails; rollback keeps its default behaviour and succeeds. That ends the install
  // with record 6, and a settled install doesn't block the peer request that follows.
  executor.script_install = [](ScriptedInstall& install) {
    install.apply = [] { return false; };
  };
  EXPECT_FALSE(RunUpdate("update-1", 1, 10));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3, 6}));
  EXPECT_TRUE(RunPeer("peer-1", 1, 11));
}

TEST_F(BrokerTest, AConfirmThatThrowsIsRolledBack) {
  // At this point the artifact has been applied. An exception has to count as a failed
  // confirmation and lead to the rollback, giving the same records as an apply that returns false.
  executor.script_install = [](ScriptedInstall& install) {
    install.confirm = []() -> bool { throw std::runtime_error("confirm failed"); };
  };
  EXPECT_FALSE(RunUpdate("update-1", 1, 10));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3, 6}));
}

TEST_F(BrokerTest, AFailedRollbackBlocksTheBrokerUntilRecovered) {
  std::optional<UpdateTranscript> transcript;
  // With apply and rollback both failing, the broker can't know what is installed. It writes
  // nothing after the start record (3), and that unsettled record is what blocks later requests.
  executor.script_install = [](ScriptedInstall& install) {
    install.apply = [] { return false; };
    install.rollback = [] { return false; };
  };
  transcript = Broker().BeginUpdate(ValidUpdateBinding("update-1", artifact_), 1,
                                    DisclosureDecision::kApproved, 10);
  ASSERT_TRUE(transcript);
  ASSERT_TRUE(Broker().VerifyUpdate(ValidEvidenceBundle(), 10));
  EXPECT_FALSE(Broker().Install(artifact_, 1, InstallDecision::kApproved, 10));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 11));
  EXPECT_FALSE(OpenUpdate("update-2", 2, 11));

  // A record that differs in text 4 (the binding's identifier_4 instead of identifier_3) is
  // not what was journalled.
  JournalBinding wrong = UpdateRecordOf(*transcript);
  wrong.texts[4] = transcript->binding.identifier_4;
  EXPECT_FALSE(Broker().Recover(wrong, 12));
  // The executor can't say how the install ended. Recover must then fail without settling
  // anything, so that the same record can be tried again as soon as there is an answer.
  executor.resolution = std::nullopt;
  EXPECT_FALSE(Broker().Recover(UpdateRecordOf(*transcript), 12));
  executor.resolution = JournalRecovery::kRolledBack;
  EXPECT_TRUE(Broker().Recover(UpdateRecordOf(*transcript), 12));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3, 6}));
  EXPECT_TRUE(RunPeer("peer-1", 3, 13));
}

TEST_F(BrokerTest, AnInstallInterruptedByTheProcessEndingIsRecoveredByTheNextBroker) {
  const UpdateBinding binding = ValidUpdateBinding("update-1", artifact_);
  // Broker() hasn't been called yet, so parent and child share no opened journal. The child opens
  // it for itself, and the parent does so only after waitpid has reported the child's end.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process ends while the artifact is being applied, without closing anything.
    executor.script_install = [](ScriptedInstall& install) {
      // _exit ends the process without running destructors, so the broker can't tidy up. Status 0
      // is reported from here alone, while the child's last line gives 1, so the parent can tell
      // that apply was really reached.
      install.apply = []() -> bool { ::_exit(0); };
    };
    // The parent never sees the child's transcript, so the challenge is fixed here. Building a
    // transcript below from the same binding, sequence, time and challenge reproduces the one that
    // was journalled.
    update_verifier.begin = [](const UpdateBinding& b, std::uint64_t s, std::uint64_t n) {
      return std::optional<UpdateTranscript>(UpdateTranscriptFor(b, s, n, Digest('e')));
    };
    // The results aren't checked in the child, as a failed expectation there wouldn't reach the
    // parent's test result. A step that fails shows up as exit status 1 instead.
    Broker().BeginUpdate(binding, 1, DisclosureDecision::kApproved, 10);
    Broker().VerifyUpdate(ValidEvidenceBundle(), 10);
    Broker().Install(artifact_, 1, InstallDecision::kApproved, 10);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Reservation, consumption and start all survived the abrupt end, so each had been written
  // before apply was called.
  ASSERT_EQ(Records(), (std::vector<int>{1, 2, 3}));

  const UpdateTranscript transcript = UpdateTranscriptFor(binding, 1, 10, Digest('e'));
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 20));
  // Refused because of the unsettled install, and it spends nothing: the same request id and
  // sequence 2 are accepted after the recovery.
  EXPECT_FALSE(Broker().BeginUpdate(ValidUpdateBinding("update-2", artifact_), 2,
                                    DisclosureDecision::kApproved, 20));
  executor.recovery_available = false;
  EXPECT_FALSE(Broker().Recover(UpdateRecordOf(transcript), 21));
  executor.recovery_available = true;
  // An install that recovery finds completed is settled with record 5, distinct from the 4 of a
  // normal completion.
  executor.resolution = JournalRecovery::kCompleted;
  EXPECT_TRUE(Broker().Recover(UpdateRecordOf(transcript), 21));
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_TRUE(RunUpdate("update-2", 2, 22));
}

TEST_F(BrokerTest, RevocationBelowTheGenerationKeepsTheBrokerWorking) {
  // Revoking generation 3 leaves a broker of generation 4 alone. The revocation is the first
  // record because no request had been made before it.
  EXPECT_TRUE(Broker().Revoke(kGeneration - 1, 10));
  EXPECT_TRUE(RunPeer("peer-1", 1, 11));
  EXPECT_EQ(Records(), (std::vector<int>{7, 1, 2}));
}

TEST_F(BrokerTest, RevocationOfItsOwnGenerationBlocksTheBrokerForGood) {
  // The call succeeds, since the revocation is recorded, and only then does it stop the broker
  // that made it.
  EXPECT_TRUE(Broker().Revoke(kGeneration, 10));
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 11));
  EXPECT_FALSE(OpenUpdate("update-1", 1, 11));
  // The floor is in the journal: a new broker with the same generation cannot reserve either.
  Restart();
  // The block can't come from memory here, as this broker is new, and the request has a new id and
  // a higher sequence. It is the revocation read from the journal that reaches generation 4.
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding("peer-2"), 2, PeerConsent::kConsented, 12));
}

TEST_F(BrokerTest, RepeatingARevocationFailsAndBlocksTheBroker) {
  EXPECT_TRUE(Broker().Revoke(1, 10));
  // Generation 1 is far below the broker's own 4, so the first call does no harm. The second can't
  // be recorded again, and a failed revocation blocks the broker whatever generation it named.
  EXPECT_FALSE(Broker().Revoke(1, 10));
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 11));
}

TEST_F(BrokerTest, RecoveryAndRevocationStillRunWhileTheBrokerIsBlocked) {
  executor.script_install = [](ScriptedInstall& install) {
    install.apply = [] { return false; };
    install.rollback = [] { return false; };
  };
  const auto transcript = Broker().BeginUpdate(ValidUpdateBinding("update-1", artifact_), 1,
                                               DisclosureDecision::kApproved, 10);
  ASSERT_TRUE(transcript);
  ASSERT_TRUE(Broker().VerifyUpdate(ValidEvidenceBundle(), 10));
  ASSERT_FALSE(Broker().Install(artifact_, 1, InstallDecision::kApproved, 10));

  // The unsettled install does not keep the revocation out...
  EXPECT_TRUE(Broker().Revoke(kGeneration, 11));
  // ...and recovery needs neither the verifiers nor an unrevoked broker.
  peer_verifier.available = [] { return false; };
  update_verifier.available = [] { return false; };
  EXPECT_TRUE(Broker().Recover(UpdateRecordOf(*transcript), 12));
  // The rollback record comes after the revocation, so an install can still be settled once the
  // broker's own generation has been revoked.
  EXPECT_EQ(Records(), (std::vector<int>{1, 2, 3, 7, 6}));
  // Makes sure that the peer verifier's availability isn't what refuses the last Begin; the
  // revocation must do so although the install is now settled.
  peer_verifier.Restore();
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 2, PeerConsent::kConsented, 13));
}

// Revoke asks the update verifier when one is configured, else the peer verifier, and the
// executor; a revocation that cannot be recorded blocks the broker.
struct RevokeCase {
  const char* name;
  std::function<void(ProtectedBrokerConfig&, ScriptedPeerVerifier&, ScriptedUpdateVerifier&,
                     ScriptedExecutor&)>
      change;
  bool recorded;
};

class BrokerRevokeReadiness : public BrokerTest, public testing::WithParamInterface<RevokeCase> {};

TEST_P(BrokerRevokeReadiness, DecidesWhetherTheRevocationIsRecorded) {
  ProtectedBrokerConfig config = Config();
  // Runs before the broker is built, so a row can remove a verifier from the configuration as well
  // as change how a scripted part behaves.
  GetParam().change(config, peer_verifier, update_verifier, executor);
  ProtectedServiceBroker broker(config);
  EXPECT_EQ(broker.Revoke(1, 10), GetParam().recorded);
  EXPECT_EQ(Records(), GetParam().recorded ? std::vector<int>{7} : std::vector<int>{});
  // A generation below the broker's own blocks it only when it could not be recorded.
  peer_verifier.Restore();
  update_verifier.Restore();
  executor.available = true;
  // Every scripted part is ready again, so a failure here is either the lasting block from an
  // unrecorded revocation or a configuration without a peer verifier. In the row
  // no_update_verifier the Begin succeeds, which shows that peer requests don't need the update
  // verifier to be configured.
  EXPECT_EQ(broker.BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 11).has_value(),
            GetParam().recorded && config.peer_verifier != nullptr);
}

// The rows with one verifier unavailable show which one is asked: an unavailable peer verifier
// does no harm while an update verifier is set, but stops the revocation once the update verifier
// is removed.
INSTANTIATE_TEST_SUITE_P(
    Readiness, BrokerRevokeReadiness,
    testing::Values(
        RevokeCase{"all_ready", [](auto&, auto&, auto&, auto&) {}, true},
        RevokeCase{"update_verifier_unavailable",
                   [](auto&, auto&, ScriptedUpdateVerifier& u, auto&) { u.available = [] { return false; }; },
                   false},
        RevokeCase{"peer_verifier_unavailable_but_update_verifier_set",
                   [](auto&, ScriptedPeerVerifier& p, auto&, auto&) { p.available = [] { return false; }; },
                   true},
        RevokeCase{"no_update_verifier_and_peer_verifier_unavailable",
                   [](ProtectedBrokerConfig& c, ScriptedPeerVerifier& p, auto&, auto&) {
                     c.update_verifier = nullptr;
                     p.available = [] { return false; };
                   },
                   false},
        RevokeCase{"no_update_verifier",
                   [](ProtectedBrokerConfig& c, auto&, auto&, auto&) { c.update_verifier = nullptr; }, true},
        RevokeCase{"no_verifier_at_all",
                   [](ProtectedBrokerConfig& c, auto&, auto&, auto&) {
                     c.update_verifier = nullptr;
                     c.peer_verifier = nullptr;
                   },
                   false},
        RevokeCase{"executor_unavailable",
                   [](auto&, auto&, auto&, ScriptedExecutor& e) { e.available = false; }, false}),
    [](const testing::TestParamInfo<RevokeCase>& info) { return info.param.name; });

TEST_F(BrokerTest, AVerifierThatCancelsDuringBeginLeavesNoReservation) {
  // The transcript returned is a good one, so the Cancel alone must make the Begin fail. The empty
  // journal shows that the reservation is written only after the verifier has returned and the
  // session has been found still open.
  peer_verifier.begin = [this](const PeerBinding& b, std::uint64_t s, std::uint64_t n) {
    Broker().Cancel();
    return std::optional<PeerTranscript>(PeerTranscriptFor(b, s, n, Digest('c')));
  };
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 10));
  EXPECT_EQ(Broker().Peer().Reason(), "canceled");
  EXPECT_EQ(Broker().Update().Reason(), "canceled");
  EXPECT_EQ(Records(), (std::vector<int>{}));
  EXPECT_FALSE(Broker().VerifyPeer(ValidPeerEvidence(), 11));
}

struct ReentryCase {
  const char* name;
  // Makes the nested call and drops its result; the test judges it by what happens to the outer
  // call.
  std::function<void(ProtectedServiceBroker&)> reenter;
};

class BrokerReentry : public BrokerTest, public testing::WithParamInterface<ReentryCase> {};

TEST_P(BrokerReentry, FailsTheInnerAndTheOuterCall) {
  // The nested call comes while VerifyPeer is waiting for its proofs, and good proofs follow. The
  // outer call must fail nevertheless, and the ExecutePeer after it must find no grant.
  peer_verifier.verify = [this](const PeerTranscript& t, const PeerEvidence&, std::uint64_t) {
    GetParam().reenter(Broker());
    return std::optional<VerifiedPeerProofs>(PeerProofsFor(t, "proof-1"));
  };
  const PeerBinding binding = ValidPeerBinding("peer-1");
  ASSERT_TRUE(Broker().BeginPeer(binding, 1, PeerConsent::kConsented, 10));
  EXPECT_FALSE(Broker().VerifyPeer(ValidPeerEvidence(), 11));
  EXPECT_FALSE(Broker().ExecutePeer(binding, 1, request_, 12));
  EXPECT_EQ(executor.runs, 0);
  // The broker is usable again afterwards.
  peer_verifier.Restore();
  // Sequence 2 is below the 5 that the nested begin_peer row passed. It would be refused if that
  // nested call had been taken in, so the test also shows that a refused re-entry spends no
  // sequence.
  EXPECT_TRUE(RunPeer("peer-2", 2, 13));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BrokerReentry,
    testing::Values(
        ReentryCase{"begin_peer", [](ProtectedServiceBroker& b) {
                      b.BeginPeer(ValidPeerBinding("nested"), 5, PeerConsent::kConsented, 11);
                    }},
        ReentryCase{"verify_peer", [](ProtectedServiceBroker& b) { b.VerifyPeer(ValidPeerEvidence(), 11); }},
        ReentryCase{"recover", [](ProtectedServiceBroker& b) { b.Recover(JournalBinding{}, 11); }},
        ReentryCase{"cancel", [](ProtectedServiceBroker& b) { b.Cancel(); }}),
    [](const testing::TestParamInfo<ReentryCase>& info) { return info.param.name; });

TEST_F(BrokerTest, ARevocationFromInsideACallBlocksTheBroker) {
  peer_verifier.verify = [this](const PeerTranscript& t, const PeerEvidence&, std::uint64_t) {
    // Unlike the nested calls above, which leave the broker usable, a revocation that can't be
    // carried out must not be forgotten. Generation 1 wouldn't affect this broker when revoked
    // normally, so the lasting block comes from the failed attempt.
    Broker().Revoke(1, 11);
    return std::optional<VerifiedPeerProofs>(PeerProofsFor(t, "proof-1"));
  };
  ASSERT_TRUE(Broker().BeginPeer(ValidPeerBinding("peer-1"), 1, PeerConsent::kConsented, 10));
  EXPECT_FALSE(Broker().VerifyPeer(ValidPeerEvidence(), 11));
  peer_verifier.Restore();
  EXPECT_FALSE(Broker().BeginPeer(ValidPeerBinding("peer-2"), 2, PeerConsent::kConsented, 12));
}

TEST_F(BrokerTest, ExceptionsFromTheHostNeverLeaveTheBroker) {
  // An exception from the executor has to become a plain false, with both sessions' usual ending,
  // canceled, and not reach the caller of ExecutePeer.
  executor.run = [](const PeerBinding&, std::span<const std::uint8_t>) -> bool {
    throw std::runtime_error("run failed");
  };
  EXPECT_FALSE(RunPeer("peer-1", 1, 10));
  EXPECT_EQ(Broker().Peer().Reason(), "canceled");

  ProtectedBrokerConfig config = Config();
  // A second broker with its own factory, so the journal already opened by the first plays no
  // part. Begin and Revoke both need the journal, and each must turn the exception into false.
  config.journal_factory = []() -> std::unique_ptr<BrokerJournal> {
    throw std::runtime_error("no journal");
  };
  ProtectedServiceBroker broker(config);
  EXPECT_FALSE(broker.BeginPeer(ValidPeerBinding("peer-2"), 2, PeerConsent::kConsented, 11));
  EXPECT_FALSE(broker.Revoke(1, 11));
}

TEST_F(BrokerTest, AJournalThatCannotBeOpenedRefusesTheBegin) {
  ProtectedBrokerConfig config = Config();
  // Signals failure by returning null and not by throwing. The Begin must check for it and end as
  // canceled, as there would be nowhere to write the reservation.
  config.journal_factory = [] { return std::unique_ptr<BrokerJournal>(); };
  ProtectedServiceBroker broker(config);
  EXPECT_FALSE(broker.BeginPeer(ValidPeerBinding(), 1, PeerConsent::kConsented, 10));
  EXPECT_EQ(broker.Peer().Reason(), "canceled");
}

}  // namespace
