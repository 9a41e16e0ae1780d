/*
 * Runs the chat-tool slot and the report-pipeline slot against scripted functions instead of a
 * service. A chat call goes from the tool id to an endpoint, for Zarizud through a payload built
 * from the question first, and its reply or exception comes back as an adapter result. A pipeline
 * run makes its calls in order, hands each finished report to a callback and ends in a single
 * result. The tests count calls and deliveries as well as comparing results, because a failure
 * must also stop the steps after it.
 */
#include <diro/boost/native_adapter_slots.h>

#include <diro/platform/errors.h>
#include <diro/platform/http.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::boost {
namespace {

using platform::runUntilComplete;
using platform::Task;
using Reply = DiroNativeAdapterResult<std::string>;

// A chat service that records what is sent and answers with a reply or throws a failure.
struct RecordingChat {
  // One attempt to send. It is recorded even when the send then fails.
  struct Sent {
    DiroBoostEndpoint endpoint;
    std::string text;
  };
  std::vector<Sent> sent;
  std::vector<std::string> questions;
  std::exception_ptr sendFailure;
  std::exception_ptr payloadFailure;

  // The returned function keeps a pointer to this object, so the object must outlive each call
  // made with it. The text is recorded before the failure is thrown, so sent counts attempts and
  // not successes.
  DiroBoostSendFunction send() {
    return [this](DiroBoostEndpoint endpoint, std::string text) -> Task<std::string> {
      sent.push_back({endpoint, text});
      if (sendFailure) std::rethrow_exception(sendFailure);
      co_return "reply to " + text;
    };
  }
  // Works like send, but records the question and returns a longer text built from it, so a test
  // can tell whether the plain question or the built text reached the chat.
  DiroBoostQuestionPayload payload() {
    return [this](std::string question) -> Task<std::string> {
      questions.push_back(question);
      if (payloadFailure) std::rethrow_exception(payloadFailure);
      co_return "Question: " + question + "\n\nRelevant material:\nA paragraph.";
    };
  }
  // Runs the slot to its end before returning, so the records are complete when the caller looks
  // at them.
  Reply call(std::string toolId, std::string input) {
    return runUntilComplete(diroCallBoostToolSlot(send(), payload(), std::move(toolId), std::move(input)));
  }
};

TEST(DiroBoostToolSlot, AnswersOnlyTheTenChatToolsAndSendsNothingForOthers) {
  // Ids must match exactly: a capital, a leading space or an empty id is refused like an unknown
  // tool, before anything is sent. The two 3D ids are no chat tools either.
  for (const char* id : {"boost-3d", "app-3d", "ministry", "Priority", " priority", ""}) {
    SCOPED_TRACE(id);
    RecordingChat chat;
    EXPECT_EQ(chat.call(id, "My week"), Reply::failure("This Boost route is not connected."));
    EXPECT_TRUE(chat.sent.empty());
  }
  struct Case {
    const char* id;
    const char* path;
  };
  // The path cannot be derived from the id: "stress-management" goes to /boost/tension and
  // "problem-solving" to /boost/reverser, so the pairs are checked one by one.
  for (const Case& tool : {Case{"stress-management", "/boost/tension"}, Case{"davodazi", "/boost/davodazi"},
                           Case{"problem-solving", "/boost/reverser"}, Case{"truth-detector", "/boost/truth"},
                           Case{"deep-thinking", "/boost/deepthinking"}, Case{"priority", "/boost/prioritization"}}) {
    SCOPED_TRACE(tool.id);
    RecordingChat chat;
    // The input is passed on untrimmed. "reply to " followed by " My week " gives the two spaces
    // after "to" and the one at the end.
    EXPECT_EQ(chat.call(tool.id, " My week "), Reply::success("Connected response ready.", "reply to  My week "));
    ASSERT_EQ(chat.sent.size(), 1u);
    EXPECT_EQ(diroBoostEndpointPath(chat.sent[0].endpoint), tool.path);
    EXPECT_TRUE(chat.questions.empty()) << "only Zarizud sends study material";
  }
}

TEST(DiroBoostToolSlot, ZarizudSendsTheQuestionWithItsMaterial) {
  RecordingChat chat;
  const Reply reply = chat.call("zarizud", "How should I weigh risk?");
  EXPECT_EQ(chat.questions, std::vector<std::string>{"How should I weigh risk?"});
  ASSERT_EQ(chat.sent.size(), 1u);
  EXPECT_EQ(chat.sent[0].endpoint, DiroBoostEndpoint::zarizud);
  // The chat receives the built text in place of the question, while the payload function received
  // the bare question.
  EXPECT_EQ(chat.sent[0].text, "Question: How should I weigh risk?\n\nRelevant material:\nA paragraph.");
  EXPECT_TRUE(reply.succeeded());
}

TEST(DiroBoostToolSlot, FailuresBecomeOneSentenceWithTheToolsLabel) {
  // The same time-out serves two cases, so the different sentences can only come from the tool:
  // Zarizud is named, Raruz falls under the general label "Boost".
  auto timeOut = std::make_exception_ptr(platform::HttpError(platform::HttpFailure::timedOut, "slow"));
  struct Case {
    const char* name;
    const char* tool;
    std::exception_ptr sendFailure;
    std::exception_ptr payloadFailure;
    std::string message;
    // Tells whether the chat was reached. The material is built before the send, so a failure
    // there must leave nothing sent.
    bool sent;
  };
  // The exception's type decides how much of its text is shown. A StateError's sentence passes
  // unchanged, a FormatError's gets the tool's label in front, and a runtime_error's is replaced
  // so that details such as the socket path stay out of the message.
  const Case cases[] = {
      {"a Zarizud time-out", "zarizud", timeOut, nullptr, "Zarizud timed out. Please try again.", true},
      {"a Raruz time-out", "raruz", timeOut, nullptr, "Boost timed out. Please try again.", true},
      {"the material's own sentence", "zarizud", nullptr,
       std::make_exception_ptr(StateError("Write an investing question first.")),
       "Write an investing question first.", false},
      {"a refused book identity", "zarizud", nullptr, std::make_exception_ptr(FormatError("Invalid Zuvo book identity.")),
       "Zarizud: Invalid Zuvo book identity.", false},
      {"anything else", "action", std::make_exception_ptr(std::runtime_error("socket at /tmp/x")), nullptr,
       "Boost could not complete this request.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingChat chat;
    chat.sendFailure = c.sendFailure;
    chat.payloadFailure = c.payloadFailure;
    EXPECT_EQ(chat.call(c.tool, "Is this wise?"), Reply::failure(c.message));
    EXPECT_EQ(chat.sent.size(), c.sent ? 1u : 0u);
  }
}

TEST(DiroBoostToolSlot, ZarizudWithoutItsMaterialSendsNothing) {
  RecordingChat chat;
  // The empty payload function stands for material that is not connected. The slot must fail
  // instead of sending the question without it.
  const Reply reply = runUntilComplete(diroCallBoostToolSlot(chat.send(), {}, "zarizud", "Is this wise?"));
  EXPECT_EQ(reply, Reply::failure("Zarizud could not complete this request."));
  EXPECT_TRUE(chat.sent.empty());
}

// Collects the phase ids in the order of the numbered phases, for use as the request's phaseIds.
std::vector<std::string> numberedIds() {
  std::vector<std::string> ids;
  for (const DiroNativePipelinePhase& phase : diroNumberedPipelinePhases()) ids.push_back(phase.id);
  return ids;
}

TEST(DiroReportPipelineSlot, ReportsTheWholeRunAsOneResult) {
  struct Case {
    const char* name;
    // The number of the run call that goes wrong, counted from 1. Calls 1 to 9 are the phases, and
    // since no call has the number 0, a 0 lets the whole run pass.
    int emptyPhase;  // 0: none; 10: the master call
    bool throws;
    // Reports finished before the failing call: a fault in call 6 leaves 5, one in call 2 leaves
    // 1, and one in the master call leaves all 9.
    std::size_t phasesDelivered;
  };
  for (const Case& c : {Case{"complete", 0, false, 9}, Case{"empty in phase 6", 6, false, 5},
                        Case{"the provider fails in phase 2", 2, true, 1}, Case{"an empty master", 10, false, 9}}) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    // The count is shared by reference because the test's script depends on it. A repeated call
    // would get the next number and succeed, so the expected failures also show that a failed call
    // is not tried again.
    DiroBoostRunFunction run = [&calls, c](DiroBoostEndpoint, std::string, std::string) -> Task<std::string> {
      ++calls;
      if (calls == c.emptyPhase && c.throws) throw platform::HttpError(platform::HttpFailure::connection, "gone");
      // A space and a line break are not an empty string, yet they must count as an empty report.
      if (calls == c.emptyPhase) co_return " \n";
      co_return "report " + std::to_string(calls);
    };
    std::vector<std::string> delivered;
    std::optional<std::string> master;
    DiroNativeReportRequest request{
        .programId = "boost-3d",
        .request = "Plan my week",
        .phaseIds = numberedIds(),
        .onPhase = [&delivered](std::string id, std::string) -> Task<void> {
          delivered.push_back(id);
          co_return;
        },
        .onMaster = [&master](std::string text) -> Task<void> {
          master = text;
          co_return;
        }};
    const auto result = runUntilComplete(diroRunReportPipelineSlot(run, std::move(request)));
    EXPECT_EQ(delivered.size(), c.phasesDelivered);
    if (c.emptyPhase == 0) {
      EXPECT_EQ(result.state, DiroNativeAdapterState::success);
      EXPECT_EQ(result.message, "All nine reports and the master report are ready and saved.");
      ASSERT_TRUE(result.value);
      // Nine phase reports come first, so the master report is the tenth call. The result and the
      // callback must both carry it.
      EXPECT_EQ(result.value->masterReport, "report 10");
      EXPECT_EQ(master, "report 10");
    } else {
      EXPECT_EQ(result.state, DiroNativeAdapterState::failed);
      // An empty report and a thrown error end in the same sentence, and the error's own text
      // "gone" does not appear in it.
      EXPECT_EQ(result.message, "The connected 3D pipeline could not complete every report.");
      EXPECT_FALSE(result.value);
      // The master callback must not run at all after a failure, even when all nine phases were
      // delivered.
      EXPECT_FALSE(master);
    }
  }
}

}  // namespace
}  // namespace diro::boost
