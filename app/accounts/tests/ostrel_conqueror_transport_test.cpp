// Vizudavar questions through the assistant transport against the loopback backend: the body
// as the backend receives it, the reply checks, the limits and the cancels.

#include "ostrel_transport_fixture.h"

#include <diro/accounts/ostrel_errors.h>
#include <diro/accounts/ostrel_session.h>

namespace diro::accounts::testing {
namespace {

using namespace std::chrono_literals;
using diro::testing::kOstrelConquerorPath;

using OstrelConquerorTransportTest = OstrelTransportFixture;

// Even indexes speak as the user and odd ones as the assistant, so historyOf(25) runs from "turn
// 0" to "turn 24" and ends on a user turn.
std::vector<DiroOstrelMessage> historyOf(int count) {
  std::vector<DiroOstrelMessage> history;
  for (int i = 0; i < count; ++i) history.push_back({i % 2 ? "assistant" : "user", "turn " + std::to_string(i)});
  return history;
}

// The names come in the order the object holds them, so comparing the result with a list checks
// the order of the members as well as their presence.
std::vector<std::string> keysOf(const OrderedJson& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(OstrelConquerorTransportTest, PostsTheQuestionMemberByMember) {
  OstrelConquerorReply reply =
      platform::runUntilComplete(transport_->sendConqueror("Who built the ark?", historyOf(25)));
  EXPECT_EQ(reply.answer(), "The passages answer: Who built the ark?");
  EXPECT_EQ(reply.sources().size(), 2u);

  // One question makes one post; the assertion stops the test here, before at(0) reads a request
  // that may not exist.
  ASSERT_EQ(backend_.requestCount(kOstrelConquerorPath), 1u);
  const diro::testing::RecordedRequest request = backend_.requests(kOstrelConquerorPath).at(0);
  EXPECT_EQ(request.headers.get("X-Firebase-Auth"), "token-alice");
  EXPECT_EQ(request.headers.get("accept"), "application/json");
  const OrderedJson body = backend_.requestBodies(kOstrelConquerorPath).at(0);
  // The comparison is exact: an added, missing or moved member fails it.
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{"protocol", "requestId", "question", "history",
                                                    "corpusRevision", "ul", "passages"}));
  EXPECT_EQ(body["protocol"], "ostrel.conqueror.v1");
  const std::string requestId = body["requestId"];
  // The request id is the clock's time in microseconds, a dash and a number that starts at 0. The
  // manual clock moves only when a test advances it, so the same time can be read again here after
  // the post.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock_.now().time_since_epoch()).count();
  EXPECT_EQ(requestId, std::to_string(micros) + "-0");
  EXPECT_EQ(body["question"], "Who built the ark?");
  // Of the 25 turns given, 20 arrive, and the last of them is "turn 19". So the first twenty are
  // sent; had the latest twenty been kept, index 19 would hold "turn 24".
  ASSERT_EQ(body["history"].size(), 20u);
  EXPECT_EQ(body["history"][19], (OrderedJson{{"role", "assistant"}, {"content", "turn 19"}}));
  EXPECT_EQ(keysOf(body["history"][0]), (std::vector<std::string>{"role", "content"}));
  EXPECT_EQ(body["corpusRevision"], "rev-7");
  // Comparing the dumped text pins the member order too: the selector gives "z" before "a", and
  // sorting on the way would turn them round. The owner is the provider's "alice" behind the
  // prefix "firebase:".
  EXPECT_EQ(body["ul"].dump(), R"({"owner":"firebase:alice","context":{"mode":"conqueror","z":1,"a":2}})");
  ASSERT_EQ(body["passages"].size(), 2u);
  EXPECT_EQ(body["passages"][1].dump(), samplePassage(2).toJson().dump());
  // The passage selector ran once, with the question's own text and none of the history.
  EXPECT_EQ(passageQuestions_, std::vector<std::string>{"Who built the ark?"});
}

TEST_F(OstrelConquerorTransportTest, WithoutItsOwnSelectorTheStandardContextGoesWithTheQuestion) {
  DiroOstrelTransport::Providers standard = providers();
  // An unset conqueror selector is no error: the transport falls back on localContext, which in
  // the fixture answers with the mode "standard".
  standard.conquerorContext = nullptr;
  // The temporary transport lives until the end of this statement, so it outlasts the run that
  // uses it.
  platform::runUntilComplete(makeTransport(standard)->sendConqueror("Who?", {}));
  EXPECT_EQ(backend_.requestBodies(kOstrelConquerorPath).at(0)["ul"]["context"]["mode"], "standard");
}

TEST_F(OstrelConquerorTransportTest, RefusesRepliesThatDoNotAnswerTheQuestion) {
  using Edit = std::function<void(OrderedJson&, const OrderedJson&)>;
  struct Case {
    const char* name;
    diro::testing::OstrelScriptedReply reply;
    std::string failure;
  };
  const std::string invalid = "Invalid Vizudavar response.";
  // The status decides first which sentence comes: 201 is refused although it is a success status,
  // and the 500 with a body that is no JSON gives the same sentence as 201. A reply with the right
  // status but wrong content gives the invalid sentence, and 262,145 bytes is one over the budget
  // of 256 KiB.
  std::vector<Case> cases = {
      {"other request id", {.edit = Edit([](OrderedJson& r, const OrderedJson&) { r["requestId"] = "1-0"; })}, invalid},
      {"other corpus revision", {.edit = Edit([](OrderedJson& r, const OrderedJson&) { r["corpusRevision"] = "rev-8"; })}, invalid},
      {"21 sources", {.edit = Edit([](OrderedJson& r, const OrderedJson&) {
         // The edit replaces the list of the scripted reply; i runs from 0 to 20, which makes 21
         // entries.
         r["sources"] = OrderedJson::array();
         for (int i = 0; i < 21; ++i) r["sources"].push_back({{"i", i}});
       })}, invalid},
      {"answer of 32,001 characters", {.edit = Edit([](OrderedJson& r, const OrderedJson&) { r["answer"] = std::string(32001, 'a'); })}, invalid},
      {"a list", {.json = OrderedJson::array()}, invalid},
      {"status 201", {.status = 201}, "Vizudavar could not complete the request."},
      {"status 500", {.status = 500, .body = "oops"}, "Vizudavar could not complete the request."},
      {"reply over 262,144 bytes", {.paddedTo = 262145}, "API payload exceeds its byte budget."},
  };
  for (Case& c : cases) {
    // The scripted reply has to be set before the send that is to receive it, once per case. The
    // case's name goes into the message, as several cases share one sentence.
    backend_.scriptNext(kOstrelConquerorPath, c.reply);
    EXPECT_EQ(failureOf(transport_->sendConqueror("Who built the ark?", {})), c.failure) << c.name;
  }
  // The longest answer and a reply of exactly the budget pass.
  backend_.scriptNext(kOstrelConquerorPath,
                      {.edit = [](OrderedJson& r, const OrderedJson&) { r["answer"] = std::string(32000, 'a'); },
                       .paddedTo = 262144});
  // Both limits are inclusive, and one reply tries them together: 32,000 characters of answer,
  // padded to 262,144 bytes.
  EXPECT_EQ(platform::runUntilComplete(transport_->sendConqueror("Who?", {})).answer().size(), 32000u);
}

TEST_F(OstrelConquerorTransportTest, RefusesQuestionsItCannotAskBeforeSendingThem) {
  // 4,001 characters is one too many; the question of 4,000 at the end of this test goes through.
  EXPECT_EQ(failureOf(transport_->sendConqueror(std::string(4001, 'q'), {})), "Vizudavar is unavailable.");
  // A question of nothing but white space counts as no question.
  EXPECT_EQ(failureOf(transport_->sendConqueror("  \n", {})), "Vizudavar is unavailable.");
  DiroOstrelTransport::Providers withoutPassages = providers();
  // Unlike the context selector, the passage selector has no stand-by: without it no question can
  // be asked.
  withoutPassages.conquerorPassages = nullptr;
  EXPECT_EQ(failureOf(makeTransport(withoutPassages)->sendConqueror("Who?", {})), "Vizudavar is unavailable.");

  // The fixture's selector reads evidence_ when it runs, so a new value reaches the transport that
  // was made before it.
  evidence_ = OstrelConquerorEvidence("rev-7", {});
  EXPECT_EQ(failureOf(transport_->sendConqueror("Who?", {})), "Vizudavar found no matching Codex passages.");
  evidence_ = OstrelConquerorEvidence("rev-7", {samplePassage(1)});
  // There is a passage again, so it is the blank token alone that stops this question, with the
  // same sentence as empty evidence.
  token_ = " ";
  EXPECT_EQ(failureOf(transport_->sendConqueror("Who?", {})), "Vizudavar found no matching Codex passages.");
  // The token must be whole again before the budget check, or the next question would end with the
  // sentence above instead.
  token_ = "token-alice";
  // Twenty passages of 16,000 characters pass the body's budget.
  evidence_ = OstrelConquerorEvidence("rev-7", std::vector(20, samplePassage(1, std::string(16000, 'p'))));
  // The passage texts alone make 20 x 16,000 = 320,000 characters.
  EXPECT_EQ(failureOf(transport_->sendConqueror("Who?", {})), "Ostrel payload exceeds its byte budget.");
  // One count covers all the refusals above, since the transport without passages talks to the
  // same backend.
  EXPECT_EQ(backend_.requestCount(kOstrelConquerorPath), 0u);

  evidence_ = OstrelConquerorEvidence("rev-7", {samplePassage(1)});
  // The empty string means that nothing was thrown, so the longest question was sent and answered.
  EXPECT_EQ(failureOf(transport_->sendConqueror(std::string(4000, 'q'), {})), "");
  EXPECT_EQ(backend_.requestCount(kOstrelConquerorPath), 1u);
}

TEST_F(OstrelConquerorTransportTest, ACancelDuringSelectionFailsAtOnceAndPostsNothing) {
  // The gate must be closed before the question is asked: the selector looks at it once, when it
  // gets there.
  passageGate_.emplace();
  auto asked = watchTask(transport_->sendConqueror("Who?", {}));
  // The selector notes the question before it waits at the gate, so a noted question proves that
  // the transport is now held in the selection.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !passageQuestions_.empty(); }, 10s));
  transport_->cancelConqueror();
  // The gate is still closed here, so the cancel itself ends the question and doesn't wait for the
  // selector to return.
  ASSERT_TRUE(finishes(asked));
  EXPECT_EQ(asked->error, "API request cancelled.");
  // Only now does the held selector return its evidence. The two settles let it run on, so that a
  // late post would show in the count below.
  passageGate_->complete();
  settle();
  settle();
  EXPECT_EQ(backend_.requestCount(kOstrelConquerorPath), 0u);

  // The next question goes through with the new generation.
  passageGate_.reset();
  platform::runUntilComplete(transport_->sendConqueror("Who?", {}));
  // This is the first body the backend got, yet its id ends in "-1" where an uncancelled first
  // question has "-0".
  const std::string requestId = backend_.requestBodies(kOstrelConquerorPath).at(0)["requestId"];
  EXPECT_EQ(requestId.substr(requestId.size() - 2), "-1");
}

TEST_F(OstrelConquerorTransportTest, PreparationLongerThanAMinuteTimesOut) {
  passageGate_.emplace();
  auto asked = watchTask(transport_->sendConqueror("Who?", {}));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !passageQuestions_.empty(); }, 10s));
  // The limit is counted on the manual clock, so no real minute passes: after 59 seconds the
  // question still waits, and one second more makes the full 60.
  clock_.advance(59s);
  settle();
  EXPECT_FALSE(asked->done);
  clock_.advance(1s);
  ASSERT_TRUE(finishes(asked));
  // The type is checked rather than the sentence, which tells a timeout from a cancel. The gate is
  // still closed here and is opened by the fixture's destructor.
  EXPECT_TRUE(failedWith<OstrelTimeoutError>(asked->failure)) << asked->error;
}

TEST_F(OstrelConquerorTransportTest, QuestionsWaitingForATokenShareOneFetch) {
  tokenGate_.emplace();
  auto first = watchTask(transport_->sendConqueror("One?", {}));
  auto second = watchTask(transport_->sendConqueror("Two?", {}));
  // Both questions reach the passage selector while the token is held back, so the selection
  // doesn't wait for the token.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return passageQuestions_.size() == 2; }, 10s));
  tokenGate_->complete();
  ASSERT_TRUE(finishes(first));
  ASSERT_TRUE(finishes(second));
  EXPECT_TRUE(first->value && second->value) << first->error << second->error;
  // The provider counts a fetch before it waits at the gate; a count of 1 means that the second
  // question joined the fetch already under way.
  EXPECT_EQ(tokenFetches_, 1);
  tokenGate_.reset();
  platform::runUntilComplete(transport_->sendConqueror("Three?", {}));
  // The shared token isn't kept for later: once that fetch is over, the third question starts its
  // own.
  EXPECT_EQ(tokenFetches_, 2);
}

TEST_F(OstrelConquerorTransportTest, ClosedTransportsRefuseAndSessionsMustCloseFirst) {
  auto transport = std::shared_ptr<DiroOstrelTransport>(makeTransport(providers()));
  // The session is made while the transport is open, to be left over when the transport closes
  // below.
  DiroOstrelSession late({.transport = transport});
  transport->close();
  // A second close does nothing and throws nothing.
  transport->close();
  EXPECT_TRUE(transport->isClosed());
  EXPECT_EQ(failureOf(transport->sendConqueror("Who?", {})), "API engine is closed.");
  EXPECT_EQ(failureOf(transport->sendInternet({{"input", "ark"}})), "Ostrel connection is closed.");
  EXPECT_EQ(failureOf(transport->sendControlled({}, {})), "Ostrel connection is closed.");
  try {
    // A session's close needs its transport still open, so the owner of both must close the
    // session first.
    late.close();
    ADD_FAILURE() << "closed after its transport";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Ostrel performance coordinator is closed.");
  }
}

TEST(OstrelTransportOriginTest, AcceptsHttpsAndLoopbackHttpOnly) {
  struct Case {
    const char* origin;
    bool accepted;
  };
  // Plain HTTP passes only for the loopback addresses written as numbers; the name "localhost" is
  // refused. User information is refused even over HTTPS, as is an origin without a host.
  const Case cases[] = {
      {"https://ostrel.example.test", true},   {"https://ostrel.example.test:8443", true},
      {"http://127.0.0.1:8080", true},         {"http://[::1]:8080", true},
      {"http://ostrel.example.test", false},   {"http://localhost:8080", false},
      {"https://user@ostrel.example.test", false}, {"ftp://ostrel.example.test", false},
      {"https://", false},                     {"not a url", false},
  };
  for (const Case& c : cases) {
    bool accepted = true;
    try {
      // The constructor itself checks the origin, so no provider and no request is needed to see
      // the refusal.
      DiroOstrelTransport transport({}, {.origin = c.origin});
    } catch (const ArgumentError& error) {
      accepted = false;
      EXPECT_STREQ(error.what(), "Ostrel requires an HTTPS endpoint.");
    }
    EXPECT_EQ(accepted, c.accepted) << c.origin;
  }
}

}  // namespace
}  // namespace diro::accounts::testing
