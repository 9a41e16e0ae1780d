/*
 * Drives one PeerAccess session through Begin, Verify and Consume against a scripted verifier,
 * checking the returned flag together with the state and the reason string. The fixture's usual
 * path begins with sequence 1 at time 10, brings evidence at 11 and consumes at 12, and the tests
 * depart from it at a chosen step. Table-driven suites change one field of a binding, transcript
 * or evidence, or one verifier callback, and name the reason that must result. The remaining tests
 * run several requests on the same object, because sequences, times, request ids, challenges and
 * proof ids are remembered from one session to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "broker_test_support.h"
#include "ostrel/core/peer_access.h"

namespace {

using namespace broker_test;
using ostrel::core::PeerAccessState;

// GoogleTest builds a new fixture for each test and each parameter, so the histories of ids,
// challenges and proofs start empty. Within one test they accumulate, which is why a second
// request takes a new request id and a higher sequence.
class PeerAccessTest : public testing::Test {
 protected:
  bool Open(const PeerBinding& b, std::uint64_t sequence, std::uint64_t now) {
    return access.Begin(b, sequence, PeerConsent::kConsented, now);
  }
  // The fixed numbers matter elsewhere: a session opened here at 10 expires at 310, so tests that
  // count on expiry or on a clock going back derive their times from this 10.
  bool Open() { return Open(binding, 1, 10); }
  bool OpenAndVerify() { return Open() && access.Verify(ValidPeerEvidence(), 11); }
  // State and reason are checked together because a later refused call replaces the reason. It
  // must therefore run directly after the call under test, before anything else touches `access`.
  void ExpectDenied(std::string_view reason) {
    EXPECT_EQ(access.State(), PeerAccessState::kDenied);
    EXPECT_EQ(access.Reason(), reason);
  }

  ScriptedPeerVerifier verifier;
  // Keeps a pointer to `verifier`, which has to stay declared above it: members are built in order
  // and destroyed in reverse, so the pointer is valid for the whole life of the session.
  PeerAccess access{&verifier};
  PeerBinding binding = ValidPeerBinding();
};

TEST_F(PeerAccessTest, OneRequestGoesFromBeginToASingleUse) {
  EXPECT_EQ(access.Reason(), "idle");
  ASSERT_TRUE(Open());
  EXPECT_EQ(access.State(), PeerAccessState::kAwaitingEvidence);
  EXPECT_EQ(access.Reason(), "awaiting_evidence");
  ASSERT_TRUE(access.Verify(ValidPeerEvidence(), 11));
  EXPECT_EQ(access.State(), PeerAccessState::kVerified);
  EXPECT_EQ(access.Reason(), "one_exact_request_verified");
  ASSERT_TRUE(access.Consume(binding, 1, 12));
  EXPECT_EQ(access.State(), PeerAccessState::kConsumed);
  EXPECT_EQ(access.Reason(), "consumed");
  // The arguments are the same as in the successful call, so only the spent grant can refuse this
  // one. The refusal also moves the state from kConsumed to kDenied.
  EXPECT_FALSE(access.Consume(binding, 1, 12));
  ExpectDenied("no_peer_grant");
  // A new request may follow a finished one.
  EXPECT_TRUE(Open(ValidPeerBinding("peer-request-2"), 2, 13));
}

// One row of the table. `change` edits the fixture's valid binding in place, so a row differs from
// a good request in a single respect. `name` becomes part of the test name and must be unique,
// using letters, digits and underscores only.
struct BindingCase {
  const char* name;
  std::function<void(PeerBinding&)> change;
  bool valid;
};

class PeerBindingRules : public PeerAccessTest, public testing::WithParamInterface<BindingCase> {};

// A refused binding must leave `begin_calls` at 0, which shows that the rules are applied before
// the verifier's begin is asked for a transcript. A valid one only has to open the session.
TEST_P(PeerBindingRules, OnlyValidBindingsReachTheVerifier) {
  GetParam().change(binding);
  EXPECT_EQ(Open(), GetParam().valid);
  if (!GetParam().valid) {
    ExpectDenied("invalid_request");
    EXPECT_EQ(verifier.begin_calls, 0);
  }
}

// Limits are tested from both sides: an identifier of 128 characters passes and one of 129 fails,
// while a digest of 64 fails as soon as one character is removed (63) or added (65). Digests take
// lower-case hex only, so 'A' is refused as well as 'g'. Identifiers may hold a colon but no space
// and no bytes above 127. The cast to operation 2 produces a value the session has to refuse
// although the type admits it.
INSTANTIATE_TEST_SUITE_P(
    Rules, PeerBindingRules,
    testing::Values(
        BindingCase{"as_given", [](PeerBinding&) {}, true},
        BindingCase{"identifier_of_128", [](PeerBinding& b) { b.identifier_1.assign(128, 'a'); }, true},
        BindingCase{"identifier_of_129", [](PeerBinding& b) { b.identifier_1.assign(129, 'a'); }, false},
        BindingCase{"identifier_empty", [](PeerBinding& b) { b.identifier_6.clear(); }, false},
        BindingCase{"identifier_with_colon", [](PeerBinding& b) { b.identifier_3 = "a:b"; }, true},
        BindingCase{"identifier_with_space", [](PeerBinding& b) { b.identifier_3 = "a b"; }, false},
        BindingCase{"identifier_with_non_ascii", [](PeerBinding& b) { b.identifier_3 = "caf\xc3\xa9"; }, false},
        BindingCase{"request_id_of_129", [](PeerBinding& b) { b.request_id.assign(129, 'r'); }, false},
        BindingCase{"digest_of_63", [](PeerBinding& b) { b.digest_1.pop_back(); }, false},
        BindingCase{"digest_of_65", [](PeerBinding& b) { b.digest_2.push_back('0'); }, false},
        BindingCase{"digest_with_upper_case", [](PeerBinding& b) { b.digest_1[7] = 'A'; }, false},
        BindingCase{"digest_with_g", [](PeerBinding& b) { b.digest_1[7] = 'g'; }, false},
        BindingCase{"operation_1", [](PeerBinding& b) { b.operation = PeerOperation::kOperation1; }, true},
        BindingCase{"operation_2", [](PeerBinding& b) { b.operation = static_cast<PeerOperation>(2); }, false}),
    [](const testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

// `change` is applied to a transcript that already matches the request, so a false `valid` can be
// put down to that one edit.
struct TranscriptCase {
  const char* name;
  std::function<void(PeerTranscript&)> change;
  bool valid;
};

class PeerTranscriptRules : public PeerAccessTest,
                            public testing::WithParamInterface<TranscriptCase> {};

// The scripted begin first builds the transcript from the very arguments the session passed, then
// spoils it. An edit that did nothing would thus show up as an unexpected success.
TEST_P(PeerTranscriptRules, OnlyAValidTranscriptOpensTheSession) {
  verifier.begin = [](const PeerBinding& b, std::uint64_t sequence, std::uint64_t now) {
    PeerTranscript t = PeerTranscriptFor(b, sequence, now, Digest('c'));
    // GetParam() is a static member of WithParamInterface, so the lambda can call it without
    // capturing `this`.
    GetParam().change(t);
    return std::optional<PeerTranscript>(t);
  };
  EXPECT_EQ(Open(), GetParam().valid);  // opened at now = 10, sequence 1
  if (!GetParam().valid) ExpectDenied("invalid_bound_transcript");
}

// With now = 10 the expiry must be later than now and at most 300 ahead: 11 and 310 pass, 10 and
// 311 fail. The issue time must equal now, so 9 and 11 both fail. Versions 1 and 3 fail on either
// side of the accepted one. The one-digit case turns '0' into '1' and anything else into '0', so
// the digest changes whatever its last digit was. Binding, operation and sequence are compared
// with the request, not merely checked for form.
INSTANTIATE_TEST_SUITE_P(
    Rules, PeerTranscriptRules,
    testing::Values(
        TranscriptCase{"as_bound", [](PeerTranscript&) {}, true},
        TranscriptCase{"expires_300_after_now", [](PeerTranscript& t) { t.expires_at = 310; }, true},
        TranscriptCase{"expires_1_after_now", [](PeerTranscript& t) { t.expires_at = 11; }, true},
        TranscriptCase{"expires_301_after_now", [](PeerTranscript& t) { t.expires_at = 311; }, false},
        TranscriptCase{"expires_at_now", [](PeerTranscript& t) { t.expires_at = 10; }, false},
        TranscriptCase{"issued_one_before_now", [](PeerTranscript& t) { t.issued_at = 9; }, false},
        TranscriptCase{"issued_one_after_now", [](PeerTranscript& t) { t.issued_at = 11; }, false},
        TranscriptCase{"identity_digest_one_digit_off",
                       [](PeerTranscript& t) { t.identity_digest[63] = t.identity_digest[63] == '0' ? '1' : '0'; }, false},
        TranscriptCase{"other_identity", [](PeerTranscript& t) { t.identity = "update-publisher"; }, false},
        TranscriptCase{"version_1", [](PeerTranscript& t) { t.version = 1; }, false},
        TranscriptCase{"version_3", [](PeerTranscript& t) { t.version = 3; }, false},
        TranscriptCase{"challenge_upper_case", [](PeerTranscript& t) { t.challenge[0] = 'C'; }, false},
        TranscriptCase{"digest_6_of_63", [](PeerTranscript& t) { t.digest_6.pop_back(); }, false},
        TranscriptCase{"identifier_4_of_129", [](PeerTranscript& t) { t.identifier_4.assign(129, 'x'); }, false},
        TranscriptCase{"other_request", [](PeerTranscript& t) { t.binding.request_id += "x"; }, false},
        TranscriptCase{"other_operation",
                       [](PeerTranscript& t) { t.binding.operation = PeerOperation::kOperation1; }, false},
        TranscriptCase{"other_sequence", [](PeerTranscript& t) { t.sequence = 2; }, false}),
    [](const testing::TestParamInfo<TranscriptCase>& info) { return info.param.name; });

// A verifier that misbehaves at one step: it throws, answers empty, calls back into the session
// or ends it from inside the call.
enum class Step { kBegin, kVerify, kConsume };

// The script gets the session as well as the verifier because several callbacks call back into it
// while it is waiting for their answer. `step` names the call that must fail, and `reason` is what
// the session must report after that call.
struct MisbehaviourCase {
  const char* name;
  Step step;
  std::function<void(ScriptedPeerVerifier&, PeerAccess&)> script;
  const char* reason;
};

class PeerMisbehaviour : public PeerAccessTest,
                         public testing::WithParamInterface<MisbehaviourCase> {};

// Each script is installed just before the step it targets, so the earlier steps run with the
// default behaviour. For kVerify, Open succeeds first, then the script goes in, and Verify is the
// call that fails.
TEST_P(PeerMisbehaviour, EndsTheSessionWithItsReasonAndLeavesTheObjectUsable) {
  const MisbehaviourCase& c = GetParam();
  if (c.step == Step::kBegin) c.script(verifier, access);
  const bool opened = Open();
  if (c.step == Step::kVerify) c.script(verifier, access);
  // The && here and in the next step keep later calls from being made after a failure. A Consume
  // after a failed Verify would be refused too and would replace the reason that is checked below.
  const bool verified = opened && access.Verify(ValidPeerEvidence(), 11);
  if (c.step == Step::kConsume) c.script(verifier, access);
  const bool consumed = verified && access.Consume(binding, 1, 12);
  // The step that fails determines the flags: kBegin gives false and false, kVerify true and
  // false, kConsume true and true, with nothing consumed in any of them.
  EXPECT_EQ(opened, c.step != Step::kBegin);
  EXPECT_EQ(verified, c.step == Step::kConsume);
  EXPECT_FALSE(consumed);
  ExpectDenied(c.reason);

  // `busy` was released on the way out: a fresh, well-behaved request goes through.
  verifier.Restore();
  // The misbehaving request may have used up its id and sequence 1, and the re-entering begin
  // passes sequence 2, so this one takes a new id, sequence 9 and time 20. Verify and Consume
  // reuse time 20, since a clock that stands still is accepted.
  const PeerBinding next = ValidPeerBinding("peer-request-9");
  ASSERT_TRUE(Open(next, 9, 20));
  ASSERT_TRUE(access.Verify(ValidPeerEvidence(), 20));
  EXPECT_TRUE(access.Consume(next, 9, 20));
}

// Shared by the callbacks that fail by exception. It isn't marked as never returning, so the
// lambdas with a declared result still end in a return statement that is never reached.
void Throw() { throw std::runtime_error("verifier failed"); }

// The expected reasons separate failures that look alike from outside. An exception gives
// provider_failure at any step, whereas an empty answer is reported like a bad one:
// invalid_bound_transcript from begin, four_bound_proofs_required from verify. Re-entry and
// cancellation are recorded even though the callback then returns a good answer, so the session
// has to look at its own condition again once the verifier returns.
INSTANTIATE_TEST_SUITE_P(
    Steps, PeerMisbehaviour,
    testing::Values(
        MisbehaviourCase{"available_throws", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess&) { v.available = []() -> bool { Throw(); return true; }; },
                         "provider_failure"},
        MisbehaviourCase{"unavailable", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess&) { v.available = [] { return false; }; },
                         "qualified_provider_unavailable"},
        MisbehaviourCase{"begin_throws", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.begin = [](const PeerBinding&, std::uint64_t, std::uint64_t) -> std::optional<PeerTranscript> { Throw(); return std::nullopt; };
                         },
                         "provider_failure"},
        MisbehaviourCase{"begin_answers_empty", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.begin = [](const PeerBinding&, std::uint64_t, std::uint64_t) { return std::optional<PeerTranscript>(); };
                         },
                         "invalid_bound_transcript"},
        MisbehaviourCase{"begin_reenters", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) {
                           // The default callback is copied before it is replaced. Calling
                           // `v.begin` from inside the new lambda instead would call the lambda
                           // itself without end.
                           auto inner = v.begin;
                           v.begin = [inner, &a](const PeerBinding& b, std::uint64_t s, std::uint64_t n) {
                             // The nested result is ignored and a correct transcript is still
                             // returned for the outer request. The outer Begin must fail all the
                             // same, which shows that the attempted re-entry ends the session and
                             // isn't just refused.
                             a.Begin(ValidPeerBinding("nested"), s + 1, PeerConsent::kConsented, n);
                             return inner(b, s, n);
                           };
                         },
                         "reentrant_call"},
        MisbehaviourCase{"available_cancels", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) { v.available = [&a] { a.Cancel(); return true; }; },
                         "canceled"},
        // An unavailable answer is refused even when the same call also ended the session.
        MisbehaviourCase{"available_cancels_and_refuses_at_begin", Step::kBegin,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) { v.available = [&a] { a.Cancel(); return false; }; },
                         "qualified_provider_unavailable"},
        MisbehaviourCase{"available_cancels_and_refuses_at_verify", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) { v.available = [&a] { a.Cancel(); return false; }; },
                         "qualified_provider_unavailable"},
        MisbehaviourCase{"available_cancels_and_refuses_at_consume", Step::kConsume,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) { v.available = [&a] { a.Cancel(); return false; }; },
                         "qualified_provider_unavailable"},
        MisbehaviourCase{"verify_throws", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.verify = [](const PeerTranscript&, const PeerEvidence&, std::uint64_t) -> std::optional<VerifiedPeerProofs> { Throw(); return std::nullopt; };
                         },
                         "provider_failure"},
        MisbehaviourCase{"verify_answers_empty", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.verify = [](const PeerTranscript&, const PeerEvidence&, std::uint64_t) { return std::optional<VerifiedPeerProofs>(); };
                         },
                         "four_bound_proofs_required"},
        MisbehaviourCase{"verify_binds_three_proofs", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.verify = [](const PeerTranscript& t, const PeerEvidence&, std::uint64_t) {
                             VerifiedPeerProofs proofs = PeerProofsFor(t, "proof-x");
                             // The other three flags and the transcript remain right, so one
                             // missing proof is enough to refuse the whole answer.
                             proofs.proof_3_bound = false;
                             return std::optional<VerifiedPeerProofs>(proofs);
                           };
                         },
                         "four_bound_proofs_required"},
        MisbehaviourCase{"verify_names_another_transcript", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.verify = [](const PeerTranscript& t, const PeerEvidence&, std::uint64_t) {
                             VerifiedPeerProofs proofs = PeerProofsFor(t, "proof-x");
                             // Moves the expiry from 310 to 309. That is still a plausible time,
                             // so the refusal shows that the returned transcript is compared with
                             // the one the session holds.
                             proofs.transcript.expires_at -= 1;
                             return std::optional<VerifiedPeerProofs>(proofs);
                           };
                         },
                         "four_bound_proofs_required"},
        MisbehaviourCase{"verify_gives_invalid_proof_id", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.verify = [](const PeerTranscript& t, const PeerEvidence&, std::uint64_t) {
                             return std::optional<VerifiedPeerProofs>(PeerProofsFor(t, ""));
                           };
                         },
                         "four_bound_proofs_required"},
        MisbehaviourCase{"verify_reenters", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) {
                           auto inner = v.verify;
                           v.verify = [inner, &a](const PeerTranscript& t, const PeerEvidence& e, std::uint64_t n) {
                             // Passes on the same evidence and time the outer call received,
                             // leaving the nesting itself as the only ground for refusal.
                             a.Verify(e, n);
                             return inner(t, e, n);
                           };
                         },
                         "reentrant_call"},
        MisbehaviourCase{"verify_cancels", Step::kVerify,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) {
                           auto inner = v.verify;
                           v.verify = [inner, &a](const PeerTranscript& t, const PeerEvidence& e, std::uint64_t n) {
                             // The proofs that follow are good, but they arrive for a session that
                             // has already ended. Accepting them would bring a cancelled request
                             // back to kVerified.
                             a.Cancel();
                             return inner(t, e, n);
                           };
                         },
                         "canceled"},
        MisbehaviourCase{"current_throws", Step::kConsume,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.current = [](const PeerTranscript&, std::uint64_t) -> bool { Throw(); return true; };
                         },
                         "provider_failure"},
        MisbehaviourCase{"current_refuses", Step::kConsume,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           v.current = [](const PeerTranscript&, std::uint64_t) { return false; };
                         },
                         "current_authorization_failed"},
        MisbehaviourCase{"current_reenters", Step::kConsume,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) {
                           v.current = [&a](const PeerTranscript& t, std::uint64_t n) {
                             // Repeats the exact binding and sequence of the request being
                             // consumed, so it can't be refused as a changed request, only as a
                             // nested call.
                             a.Consume(t.binding, t.sequence, n);
                             return true;
                           };
                         },
                         "reentrant_call"},
        MisbehaviourCase{"provider_lost_during_current", Step::kConsume,
                         [](ScriptedPeerVerifier& v, PeerAccess& a) {
                           v.current = [&a](const PeerTranscript&, std::uint64_t) {
                             // Returning true afterwards must not outweigh the loss: the outer
                             // Consume fails and keeps provider_lost as its reason.
                             a.ProviderLost();
                             return true;
                           };
                         },
                         "provider_lost"},
        MisbehaviourCase{"unavailable_after_current", Step::kConsume,
                         [](ScriptedPeerVerifier& v, PeerAccess&) {
                           // The counter starts when the script is installed, just before Consume.
                           // The first question gets true (1 < 2) and the second false (2 < 2), so
                           // the test passes only if Consume asks about availability more than
                           // once. A shared_ptr holds the count because std::function may copy the
                           // lambda, and the copies must count together.
                           auto calls = std::make_shared<int>(0);
                           v.available = [calls] { return ++*calls < 2; };
                         },
                         "qualified_provider_unavailable"}),
    [](const testing::TestParamInfo<MisbehaviourCase>& info) { return info.param.name; });

TEST_F(PeerAccessTest, RefusedRequestChecksSpendNeitherSequenceNorTime) {
  ASSERT_TRUE(Open(binding, 5, 10));
  access.Cancel();
  // Sequences must rise strictly: 5 was used by the first request, so a new id at the same time is
  // still refused. This refusal doesn't spend peer-request-2 either, as that id opens a session
  // further down.
  EXPECT_FALSE(Open(ValidPeerBinding("peer-request-2"), 5, 10));
  ExpectDenied("invalid_request");
  // Sequence 7 and time 20 would be fine on their own; the request id was used by the first
  // request. Had this call been remembered, the next one with sequence 6 at time 15 would go
  // backwards in both.
  EXPECT_FALSE(Open(binding, 7, 20));
  ExpectDenied("reused_request");
  // Neither the sequence 7 nor the time 20 of the refused call was taken in.
  EXPECT_TRUE(Open(ValidPeerBinding("peer-request-2"), 6, 15));
  access.Cancel();
  // Sequence 8 is above the last accepted 6, so only the time, 14 after 15, can be the cause. The
  // next call puts the time right and uses sequence 0 instead.
  EXPECT_FALSE(Open(ValidPeerBinding("peer-request-3"), 8, 14));  // time going back
  ExpectDenied("invalid_request");
  EXPECT_FALSE(Open(ValidPeerBinding("peer-request-3"), 0, 15));
  ExpectDenied("invalid_request");
}

struct SpentCase {
  const char* name;
  std::function<void(ScriptedPeerVerifier&)> refuse;
  const char* reason;
};

class PeerRefusedBegin : public PeerAccessTest, public testing::WithParamInterface<SpentCase> {};

// Complements the test before it: checks made ahead of the verifier spend nothing, but once the
// verifier has been asked, the request id is gone even if no session opens.
TEST_P(PeerRefusedBegin, StillSpendsTheRequestId) {
  GetParam().refuse(verifier);
  EXPECT_FALSE(Open());
  ExpectDenied(GetParam().reason);
  verifier.Restore();
  // Sequence 2 is new, time 10 is allowed and the verifier behaves again, which leaves the
  // repeated request id as the only reason to refuse.
  EXPECT_FALSE(Open(binding, 2, 10));
  ExpectDenied("reused_request");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PeerRefusedBegin,
    testing::Values(
        SpentCase{"unavailable", [](ScriptedPeerVerifier& v) { v.available = [] { return false; }; },
                  "qualified_provider_unavailable"},
        SpentCase{"invalid_transcript",
                  [](ScriptedPeerVerifier& v) {
                    v.begin = [](const PeerBinding& b, std::uint64_t s, std::uint64_t n) {
                      PeerTranscript t = PeerTranscriptFor(b, s, n, Digest('c'));
                      t.version = 1;
                      return std::optional<PeerTranscript>(t);
                    };
                  },
                  "invalid_bound_transcript"}),
    [](const testing::TestParamInfo<SpentCase>& info) { return info.param.name; });

TEST_F(PeerAccessTest, ConsentMustBeGivenForTheRequest) {
  EXPECT_FALSE(access.Begin(binding, 1, PeerConsent::kNone, 10));
  ExpectDenied("exact_local_consent_required");
  // The value 2 is neither kNone nor kConsented. It must be refused like kNone, so consent has to
  // be compared with kConsented; testing for anything other than kNone would let it through.
  EXPECT_FALSE(access.Begin(binding, 1, static_cast<PeerConsent>(2), 10));
  EXPECT_EQ(verifier.begin_calls, 0);
}

TEST_F(PeerAccessTest, AfterTwoHundredFiftySixRequestIdsEveryBeginIsRefused) {
  for (std::uint64_t i = 1; i <= 256; ++i) {
    // Sequences rise from 1 to 256 while the time stays at 10, which is allowed. The Cancel in the
    // loop ends each session, as the next Begin would otherwise find one open; the id stays in the
    // history. Request 257 then has a new id and a higher sequence, and only the full history
    // refuses it.
    ASSERT_TRUE(Open(ValidPeerBinding("r" + std::to_string(i)), i, 10)) << i;
    access.Cancel();
  }
  EXPECT_FALSE(Open(ValidPeerBinding("r257"), 257, 10));
  ExpectDenied("history_saturated");
}

TEST_F(PeerAccessTest, BeginWhileASessionIsOpenEndsIt) {
  ASSERT_TRUE(Open());
  // The second Begin doesn't replace the first session but ends it, so neither request is open
  // afterwards. The Verify below meets no waiting session and is refused as unexpected evidence.
  EXPECT_FALSE(Open(ValidPeerBinding("peer-request-2"), 2, 10));
  ExpectDenied("session_active");
  EXPECT_FALSE(access.Verify(ValidPeerEvidence(), 11));
  ExpectDenied("unexpected_evidence");
}

TEST_F(PeerAccessTest, AReusedChallengeIsRefused) {
  // Gives every transcript the same challenge. Request id and sequence differ in the second Begin,
  // and the Cancel in between shows that a used challenge is remembered after its session has
  // ended.
  verifier.begin = [](const PeerBinding& b, std::uint64_t s, std::uint64_t n) {
    return std::optional<PeerTranscript>(PeerTranscriptFor(b, s, n, Digest('c')));
  };
  ASSERT_TRUE(Open());
  access.Cancel();
  EXPECT_FALSE(Open(ValidPeerBinding("peer-request-2"), 2, 10));
  ExpectDenied("reused_challenge");
}

TEST_F(PeerAccessTest, AReusedProofIdIsRefused) {
  // Both sessions receive the same proof id for otherwise matching proofs. The first accepts it;
  // the second, with its own request and transcript, must refuse it.
  verifier.verify = [](const PeerTranscript& t, const PeerEvidence&, std::uint64_t) {
    return std::optional<VerifiedPeerProofs>(PeerProofsFor(t, "same-proof"));
  };
  ASSERT_TRUE(OpenAndVerify());
  access.Cancel();
  ASSERT_TRUE(Open(ValidPeerBinding("peer-request-2"), 2, 12));
  EXPECT_FALSE(access.Verify(ValidPeerEvidence(), 12));
  ExpectDenied("reused_or_saturated_proof");
}

TEST_F(PeerAccessTest, VerifyRefusesTimeGoingBackAndAnExpiredTranscript) {
  ASSERT_TRUE(Open());
  // Time 9 lies before the opening at 10. The refusal ends the session, so the expiry half of the
  // test needs a new request, which may begin at 10 again.
  EXPECT_FALSE(access.Verify(ValidPeerEvidence(), 9));
  ExpectDenied("clock_rollback");
  ASSERT_TRUE(Open(ValidPeerBinding("peer-request-2"), 2, 10));
  EXPECT_FALSE(access.Verify(ValidPeerEvidence(), 310));  // exactly expires_at
  ExpectDenied("expired_or_missing_session");
}

struct EvidenceCase {
  const char* name;
  PeerEvidence evidence;
  bool accepted;
};

class PeerEvidenceBounds : public PeerAccessTest, public testing::WithParamInterface<EvidenceCase> {};

TEST_P(PeerEvidenceBounds, AreCheckedBeforeTheVerifier) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(access.Verify(GetParam().evidence, 11), GetParam().accepted);
  if (!GetParam().accepted) ExpectDenied("evidence_bounds");
}

// The limit applies to the sum of the four proofs: 65533 + 1 + 1 + 1 = 65536 passes and 65534 + 3
// = 65537 fails. The last row is tiny in total but is refused because each proof must have
// content.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PeerEvidenceBounds,
    testing::Values(
        EvidenceCase{"total_65536", {std::string(65533, 'x'), "a", "b", "c"}, true},
        EvidenceCase{"total_65537", {std::string(65534, 'x'), "a", "b", "c"}, false},
        EvidenceCase{"one_proof_empty", {"a", "", "b", "c"}, false}),
    [](const testing::TestParamInfo<EvidenceCase>& info) { return info.param.name; });

TEST_F(PeerAccessTest, ConsumeNeedsTheExactRequest) {
  ASSERT_TRUE(OpenAndVerify());
  PeerBinding other = binding;
  other.request_id.back() = '2';
  EXPECT_FALSE(access.Consume(other, 1, 12));
  ExpectDenied("exact_request_changed");

  ASSERT_TRUE(Open(ValidPeerBinding("r2"), 2, 12));
  ASSERT_TRUE(access.Verify(ValidPeerEvidence(), 12));
  // Here the binding is identical and only the sequence differs, 3 instead of 2. Both halves of
  // the test end the verified session, so a mismatch costs the caller the grant.
  EXPECT_FALSE(access.Consume(ValidPeerBinding("r2"), 3, 12));
  ExpectDenied("exact_request_changed");
}

TEST_F(PeerAccessTest, ARequestChangedWhileTheVerifierRanIsRefused) {
  ASSERT_TRUE(OpenAndVerify());
  PeerBinding caller = binding;
  verifier.current = [&caller](const PeerTranscript&, std::uint64_t) {
    // Edits the caller's own object while Consume is still working with it. The binding matched on
    // entry and 'f' is a legal digest digit, so only a second comparison after the verifier's
    // answer can notice the change.
    caller.digest_2[0] = 'f';
    return true;
  };
  EXPECT_FALSE(access.Consume(caller, 1, 12));
  ExpectDenied("request_changed_during_verification");
}

TEST_F(PeerAccessTest, LiveEndsAnExpiredSessionOrABackwardClock) {
  ASSERT_TRUE(Open());
  // A session opened at 10 expires at 310, so 309 is its last live moment. The call also records
  // 309 as the latest time seen, which makes 308 a step back although it is well after the
  // opening.
  EXPECT_TRUE(access.Live(309));
  EXPECT_FALSE(access.Live(308));
  ExpectDenied("clock_rollback");
  ASSERT_TRUE(Open(ValidPeerBinding("r2"), 2, 400));
  // Opened at 400, this session expires at 700, and the expiry moment itself no longer counts as
  // live.
  EXPECT_FALSE(access.Live(700));
  ExpectDenied("expired_or_missing_session");
}

TEST_F(PeerAccessTest, ASessionEndedFromOutsideIsNoLongerLive) {
  const std::vector<std::pair<const char*, std::function<void(PeerAccess&)>>> ends = {
      {"denied", [](PeerAccess& a) { a.Deny("user_declined"); }},
      {"canceled", [](PeerAccess& a) { a.Cancel(); }},
      {"provider_lost", [](PeerAccess& a) { a.ProviderLost(); }},
  };
  std::uint64_t sequence = 0;
  for (const auto& [reason, end] : ends) {
    SCOPED_TRACE(reason);
    ++sequence;
    // Sessions open at 100, 200 and 300 and are asked one unit later, far inside their 300 units
    // of life. Live can therefore fail only because the session was ended.
    ASSERT_TRUE(Open(ValidPeerBinding("ended-" + std::to_string(sequence)), sequence, 100 * sequence));
    end(access);
    // Deny reports the text its caller supplied, so the row labelled "denied" expects
    // user_declined; for the others the label is the reason. The string_view makes this a
    // comparison of characters, not of pointers.
    ExpectDenied(std::string_view(reason) == "denied" ? "user_declined" : reason);
    EXPECT_FALSE(access.Live(100 * sequence + 1));
    ExpectDenied("expired_or_missing_session");
  }
}

TEST_F(PeerAccessTest, WithoutAVerifierNothingOpens) {
  // A null verifier is accepted at construction and answered at Begin with the same reason as a
  // verifier that says it is unavailable.
  PeerAccess lonely(nullptr);
  EXPECT_FALSE(lonely.Begin(binding, 1, PeerConsent::kConsented, 10));
  EXPECT_EQ(lonely.Reason(), "qualified_provider_unavailable");
}

}  // namespace
