/*
 * Runs the report pipeline against a fake run function and checks which calls it makes, what it
 * sends and what it hands back. The fake records each call and answers from a script, so the tests
 * can follow nine phases and a master call without a network. Other cases cover requests refused
 * up front, the endpoint and ids of each program, and runs cut short by an empty reply. The last
 * test maps exceptions to the sentence shown for them.
 */
#include <diro/boost/boost_pipeline.h>

#include <diro/platform/errors.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::boost {
namespace {

using diro::testing::failureOf;
using platform::OrderedJson;
using platform::Task;

std::vector<std::string> idsOf(const std::vector<DiroNativePipelinePhase>& phases) {
  std::vector<std::string> ids;
  for (const auto& phase : phases) ids.push_back(phase.id);
  return ids;
}

struct Call {
  DiroBoostEndpoint endpoint;
  std::string provider;
  // Ordered JSON keeps the fields as they were sent, so comparing dump() output checks their order
  // too.
  OrderedJson prompt;
};

// A run function that records every call and answers "  report n \n" (or what `replies` says).
struct RecordingRun {
  std::vector<Call> calls;
  // Ten entries, one per call of a full run: index 0 to 8 are phases 1 to 9 and index 9 is the
  // master.
  std::vector<std::optional<std::string>> replies = std::vector<std::optional<std::string>>(10);

  DiroBoostRunFunction function() {
    // The lambda is a coroutine that reaches the record through its captured this, so both the
    // RecordingRun and the function object must outlive the tasks it returns.
    return [this](DiroBoostEndpoint endpoint, std::string provider, std::string prompt) -> Task<std::string> {
      calls.push_back({endpoint, provider, OrderedJson::parse(prompt)});
      const std::size_t index = calls.size() - 1;
      // An entry left unset falls through to the default report, while an empty string is a real
      // scripted reply; that difference lets a test script an empty answer.
      if (index < replies.size() && replies[index]) co_return *replies[index];
      // The call was already added, so the first answer is "  report 1 \n". The padding is there
      // to show trimming, since the tests expect "report 1".
      co_return "  report " + std::to_string(calls.size()) + " \n";
    };
  }
};

TEST(DiroBoostPipeline, RefusesIncompleteRequestsBeforeAnyCall) {
  const auto numbered = idsOf(diroNumberedPipelinePhases());
  auto repeated = numbered;
  // Still nine ids, but "1" now stands first and last, so a check of the count alone would let it
  // through.
  repeated[8] = "1";
  auto eight = numbered;
  eight.pop_back();
  auto ten = numbered;
  ten.push_back("10");
  struct Case {
    const char* name;
    std::string program;
    std::string request;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"a repeated id", "boost-3d", "Help", repeated},
      {"eight ids", "boost-3d", "Help", eight},
      {"ten ids", "boost-3d", "Help", ten},
      {"a request of spaces", "ministry", "  \n ", numbered},
      {"a program in other case", "Boost-3D", "Help", numbered},
  };
  for (const Case& c : cases) {
    RecordingRun run;
    // The two empty braces leave out the phase and master callbacks; the refusal doesn't depend on
    // them.
    EXPECT_EQ(failureOf(runDiroBoostPipeline(run.function(), {c.program, c.request, c.ids, {}, {}})),
              "A complete nine-phase request is required.")
        << c.name;
    // An empty record proves that the request is checked before the first provider is called.
    EXPECT_TRUE(run.calls.empty()) << c.name;
  }
}

TEST(DiroBoostPipeline, NinePhasesThenTheMaster) {
  RecordingRun run;
  std::vector<std::string> delivered;
  std::string master;
  // The spaces around the request are deliberate: the prompts below must carry them unchanged,
  // unlike the reports, which arrive trimmed.
  DiroNativeReportRequest request{"boost-3d", " Build me a plan ", idsOf(diroNumberedPipelinePhases()),
                                  [&](std::string id, std::string report) -> Task<void> {
                                    delivered.push_back(id + "=" + report);
                                    co_return;
                                  },
                                  [&](std::string report) -> Task<void> {
                                    master = report;
                                    co_return;
                                  }};
  const DiroNativeReportOutput output =
      platform::runUntilComplete(runDiroBoostPipeline(run.function(), request));

  // An assertion that stops the test, because the lines below index up to calls[9].
  ASSERT_EQ(run.calls.size(), 10u);
  std::vector<std::string> providers;
  for (const Call& call : run.calls) {
    providers.push_back(call.provider);
    EXPECT_EQ(call.endpoint, DiroBoostEndpoint::boost3d);
  }
  // Three providers take turns over the nine phases, and the tenth call, the master, starts the
  // cycle again at "openai".
  EXPECT_EQ(providers, (std::vector<std::string>{"openai", "gemini", "grok", "openai", "gemini", "grok",
                                                 "openai", "gemini", "grok", "openai"}));
  EXPECT_EQ(run.calls[0].prompt.dump(),
            R"({"schema":"diro.private-three-d.v1","program":"boost-3d","phase":1,"request":" Build me a plan "})");
  // From the second phase on, a prompt can carry the report before it; phase 1 has no such field.
  EXPECT_EQ(run.calls[1].prompt.dump(),
            R"({"schema":"diro.private-three-d.v1","program":"boost-3d","phase":2,"request":" Build me a plan ","previousReport":"report 1"})");
  const OrderedJson& last = run.calls[9].prompt;
  EXPECT_EQ(last["phase"], 10);
  // The master prompt gets all nine reports as one array in place of the single previous one.
  EXPECT_FALSE(last.contains("previousReport"));
  EXPECT_EQ(last["reports"], OrderedJson({"report 1", "report 2", "report 3", "report 4", "report 5",
                                          "report 6", "report 7", "report 8", "report 9"}));
  EXPECT_EQ(output.masterReport, "report 10");
  EXPECT_EQ(master, "report 10");
  ASSERT_EQ(output.phaseReports.size(), 9u);
  EXPECT_EQ(output.phaseReports[8], (std::pair<std::string, std::string>{"9", "report 9"}));
  EXPECT_EQ(delivered.front(), "1=report 1");
  // Nine deliveries for ten calls: the master report goes to its own callback and not through the
  // phase one.
  EXPECT_EQ(delivered.size(), 9u);
}

TEST(DiroBoostPipeline, ProgramsChooseEndpointsAndIds) {
  for (const char* program : {"ministry", "app-3d"}) {
    RecordingRun run;
    const auto& phases = std::string(program) == "app-3d" ? diroLetteredPipelinePhases()
                                                          : diroNumberedPipelinePhases();
    const DiroNativeReportOutput output = platform::runUntilComplete(
        runDiroBoostPipeline(run.function(), {program, "Help", idsOf(phases), {}, {}}));
    // Of the two programs here, only "ministry" has its own endpoint; "app-3d" shares boost3d and
    // differs in its lettered phase ids.
    const DiroBoostEndpoint expected =
        std::string(program) == "ministry" ? DiroBoostEndpoint::ministry3d : DiroBoostEndpoint::boost3d;
    for (const Call& call : run.calls) EXPECT_EQ(call.endpoint, expected) << program;
    EXPECT_EQ(output.phaseReports.front().first, phases.front().id) << program;
    EXPECT_EQ(output.phaseReports.back().first, phases.back().id) << program;
  }
  EXPECT_EQ(diroLetteredPipelinePhases().back().id, "ABCDEFGHI");
  EXPECT_EQ(diroBoostEndpointPath(DiroBoostEndpoint::ministry3d), "/boost/ministry3d");
  // The path can't be derived from the enumerator's name: problemSolving maps to "reverser".
  EXPECT_EQ(diroBoostEndpointPath(DiroBoostEndpoint::problemSolving), "/boost/reverser");
  EXPECT_EQ(diroBoostEndpoints().size(), 12u);
}

TEST(DiroBoostPipeline, EmptyRepliesStopTheRun) {
  RecordingRun emptyPhase;
  // A reply of nothing but whitespace counts as empty. Index 3 is the fourth call, hence "Phase 4"
  // in the message.
  emptyPhase.replies[3] = " \n\t";
  std::vector<std::string> delivered;
  DiroNativeReportRequest request{"boost-3d", "Help", idsOf(diroNumberedPipelinePhases()),
                                  [&](std::string id, std::string) -> Task<void> {
                                    delivered.push_back(id);
                                    co_return;
                                  },
                                  {}};
  EXPECT_EQ(failureOf(runDiroBoostPipeline(emptyPhase.function(), request)), "Phase 4 returned no report.");
  // Reports are delivered as each phase finishes, so the first three have already gone out when
  // the fourth fails.
  EXPECT_EQ(delivered, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(emptyPhase.calls.size(), 4u);

  // This second run reuses the request and so appends to the same delivered list, which is why the
  // list is checked before it.
  RecordingRun emptyMaster;
  emptyMaster.replies[9] = "";
  EXPECT_EQ(failureOf(runDiroBoostPipeline(emptyMaster.function(), request)),
            "The master report returned no report.");
}

TEST(DiroBoostFailureMessage, OneSentencePerKindOfFailure) {
  struct Case {
    std::exception_ptr error;
    const char* expected;
  };
  // A StateError's text is shown as it is, while format and protocol errors get the label in
  // front. Timeouts have their own sentence, and connection and TLS failures share one. Anything
  // else, even a thrown int, gets the general sentence, so "disk full" never reaches the user.
  const Case cases[] = {
      {std::make_exception_ptr(StateError("Write an investing question first.")),
       "Write an investing question first."},
      {std::make_exception_ptr(FormatError("Invalid Zuvo book identity.")), "Zarizud: Invalid Zuvo book identity."},
      {std::make_exception_ptr(platform::HttpError(platform::HttpFailure::protocol, "Service returned HTTP 500.")),
       "Zarizud: Service returned HTTP 500."},
      {std::make_exception_ptr(platform::HttpError(platform::HttpFailure::timedOut, "late")),
       "Zarizud timed out. Please try again."},
      {std::make_exception_ptr(platform::HttpError(platform::HttpFailure::connection, "refused")),
       "Zarizud could not connect to the service. Check the phone\u2019s connection and try again."},
      {std::make_exception_ptr(platform::HttpError(platform::HttpFailure::tls, "untrusted")),
       "Zarizud could not connect to the service. Check the phone\u2019s connection and try again."},
      {std::make_exception_ptr(std::runtime_error("disk full")), "Zarizud could not complete this request."},
      {std::make_exception_ptr(42), "Zarizud could not complete this request."},
  };
  for (const Case& c : cases) EXPECT_EQ(diroBoostFailureMessage(c.error, "Zarizud"), c.expected);
}

}  // namespace
}  // namespace diro::boost
