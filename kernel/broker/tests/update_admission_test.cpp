/*
 * Drives one UpdateAdmission through its session, Begin, Verify, ApproveInstall, optional
 * MayPrepare and Consume, and checks the state and reason text after each outcome. A scripted
 * verifier stands behind the object; tests swap its callbacks to refuse, throw, call back in or
 * alter the caller's data in the middle of a step. A refused step is expected to end the session
 * as kDenied, while the same object can still open a later one. What outlives a session is the
 * highest sequence, the latest time, the used requests and challenges and the count of sessions,
 * so follow-up sessions here use fresh request ids, rising sequences and times that do not go
 * back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "broker_test_support.h"
#include "ostrel/core/update_admission.h"

namespace {

using namespace broker_test;
using ostrel::core::UpdateAdmissionState;

// GoogleTest builds a new fixture for every test, so sequence, clock and session budget start
// afresh each time. The bool helpers chain steps with &&, which stops at the first refusal and
// leaves that step's reason in place for ExpectDenied.
class UpdateAdmissionTest : public testing::Test {
 protected:
  // Takes the binding by reference and hands it on without a copy.
  // ABindingChangedDuringAvailabilityIsRefused depends on this: its callback edits the caller's
  // object while Begin is running, and a copy made here would hide that edit.
  bool Open(const UpdateBinding& b, std::uint64_t sequence, std::uint64_t now) {
    return admission.Begin(b, sequence, DisclosureDecision::kApproved, now);
  }
  // Sequence 1 at time 10 is the base for the numbers in many tests: 9 is in the past, 309 is the
  // last live moment and 310 is expired.
  bool Open() { return Open(binding, 1, 10); }
  bool OpenAndVerify() { return Open() && admission.Verify(ValidEvidenceBundle(), 11); }
  // Leaves the clock at 12, after steps at 10, 11 and 12. A following call at 13 moves forward,
  // while one at 11 counts as going back.
  bool Grant() {
    return OpenAndVerify() &&
           admission.ApproveInstall(artifact, 1, InstallDecision::kApproved, 12);
  }
  // Checks the reason as well as the state, because kDenied is shared by every refusal and only
  // the text tells which check fired. Both are read from the fixture's own admission, so a second
  // object has to be checked by hand.
  void ExpectDenied(std::string_view reason) {
    EXPECT_EQ(admission.State(), UpdateAdmissionState::kDenied);
    EXPECT_EQ(admission.Reason(), reason);
  }

  // Must stay above admission, which is built with a pointer to it. Members are constructed in
  // declaration order and destroyed in reverse, so the verifier outlives its user.
  ScriptedUpdateVerifier verifier;
  UpdateAdmission admission{&verifier};
  // Must stay above binding, whose initializer reads it.
  std::string artifact = Digest('a');
  UpdateBinding binding = ValidUpdateBinding("update-request-1", artifact);
};

TEST_F(UpdateAdmissionTest, OneArtifactGoesFromDisclosureToASingleUse) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(admission.Reason(), "awaiting_evidence");
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 11));
  EXPECT_EQ(admission.Reason(), "awaiting_install_consent");
  ASSERT_TRUE(admission.ApproveInstall(artifact, 1, InstallDecision::kApproved, 12));
  EXPECT_EQ(admission.State(), UpdateAdmissionState::kGranted);
  EXPECT_EQ(admission.Reason(), "one_use_grant");
  // Preparation may be re-validated as often as needed before the grant is used.
  EXPECT_TRUE(admission.MayPrepare(artifact, 13));
  // A second check at a later time shows that preparing does not spend the grant; the state is
  // still kGranted afterwards.
  EXPECT_TRUE(admission.MayPrepare(artifact, 14));
  EXPECT_EQ(admission.State(), UpdateAdmissionState::kGranted);
  ASSERT_TRUE(admission.Consume(artifact, 15));
  EXPECT_EQ(admission.State(), UpdateAdmissionState::kConsumed);
  // The first Consume used up the grant, so a repeat is refused and moves the state on from
  // kConsumed to kDenied.
  EXPECT_FALSE(admission.Consume(artifact, 16));
  ExpectDenied("no_install_grant");
}

// The name becomes part of the generated test name, so it must be unique within the table and made
// of letters, digits and underscores.
struct BindingCase {
  const char* name;
  std::function<void(UpdateBinding&)> change;
  bool valid;
};

class UpdateBindingRules : public UpdateAdmissionTest,
                           public testing::WithParamInterface<BindingCase> {};

TEST_P(UpdateBindingRules, OnlyValidBindingsAreTakenIn) {
  // Edits the fixture's binding before Open() passes it on, so each case differs from a valid
  // binding only by its own change.
  GetParam().change(binding);
  EXPECT_EQ(Open(), GetParam().valid);
  if (!GetParam().valid) ExpectDenied("invalid_request");
}

// Lengths are tried on both sides of the limit: an identifier of 128 passes and 129 fails, and a
// 64-character digest fails at 63 and at 65. The upper-case rows put a letter that is a valid hex
// digit at the last index, 63, of one digest and at index 0 of another, so a check that looked at
// one end or accepted either case would be caught.
INSTANTIATE_TEST_SUITE_P(
    Rules, UpdateBindingRules,
    testing::Values(
        BindingCase{"as_given", [](UpdateBinding&) {}, true},
        BindingCase{"identifier_of_128", [](UpdateBinding& b) { b.identifier_5.assign(128, 'z'); }, true},
        BindingCase{"identifier_of_129", [](UpdateBinding& b) { b.identifier_5.assign(129, 'z'); }, false},
        BindingCase{"identifier_empty", [](UpdateBinding& b) { b.identifier_2.clear(); }, false},
        BindingCase{"request_id_of_0", [](UpdateBinding& b) { b.request_id.clear(); }, false},
        BindingCase{"artifact_of_63", [](UpdateBinding& b) { b.artifact_digest.pop_back(); }, false},
        BindingCase{"artifact_of_65", [](UpdateBinding& b) { b.artifact_digest += "a"; }, false},
        BindingCase{"artifact_upper_case", [](UpdateBinding& b) { b.artifact_digest[63] = 'F'; }, false},
        BindingCase{"digest_2_upper_case", [](UpdateBinding& b) { b.digest_2[0] = 'C'; }, false}),
    [](const testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

struct TranscriptCase {
  const char* name;
  std::function<void(UpdateTranscript&)> change;
  bool valid;
};

class UpdateTranscriptRules : public UpdateAdmissionTest,
                              public testing::WithParamInterface<TranscriptCase> {};

TEST_P(UpdateTranscriptRules, OnlyAValidTranscriptOpensTheSession) {
  // Builds a transcript that fits the very arguments Begin passed and then applies one change, so
  // a refusal can be traced to that change. GetParam() is static, which is why the lambda needs no
  // capture.
  verifier.begin = [](const UpdateBinding& b, std::uint64_t sequence, std::uint64_t now) {
    UpdateTranscript t = UpdateTranscriptFor(b, sequence, now, Digest('c'));
    GetParam().change(t);
    return std::optional<UpdateTranscript>(t);
  };
  EXPECT_EQ(Open(), GetParam().valid);  // opened at now = 10, sequence 1
  if (!GetParam().valid) ExpectDenied("invalid_bound_transcript");
}

// With now = 10 the longest accepted lifetime is 300, so expires_at 310 passes and 311 fails. An
// expiry equal to now is already too late, and an issue time of 11 lies in the future. The digit
// swap writes '1' over '0' and '0' over anything else, so the digest is sure to differ while
// keeping its length and lower-case hex form.
INSTANTIATE_TEST_SUITE_P(
    Rules, UpdateTranscriptRules,
    testing::Values(
        TranscriptCase{"as_bound", [](UpdateTranscript&) {}, true},
        TranscriptCase{"expires_300_after_now", [](UpdateTranscript& t) { t.expires_at = 310; }, true},
        TranscriptCase{"expires_301_after_now", [](UpdateTranscript& t) { t.expires_at = 311; }, false},
        TranscriptCase{"expires_at_now", [](UpdateTranscript& t) { t.expires_at = 10; }, false},
        TranscriptCase{"issued_one_after_now", [](UpdateTranscript& t) { t.issued_at = 11; }, false},
        TranscriptCase{"identity_digest_one_digit_off",
                       [](UpdateTranscript& t) { t.identity_digest[0] = t.identity_digest[0] == '0' ? '1' : '0'; }, false},
        TranscriptCase{"peer_identity", [](UpdateTranscript& t) { t.identity = "diro-peer"; }, false},
        TranscriptCase{"version_1", [](UpdateTranscript& t) { t.version = 1; }, false},
        TranscriptCase{"digest_7_of_65", [](UpdateTranscript& t) { t.digest_7 += "0"; }, false},
        TranscriptCase{"other_artifact", [](UpdateTranscript& t) { t.binding.artifact_digest = Digest('b'); }, false},
        TranscriptCase{"other_sequence", [](UpdateTranscript& t) { t.sequence = 0; }, false}),
    [](const testing::TestParamInfo<TranscriptCase>& info) { return info.param.name; });

// The order is significant: UpdateMisbehaviour compares these values with > to decide which calls
// should have succeeded. A new step has to be inserted where it happens in the session.
enum class Step { kBegin, kVerify, kPrepare, kConsume };

struct MisbehaviourCase {
  const char* name;
  Step step;
  // Receives the admission object too, so that a verifier callback can call back into it while one
  // of its steps is still running.
  std::function<void(ScriptedUpdateVerifier&, UpdateAdmission&)> script;
  const char* reason;
};

class UpdateMisbehaviour : public UpdateAdmissionTest,
                           public testing::WithParamInterface<MisbehaviourCase> {};

// Walks the whole session with ok carrying the result so far. For a kVerify case Open succeeds,
// the script goes in, Verify fails, and the && chains then skip the remaining calls, so the reason
// checked at the end is the one the failing step left. The second half opens a new session on the
// same object to show that the failure did not leave it stuck.
TEST_P(UpdateMisbehaviour, EndsTheSessionWithItsReasonAndLeavesTheObjectUsable) {
  const MisbehaviourCase& c = GetParam();
  // Each script is installed right before its own step, so the earlier steps run against the
  // unscripted verifier. Installing it sooner would make them fail first or use up the scripts'
  // call counters.
  if (c.step == Step::kBegin) c.script(verifier, admission);
  bool ok = Open();
  EXPECT_EQ(ok, c.step != Step::kBegin);
  if (c.step == Step::kVerify) c.script(verifier, admission);
  ok = ok && admission.Verify(ValidEvidenceBundle(), 11);
  // True for kPrepare and kConsume, false for kVerify, and also false for kBegin, where ok was
  // lost at Open().
  EXPECT_EQ(ok, c.step > Step::kVerify);
  ok = ok && admission.ApproveInstall(artifact, 1, InstallDecision::kApproved, 12);
  if (c.step == Step::kPrepare) c.script(verifier, admission);
  ok = ok && admission.MayPrepare(artifact, 13);
  EXPECT_EQ(ok, c.step > Step::kPrepare);
  if (c.step == Step::kConsume) c.script(verifier, admission);
  ok = ok && admission.Consume(artifact, 14);
  EXPECT_FALSE(ok);
  ExpectDenied(c.reason);

  // Without this the script would still be active and break the second session as well.
  verifier.Restore();
  const UpdateBinding next = ValidUpdateBinding("update-request-9", artifact);
  // Sequence 9 lies above the 1 of the first session and the 2 tried by the nested Begin, and time
  // 20 is past the last call at 14. All four steps then share time 20, which is accepted because
  // the clock may stand still but not go back.
  ASSERT_TRUE(Open(next, 9, 20));
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 20));
  ASSERT_TRUE(admission.ApproveInstall(artifact, 9, InstallDecision::kApproved, 20));
  EXPECT_TRUE(admission.Consume(artifact, 20));
}

void Throw() { throw std::runtime_error("verifier failed"); }

using UpdateCheck = std::function<bool(const UpdateTranscript&, const std::string&, std::uint64_t)>;

// One signature serves both the ready and the current callbacks. The answer is captured by value,
// so the returned function does not depend on this call's parameter.
UpdateCheck Answer(bool answer) {
  return [answer](const UpdateTranscript&, const std::string&, std::uint64_t) { return answer; };
}

UpdateCheck Throwing() {
  return [](const UpdateTranscript&, const std::string&, std::uint64_t) -> bool {
    // Throw() is not marked as non-returning, so the return below it, though never reached, gives
    // the compiler a value on the path it believes exists.
    Throw();
    return true;
  };
}

// Each row names the step at which the script goes in and the reason that must survive to the end.
// The same fault can end in different reasons: a throwing available gives provider_failure at
// Begin and Consume, but invalid_preparation_artifact at MayPrepare.
INSTANTIATE_TEST_SUITE_P(
    Steps, UpdateMisbehaviour,
    testing::Values(
        MisbehaviourCase{"available_throws", Step::kBegin,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.available = []() -> bool { Throw(); return true; }; },
                         "provider_failure"},
        MisbehaviourCase{"begin_answers_empty", Step::kBegin,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) {
                           v.begin = [](const UpdateBinding&, std::uint64_t, std::uint64_t) { return std::optional<UpdateTranscript>(); };
                         },
                         "invalid_bound_transcript"},
        MisbehaviourCase{"begin_reenters", Step::kBegin,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) {
                           // Copies the present callback before replacing it. Calling v.begin from
                           // inside the new lambda would call the lambda itself.
                           auto inner = v.begin;
                           v.begin = [inner, &a](const UpdateBinding& b, std::uint64_t s, std::uint64_t n) {
                             // The nested call has its own request id and sequence s + 1, here 2,
                             // and its result is ignored. The outer call still receives a proper
                             // transcript from inner, so its refusal has to come from the
                             // re-entry.
                             a.Begin(ValidUpdateBinding("nested"), s + 1, DisclosureDecision::kApproved, n);
                             return inner(b, s, n);
                           };
                         },
                         "reentrant_call"},
        MisbehaviourCase{"verify_throws", Step::kVerify,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) {
                           v.verify = [](const UpdateTranscript&, const EvidenceBundle&, std::uint64_t) -> std::optional<VerifiedUpdateProofs> { Throw(); return std::nullopt; };
                         },
                         "provider_failure"},
        MisbehaviourCase{"verify_binds_four_proofs", Step::kVerify,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) {
                           v.verify = [](const UpdateTranscript& t, const EvidenceBundle&, std::uint64_t) {
                             VerifiedUpdateProofs proofs = UpdateProofsFor(t);
                             // Starts from proofs that match the transcript and clears a single
                             // flag, so one unbound proof must be enough to refuse the set.
                             proofs.proof_5_bound = false;
                             return std::optional<VerifiedUpdateProofs>(proofs);
                           };
                         },
                         "proof_verification_failed"},
        MisbehaviourCase{"verify_cancels", Step::kVerify,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) {
                           v.verify = [&a](const UpdateTranscript& t, const EvidenceBundle&, std::uint64_t) {
                             // Ends the session from inside the callback and then hands back good
                             // proofs. Verify has to notice the change after the callback returns;
                             // otherwise it would carry a canceled session forward.
                             a.Cancel();
                             return std::optional<VerifiedUpdateProofs>(UpdateProofsFor(t));
                           };
                         },
                         "canceled"},
        MisbehaviourCase{"unavailable_after_verify", Step::kVerify,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) {
                           // The counter sits behind a shared_ptr because std::function may copy
                           // the lambda, and all copies must count together.
                           auto calls = std::make_shared<int>(0);
                           // The first question gives 1 < 2 and passes, the second gives 2 < 2 and
                           // refuses. The script goes in after Open(), so both belong to Verify:
                           // it must ask again once the proofs are back.
                           v.available = [calls] { return ++*calls < 2; };
                         },
                         "qualified_provider_unavailable"},
        // An unavailable answer is refused even when the same call also ended the session.
        MisbehaviourCase{"available_cancels_and_refuses_at_begin", Step::kBegin,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) { v.available = [&a] { a.Cancel(); return false; }; },
                         "qualified_provider_unavailable"},
        MisbehaviourCase{"available_cancels_and_refuses_in_live_check", Step::kVerify,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) { v.available = [&a] { a.Cancel(); return false; }; },
                         "qualified_provider_unavailable"},
        MisbehaviourCase{"available_cancels_and_refuses_after_verify", Step::kVerify,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) {
                           auto calls = std::make_shared<int>(0);
                           v.available = [calls, &a] {
                             if (++*calls < 2) return true;
                             // Cancel alone would leave the reason "canceled". The false answer
                             // that follows must replace it, unlike in verify_cancels, where the
                             // callback's answer was good and "canceled" stands.
                             a.Cancel();
                             return false;
                           };
                         },
                         "qualified_provider_unavailable"},
        // A throwing verifier fails the liveness check; preparation names its own check over it.
        MisbehaviourCase{"available_throws_before_preparation", Step::kPrepare,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.available = []() -> bool { Throw(); return true; }; },
                         "invalid_preparation_artifact"},
        MisbehaviourCase{"available_throws_before_consumption", Step::kConsume,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.available = []() -> bool { Throw(); return true; }; },
                         "provider_failure"},
        MisbehaviourCase{"ready_to_prepare_refuses", Step::kPrepare,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.ready = Answer(false); },
                         "preparation_revalidation_failed"},
        MisbehaviourCase{"ready_to_prepare_throws", Step::kPrepare,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.ready = Throwing(); },
                         "provider_failure"},
        MisbehaviourCase{"ready_to_prepare_reenters", Step::kPrepare,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) {
                           v.ready = [&a](const UpdateTranscript&, const std::string& artifact, std::uint64_t n) {
                             // The nested call must be turned away before it asks ready again, or
                             // this lambda would recurse without end. Answering true afterwards
                             // shows that a good answer does not rescue the outer call.
                             a.MayPrepare(artifact, n);
                             return true;
                           };
                         },
                         "reentrant_call"},
        MisbehaviourCase{"current_refuses", Step::kConsume,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.current = Answer(false); },
                         "current_admission_failed"},
        MisbehaviourCase{"current_throws", Step::kConsume,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission&) { v.current = Throwing(); },
                         "provider_failure"},
        MisbehaviourCase{"provider_lost_during_current", Step::kConsume,
                         [](ScriptedUpdateVerifier& v, UpdateAdmission& a) {
                           v.current = [&a](const UpdateTranscript&, const std::string&, std::uint64_t) {
                             // The session ends while Consume waits for its answer, and the answer
                             // is still true. Consume must look at the session again before
                             // spending the grant, and the reason set by ProviderLost must remain.
                             a.ProviderLost();
                             return true;
                           };
                         },
                         "provider_lost"}),
    [](const testing::TestParamInfo<MisbehaviourCase>& info) { return info.param.name; });

// The budget is 256 sessions for one object, and canceled ones count too. Sequence and time are
// recorded before the budget is checked, which the last two calls prove by getting invalid_request
// rather than the budget reason.
TEST_F(UpdateAdmissionTest, BudgetExhaustionStillSpendsTimeAndSequence) {
  for (std::uint64_t i = 1; i <= 256; ++i) {
    ASSERT_TRUE(Open(ValidUpdateBinding("u" + std::to_string(i)), i, 10)) << i;
    // Cancel closes the session so that the next Open is not refused as session_already_active.
    // The ids differ in each round, which keeps reused_request out of the way.
    admission.Cancel();
  }
  EXPECT_FALSE(Open(ValidUpdateBinding("u257"), 300, 50));
  ExpectDenied("session_budget_exhausted");
  // The refused call moved the sequence to 300 and the time to 50.
  EXPECT_FALSE(Open(ValidUpdateBinding("u258"), 299, 60));
  ExpectDenied("invalid_request");
  EXPECT_FALSE(Open(ValidUpdateBinding("u258"), 301, 49));
  ExpectDenied("invalid_request");
}

TEST_F(UpdateAdmissionTest, ABindingChangedDuringAvailabilityIsRefused) {
  UpdateBinding caller = binding;
  verifier.available = [&caller] {
    // Begin is still running when this writes to the object it was given. Begin therefore has to
    // compare the caller's binding with what it took in before asking the verifier.
    caller.identifier_4 = "changed";
    return true;
  };
  EXPECT_FALSE(Open(caller, 1, 10));
  ExpectDenied("request_changed_during_verification");
}

TEST_F(UpdateAdmissionTest, DisclosureMustBeApproved) {
  // Calls Begin directly because the Open helpers pass kApproved.
  EXPECT_FALSE(admission.Begin(binding, 1, DisclosureDecision::kRefused, 10));
  ExpectDenied("disclosure_not_approved");
}

TEST_F(UpdateAdmissionTest, BeginWhileASessionIsOpenEndsIt) {
  ASSERT_TRUE(OpenAndVerify());
  // The id and the sequence are both new, so the open session is the one thing in the way. The
  // attempt costs the caller that session as well: the verified state is lost, not kept.
  EXPECT_FALSE(Open(ValidUpdateBinding("u2"), 2, 11));
  ExpectDenied("session_already_active");
}

TEST_F(UpdateAdmissionTest, AReusedRequestOrChallengeIsRefused) {
  ASSERT_TRUE(Open());
  admission.Cancel();
  // The sequence rises to 2 and time 10 is allowed again, which leaves the request id as the
  // cause. Canceling a session does not free its id.
  EXPECT_FALSE(Open(binding, 2, 10));
  ExpectDenied("reused_request");
  // Hands out the same Digest('c') for every session. The first session to get it opens, and the
  // next is refused although its request id is new.
  verifier.begin = [](const UpdateBinding& b, std::uint64_t s, std::uint64_t n) {
    return std::optional<UpdateTranscript>(UpdateTranscriptFor(b, s, n, Digest('c')));
  };
  ASSERT_TRUE(Open(ValidUpdateBinding("u2"), 3, 10));
  admission.Cancel();
  EXPECT_FALSE(Open(ValidUpdateBinding("u3"), 4, 10));
  ExpectDenied("reused_challenge");
}

TEST_F(UpdateAdmissionTest, VerifyAfterExpiryFailsBeforeTheEvidenceIsLookedAt) {
  ASSERT_TRUE(Open());
  // An empty bundle would fail the bounds check as well, so getting the expiry reason shows that
  // time is checked first. A session opened at 10 is already expired at 310, not one later.
  EXPECT_FALSE(admission.Verify(EvidenceBundle{}, 310));
  ExpectDenied("expired_or_missing_session");
  ASSERT_TRUE(Open(ValidUpdateBinding("u2"), 2, 310));
  // One empty part is enough to refuse a bundle whose other four parts are filled.
  EXPECT_FALSE(admission.Verify(EvidenceBundle{"a", "b", "", "d", "e"}, 311));
  ExpectDenied("invalid_evidence_bounds");
  ASSERT_TRUE(Open(ValidUpdateBinding("u3"), 3, 312));
  // The limit is on the sum of the parts: 65533 + 4 = 65537 is refused, while 65532 + 4 = 65536 is
  // accepted at the end of this test.
  EXPECT_FALSE(admission.Verify(EvidenceBundle{std::string(65533, 'x'), "a", "b", "c", "d"}, 312));
  ExpectDenied("invalid_evidence_bounds");
  ASSERT_TRUE(Open(ValidUpdateBinding("u4"), 4, 312));
  EXPECT_TRUE(admission.Verify(EvidenceBundle{std::string(65532, 'x'), "a", "b", "c", "d"}, 312));
}

TEST_F(UpdateAdmissionTest, ApprovalIsForTheExactArtifactAndSequence) {
  ASSERT_TRUE(OpenAndVerify());
  // The session was opened with sequence 1, so consent naming 2 belongs to another session even
  // though the artifact is right.
  EXPECT_FALSE(admission.ApproveInstall(artifact, 2, InstallDecision::kApproved, 12));
  ExpectDenied("install_not_approved_for_exact_artifact");

  // Every refusal ended its session, so each block opens another with a new id and a higher
  // sequence. The artifact may stay the same, as only the request id has to be new.
  ASSERT_TRUE(Open(ValidUpdateBinding("u2", artifact), 2, 12));
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 12));
  // Dropping one character leaves 63, which is refused as malformed. A well-formed digest of a
  // different artifact, as in the next block, gets the mismatch reason instead.
  EXPECT_FALSE(admission.ApproveInstall(artifact.substr(1), 2, InstallDecision::kApproved, 12));
  ExpectDenied("invalid_artifact");

  ASSERT_TRUE(Open(ValidUpdateBinding("u3", artifact), 3, 12));
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 12));
  EXPECT_FALSE(admission.ApproveInstall(Digest('b'), 3, InstallDecision::kApproved, 12));
  ExpectDenied("install_not_approved_for_exact_artifact");

  ASSERT_TRUE(Open(ValidUpdateBinding("u4", artifact), 4, 12));
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 12));
  EXPECT_FALSE(admission.ApproveInstall(artifact, 4, InstallDecision::kRefused, 12));
  ExpectDenied("install_not_approved_for_exact_artifact");
}

TEST_F(UpdateAdmissionTest, PreparationAtAnEarlierTimeNamesThePreparationCheck) {
  ASSERT_TRUE(Grant());
  // Grant() left the clock at 12. Verify, ApproveInstall and CheckLive report such a step back as
  // clock_rollback, but MayPrepare puts its own reason over it.
  EXPECT_FALSE(admission.MayPrepare(artifact, 11));
  ExpectDenied("invalid_preparation_artifact");
}

TEST_F(UpdateAdmissionTest, PreparationAndConsumptionNeedTheGrantedArtifact) {
  ASSERT_TRUE(Grant());
  EXPECT_FALSE(admission.MayPrepare(Digest('b'), 13));
  ExpectDenied("invalid_preparation_artifact");
  // The wrong artifact already ended the session, so even the right one finds no grant now.
  EXPECT_FALSE(admission.MayPrepare(artifact, 13));
  ExpectDenied("no_exact_preparation_grant");

  ASSERT_TRUE(Open(ValidUpdateBinding("u2", artifact), 2, 13));
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 13));
  ASSERT_TRUE(admission.ApproveInstall(artifact, 2, InstallDecision::kApproved, 13));
  EXPECT_FALSE(admission.Consume(Digest('b'), 13));
  ExpectDenied("artifact_changed");
}

TEST_F(UpdateAdmissionTest, AnArtifactChangedWhileTheVerifierRanIsRefused) {
  ASSERT_TRUE(Grant());
  std::string caller = artifact;
  verifier.ready = [&caller](const UpdateTranscript&, const std::string&, std::uint64_t) {
    // MayPrepare was given a reference to this string, so the edit happens under it while it waits
    // for the answer. It has to compare the string again after the callback, despite the true
    // answer.
    caller[0] = 'b';
    return true;
  };
  EXPECT_FALSE(admission.MayPrepare(caller, 13));
  ExpectDenied("artifact_changed_during_preparation_check");

  ASSERT_TRUE(Open(ValidUpdateBinding("u2", artifact), 2, 13));
  ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 13));
  ASSERT_TRUE(admission.ApproveInstall(artifact, 2, InstallDecision::kApproved, 13));
  // The first half left a 'b' in the string. Without this reset Consume would fail on a mismatch
  // before the callback could change anything.
  caller = artifact;
  verifier.current = [&caller](const UpdateTranscript&, const std::string&, std::uint64_t) {
    caller[0] = 'b';
    return true;
  };
  EXPECT_FALSE(admission.Consume(caller, 13));
  ExpectDenied("artifact_changed_during_verification");
}

// A step called in a state that does not expect it, or at an earlier time, ends the session.
struct OutOfOrderCase {
  const char* name;
  int steps_done;  // 0 idle, 1 opened, 2 verified, 3 granted
  std::function<bool(UpdateAdmission&, const std::string& artifact)> call;
  const char* reason;
};

class UpdateOutOfOrder : public UpdateAdmissionTest,
                         public testing::WithParamInterface<OutOfOrderCase> {};

TEST_P(UpdateOutOfOrder, EndsTheSession) {
  const OutOfOrderCase& c = GetParam();
  // The checks use >= so the steps build up: a value of 3 runs all of them and leaves the clock at
  // 12, 2 leaves it at 11 and 1 at 10. The times in the table are chosen against these.
  if (c.steps_done >= 1) {
    ASSERT_TRUE(Open());
  }
  if (c.steps_done >= 2) {
    ASSERT_TRUE(admission.Verify(ValidEvidenceBundle(), 11));
  }
  if (c.steps_done >= 3) {
    ASSERT_TRUE(admission.ApproveInstall(artifact, 1, InstallDecision::kApproved, 12));
  }
  EXPECT_FALSE(c.call(admission, artifact));
  ExpectDenied(c.reason);
}

// Rows "from the past" use a time just below the last one: 9 after opening at 10, and 10 after
// evidence at 11. MayPrepare gives a 63-byte artifact the same reason as a missing grant, whereas
// Consume tells the two apart. Calls made while idle are expected to end in kDenied too.
INSTANTIATE_TEST_SUITE_P(
    Calls, UpdateOutOfOrder,
    testing::Values(
        OutOfOrderCase{"evidence_while_idle", 0,
                       [](UpdateAdmission& a, const std::string&) { return a.Verify(ValidEvidenceBundle(), 11); },
                       "unexpected_evidence"},
        OutOfOrderCase{"evidence_twice", 2,
                       [](UpdateAdmission& a, const std::string&) { return a.Verify(ValidEvidenceBundle(), 12); },
                       "unexpected_evidence"},
        OutOfOrderCase{"evidence_from_the_past", 1,
                       [](UpdateAdmission& a, const std::string&) { return a.Verify(ValidEvidenceBundle(), 9); },
                       "clock_rollback"},
        OutOfOrderCase{"install_consent_before_evidence", 1,
                       [](UpdateAdmission& a, const std::string& artifact) {
                         return a.ApproveInstall(artifact, 1, InstallDecision::kApproved, 12);
                       },
                       "unexpected_install_consent"},
        OutOfOrderCase{"install_consent_from_the_past", 2,
                       [](UpdateAdmission& a, const std::string& artifact) {
                         return a.ApproveInstall(artifact, 1, InstallDecision::kApproved, 10);
                       },
                       "clock_rollback"},
        OutOfOrderCase{"preparation_before_consent", 2,
                       [](UpdateAdmission& a, const std::string& artifact) { return a.MayPrepare(artifact, 12); },
                       "no_exact_preparation_grant"},
        OutOfOrderCase{"preparation_of_63_bytes", 3,
                       [](UpdateAdmission& a, const std::string& artifact) {
                         return a.MayPrepare(artifact.substr(1), 12);
                       },
                       "no_exact_preparation_grant"},
        OutOfOrderCase{"consumption_before_consent", 2,
                       [](UpdateAdmission& a, const std::string& artifact) { return a.Consume(artifact, 12); },
                       "no_install_grant"},
        OutOfOrderCase{"consumption_of_65_bytes", 3,
                       [](UpdateAdmission& a, const std::string& artifact) { return a.Consume(artifact + "a", 12); },
                       "invalid_artifact"},
        OutOfOrderCase{"consumption_after_expiry", 3,
                       [](UpdateAdmission& a, const std::string& artifact) { return a.Consume(artifact, 310); },
                       "expired_or_missing_session"},
        OutOfOrderCase{"live_check_from_the_past", 1,
                       [](UpdateAdmission& a, const std::string&) { return a.CheckLive(9); },
                       "clock_rollback"},
        OutOfOrderCase{"live_check_without_a_session", 0,
                       [](UpdateAdmission& a, const std::string&) { return a.CheckLive(10); },
                       "expired_or_missing_session"}),
    [](const testing::TestParamInfo<OutOfOrderCase>& info) { return info.param.name; });

TEST_F(UpdateAdmissionTest, WithoutAVerifierNothingOpens) {
  UpdateAdmission lonely(nullptr);
  EXPECT_FALSE(lonely.Begin(binding, 1, DisclosureDecision::kApproved, 10));
  // Read straight from this object, since ExpectDenied looks at the fixture's admission. A null
  // verifier gives the same reason as one that says it is unavailable.
  EXPECT_EQ(lonely.Reason(), "qualified_provider_unavailable");
}

TEST_F(UpdateAdmissionTest, ASessionEndedFromOutsideIsNoLongerLive) {
  // For two rows the label is also the expected reason. Deny takes its text from the caller, so
  // the "denied" row is checked against "user_declined" below.
  const std::vector<std::pair<const char*, std::function<void(UpdateAdmission&)>>> ends = {
      {"denied", [](UpdateAdmission& a) { a.Deny("user_declined"); }},
      {"canceled", [](UpdateAdmission& a) { a.Cancel(); }},
      {"provider_lost", [](UpdateAdmission& a) { a.ProviderLost(); }},
  };
  std::uint64_t sequence = 0;
  for (const auto& [reason, end] : ends) {
    SCOPED_TRACE(reason);
    ++sequence;
    // Sessions start at 100, 200 and 300, and each is checked one later, at 101, 201 and 301. The
    // clock thus keeps rising across rounds, and no session is near its expiry when CheckLive
    // refuses it.
    ASSERT_TRUE(Open(ValidUpdateBinding("ended-" + std::to_string(sequence)), sequence, 100 * sequence));
    end(admission);
    // Wrapping the label in a string_view compares the characters; two const char pointers would
    // be compared by address.
    ExpectDenied(std::string_view(reason) == "denied" ? "user_declined" : reason);
    EXPECT_FALSE(admission.CheckLive(100 * sequence + 1));
    ExpectDenied("expired_or_missing_session");
  }
}

TEST_F(UpdateAdmissionTest, CheckLiveLeavesALiveSessionAsItIs) {
  ASSERT_TRUE(Open());
  // 309 is the last moment before a session opened at 10 expires. A successful check must leave
  // state and reason untouched, so Verify could still follow.
  EXPECT_TRUE(admission.CheckLive(309));
  EXPECT_EQ(admission.State(), UpdateAdmissionState::kAwaitingEvidence);
  EXPECT_EQ(admission.Reason(), "awaiting_evidence");
}

TEST_F(UpdateAdmissionTest, ProviderAvailableSwallowsExceptions) {
  EXPECT_TRUE(admission.ProviderAvailable());
  // A throw has to come back as a plain false, as does the null verifier below, so callers can ask
  // without a try block.
  verifier.available = []() -> bool { throw std::runtime_error("gone"); };
  EXPECT_FALSE(admission.ProviderAvailable());
  EXPECT_FALSE(UpdateAdmission(nullptr).ProviderAvailable());
}

}  // namespace
