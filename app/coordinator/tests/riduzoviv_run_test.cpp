// Whole report runs against the loopback coordinator fake: the order of phases, the workers,
// condensing, paged reports and what a later run of the same report does with the receipts.

#include <diro/coordinator/riduzoviv_errors.h>
#include <diro/platform/completer.h>
#include <diro/platform/crypto.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "riduzoviv_harness.h"

namespace diro::coordinator {
namespace {

using platform::OrderedJson;
using platform::Task;
using testing::FakeRiduzovivCoordinator;
using testing::PlannedCall;
using testing::planOf;
using testing::RiduzovivHarness;

const std::string kUnknown = RiduzovivOutcomeUnknown::kMessage;
constexpr const char* kJournal = "I lost my job and the rent is due.";

RiduzovivCapability answering(std::string text, int* calls = nullptr) {
  return [text, calls](std::string, RiduzovivCallContext) -> Task<std::string> {
    if (calls != nullptr) ++*calls;
    co_return text;
  };
}

// The localResults the report request carried, by operation id.
std::map<std::string, OrderedJson> contributions(const RiduzovivHarness& phone) {
  // Looks at the last report request and returns an empty map when there was none. A missing id
  // then gives a null value through the map's brackets, so a comparison fails instead of the
  // lookup.
  std::map<std::string, OrderedJson> byId;
  auto reports = phone.coordinator.requestsOf("report");
  if (reports.empty()) return byId;
  for (const OrderedJson& result : reports.back().body["localResults"]) {
    byId[result["operationId"]] = result;
  }
  return byId;
}

// Length is counted in UTF-16 units, and a journal of nothing but white space counts as empty.
TEST(RiduzovivRun, JournalMustHoldOneTo12000Units) {
  const char* message = "Write between 1 and 12,000 characters for this report.";
  struct Case {
    const char* name;
    std::string journal;
    const char* failure;
  };
  const Case cases[] = {
      {"12,000 units", std::string(12000, 'a'), ""},
      {"12,001 units", std::string(12001, 'a'), message},
      {"11,999 units and a character outside the BMP", std::string(11999, 'a') + "\xF0\x9F\x99\x8F", message},
      {"only spaces", "   \n\t ", message},
      {"empty", "", message},
  };
  for (const Case& c : cases) {
    RiduzovivHarness phone;
    phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Ready"}});
    EXPECT_EQ(phone.failureOf("r1", c.journal), c.failure) << c.name;
    // An empty failure text marks the accepted case. A refused journal must not cause any request,
    // not even for the status.
    EXPECT_EQ(phone.coordinator.requests().size(), *c.failure ? 0u : 1u) << c.name;
  }
}

TEST(RiduzovivRun, CompletedStatusReturnsAtOnce) {
  RiduzovivHarness phone;
  OrderedJson plan = planOf({{"o1", "tube.search", "q"}}, 2);
  // A title of 101 characters is left out of the topics, while the short title of i1 stays.
  plan["issues"][1]["title"] = std::string(101, 't');
  phone.coordinator.answer(
      "status", {{"state", "completed"}, {"report", "Ready"}, {"completion", "partial"}, {"plan", plan},
                 {"recommendations", {{{"appId", "bible"}}, "not an object"}}},
      {{"usage", {{"tokens", 12}}}});
  auto client = phone.client();
  EXPECT_EQ(phone.run("r1", kJournal, client), "Ready");
  // The status carries a plan with an operation, yet nothing is called or requested after it,
  // because the report is already there.
  EXPECT_EQ(phone.coordinator.phases(), std::vector<std::string>{"status"});
  EXPECT_EQ(client->completion(), "partial");
  EXPECT_EQ(client->topics(), std::vector<std::string>{"Issue i1"});
  EXPECT_EQ(client->recommendations(), (std::vector<OrderedJson>{{{"appId", "bible"}}}));
  EXPECT_EQ(client->usage(), OrderedJson({{"tokens", 12}}));
}

TEST(RiduzovivRun, PlainRunSendsEveryPhaseInOrder) {
  RiduzovivHarness phone;
  phone.capabilities.add("tube.search", answering("three videos"));
  phone.capabilities.add("local.notes", answering("notes"));
  // The plan names o2 first, while the report below is expected to list o1 before o2.
  phone.answerPlainRun(planOf({{"o2", "local.notes", "n"}, {"o1", "tube.search", "q"}}, 2));
  auto client = phone.client();
  EXPECT_EQ(phone.run("r1", kJournal, client), "The report");
  EXPECT_EQ(phone.coordinator.phases(),
            (std::vector<std::string>{"status", "plan", "section", "section", "report"}));
  const OrderedJson planRequest = phone.coordinator.requestsOf("plan").at(0).body;
  // The coordinator is offered the capabilities in the order in which they were added.
  EXPECT_EQ(planRequest["available"], OrderedJson({"tube.search", "local.notes"}));
  const OrderedJson report = phone.coordinator.requestsOf("report").at(0).body;
  // Compares the printed text, so the order of the keys is checked along with their values.
  EXPECT_EQ(report.dump(),
            OrderedJson({{"phase", "report"}, {"reportId", "r1"},
                         {"localResults",
                          {{{"operationId", "o1"}, {"result", "three videos"}, {"status", "completed"}},
                           {{"operationId", "o2"}, {"result", "notes"}, {"status", "completed"}}}},
                         {"format", "expanded"}, {"osContext", phone.osContext}, {"journal", kJournal}})
                .dump());
  // The gathering lines count finished operations without naming them, so they read the same
  // whichever of the two ends first.
  EXPECT_EQ(phone.progress,
            (std::vector<std::string>{"Matching your issues to resources…",
                                      "Gathered 1 of 2 resource contributions…",
                                      "Gathered 2 of 2 resource contributions…",
                                      "Writing the full section for Issue i1…",
                                      "Writing the full section for Issue i2…",
                                      "Putting your personal report together…"}));
  EXPECT_EQ(client->completion(), "complete");
  // The metadata receipt keeps what an operation was asked, and the receipt beside it keeps the
  // answer behind a "done:" prefix. Later runs continue from these.
  EXPECT_EQ(phone.receipt("r1/@metadata/o1"),
            std::optional<std::string>(R"({"capability":"tube.search","issueIds":["i1","i2"],"input":"q"})"));
  EXPECT_EQ(phone.receipt("r1/o1"), std::optional<std::string>("done:three videos"));
  EXPECT_TRUE(phone.receipt("r1/@section/i2").has_value());
}

TEST(RiduzovivRun, AtMostThreeWorkers) {
  // Two calls stay below the limit of three workers, and seven go beyond it.
  for (int calls : {2, 7}) {
    RiduzovivHarness phone;
    int inFlight = 0;
    int mostInFlight = 0;
    int answered = 0;
    std::vector<platform::Completer<std::string>> held;
    std::vector<std::string> contexts;
    phone.capabilities.add("local.notes", [&](std::string input, RiduzovivCallContext context) -> Task<std::string> {
      contexts.push_back(context.riduzovivReportId + "/" + context.riduzovivOperationId);
      mostInFlight = std::max(mostInFlight, ++inFlight);
      // The copy in the list and the one awaited here share their result, so completing the copy
      // lets this call go on.
      platform::Completer<std::string> answer;
      held.push_back(answer);
      std::string text = co_await answer;
      --inFlight;
      ++answered;
      co_return text + input;
    });
    std::vector<PlannedCall> planned;
    for (int i = 1; i <= calls; ++i) planned.push_back({"o" + std::to_string(i), "local.notes", "n"});
    phone.answerPlainRun(planOf(planned));
    auto run = testing::start(phone.client()->run("r1", kJournal, [&](const std::string& line) {
      phone.progress.push_back(line);
    }));
    // Each call is answered only once every worker that can be busy is.
    for (int released = 0; released < calls; ++released) {
      // With seven calls, three are in flight until four have been answered, then two, then one.
      // Waiting for the exact number shows that a free worker takes the next call and that no
      // fourth one starts.
      ASSERT_TRUE(testing::pumpUntil([&] {
        return answered == released && inFlight == std::min(3, calls - released);
      })) << calls;
      held[released].complete("answer ");
    }
    ASSERT_TRUE(testing::pumpUntil([&] { return run->done; }));
    EXPECT_EQ(run->failure, "");
    EXPECT_EQ(mostInFlight, std::min(calls, 3));
    // Each call learns its report and operation id, and the first operation of the plan is started
    // first.
    EXPECT_EQ(contexts.front(), "r1/o1");
    const std::string last = "Gathered " + std::to_string(calls) + " of " + std::to_string(calls) +
                             " resource contributions…";
    EXPECT_NE(std::find(phone.progress.begin(), phone.progress.end(), last), phone.progress.end());
    EXPECT_EQ(contributions(phone).size(), static_cast<std::size_t>(calls));
  }
}

TEST(RiduzovivRun, LargeContributionsAreCondensed) {
  RiduzovivHarness phone;
  // 30,000 characters are cut into pieces of 8,000, 8,000, 8,000 and 6,000, as checked below.
  phone.capabilities.add("local.notes", answering(std::string(30000, 'a')));
  phone.answerPlainRun(planOf({{"o1", "local.notes", "n"}}));
  phone.coordinator.on("condense", [](const testing::FakeRiduzovivRequest& request) {
    const int chunk = request.body["chunk"];
    // The first round is still too long together, so a second round follows.
    OrderedJson answer = chunk < 1000 ? OrderedJson(std::string(7000, 'c')) : OrderedJson("short");
    return FakeRiduzovivCoordinator::reply(FakeRiduzovivCoordinator::envelope(request.reportId, answer));
  });
  EXPECT_EQ(phone.run("r1", kJournal), "The report");
  std::vector<int> chunks;
  std::vector<std::size_t> sizes;
  for (const auto& request : phone.coordinator.requestsOf("condense")) {
    chunks.push_back(request.body["chunk"]);
    sizes.push_back(request.body["text"].get<std::string>().size());
  }
  EXPECT_EQ(chunks, (std::vector<int>{0, 1, 2, 3, 1000, 1001, 1002, 1003}));
  EXPECT_EQ(std::vector<std::size_t>(sizes.begin(), sizes.begin() + 4),
            (std::vector<std::size_t>{8000, 8000, 8000, 6000}));
  EXPECT_EQ(contributions(phone)["o1"]["result"], "short\n\nshort\n\nshort\n\nshort");
  // The receipt keeps the whole text; the condensed one is just what the report request carries.
  EXPECT_EQ(phone.receipt("r1/o1"), "done:" + std::string(30000, 'a'));
}

TEST(RiduzovivRun, ContributionStatuses) {
  RiduzovivHarness phone;
  int throwingCalls = 0;
  // An answer of white space counts as empty and is replaced by a sentence that says so.
  phone.capabilities.add("local.workout", answering(" \n "));
  // This sentence is text, but it means that nothing was found, so the status is empty as well.
  // The same goes for the empty experiences list below.
  phone.capabilities.add("local.prayer", answering("No matching ELVAR verse for that theme."));
  phone.capabilities.add("vuruza.discover", answering(R"({"experiences":[]})"));
  phone.capabilities.add("codex.fusion",
                         answering(R"({"passages":[{"text":"p"}],"coverage":[{"gaps":["war"]}]})"));
  phone.capabilities.add("tube.search", [&](std::string, RiduzovivCallContext) -> Task<std::string> {
    ++throwingCalls;
    throw StateError("The video search failed.");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of the awaited task.
    co_return "";
  });
  const std::string prayer = R"({"theme":"fear","keywords":["peace"]})";
  const std::string vuruza = R"({"issue":"lonely","issueKind":"ongoing","budget":"free"})";
  const std::string codex = R"({"question":"Why?","keywords":["job"]})";
  // A plan that comes with the status may name a capability this phone no longer has.
  const OrderedJson plan = planOf({{"o1", "local.workout", "easy"},
                                   {"o2", "local.prayer", prayer},
                                   {"o3", "vuruza.discover", vuruza},
                                   {"o4", "codex.fusion", codex},
                                   {"o5", "tube.search", "q"},
                                   {"o6", "local.notes", "n"}});
  phone.answerPlainRun(plan);
  // Replaces the "new" status just set, so the plan arrives with the status.
  phone.coordinator.answer("status", {{"state", "running"}, {"plan", plan}});
  phone.coordinator.answer("fusion", "Codex section");
  auto client = phone.client();
  EXPECT_EQ(phone.run("r1", kJournal, client), "The report");
  auto byId = contributions(phone);
  const char* unusable =
      "This resource did not return a usable contribution. Its outcome is not treated as success.";
  EXPECT_EQ(byId["o1"], OrderedJson({{"operationId", "o1"},
                                     {"result", "No matching information was returned by this resource."},
                                     {"status", "empty"}}));
  EXPECT_EQ(byId["o2"]["status"], "empty");
  EXPECT_EQ(byId["o3"]["status"], "empty");
  EXPECT_EQ(byId["o4"]["status"], "partial");
  // The fusion phase turns the evidence into a section, and that section is sent in place of the
  // raw JSON.
  EXPECT_EQ(byId["o4"]["result"], "Codex section");
  EXPECT_EQ(phone.coordinator.requestsOf("fusion").at(0).body["evidence"]["coverage"][0]["gaps"][0], "war");
  // The call was made and then threw, so whether it had an effect is not known.
  EXPECT_EQ(byId["o5"], OrderedJson({{"operationId", "o5"}, {"result", unusable}, {"status", "outcome_unknown"}}));
  // No capability of this name exists, so nothing was called and the result is a plain failure
  // rather than an unknown one.
  EXPECT_EQ(byId["o6"], OrderedJson({{"operationId", "o6"}, {"result", unusable}, {"status", "failed"}}));
  EXPECT_EQ(client->completion(), "partial");

  // The next run of the same report reuses what was prepared, never calls the unknown one
  // again, and takes the report from its receipt.
  EXPECT_EQ(phone.run("r1", kJournal), "The report");
  // The count stays at one after two runs: an operation with an unknown outcome is not tried
  // again.
  EXPECT_EQ(throwingCalls, 1);
  EXPECT_EQ(phone.coordinator.requestsOf("fusion").size(), 1u);
  EXPECT_EQ(phone.coordinator.requestsOf("report").size(), 1u);
}

TEST(RiduzovivRun, ReportPipelineCapabilitiesAreEnteredAgain) {
  RiduzovivHarness phone;
  int calls = 0;
  phone.capabilities.add("boost.3d", [&](std::string, RiduzovivCallContext) -> Task<std::string> {
    if (++calls == 1) {
      // The phone is handed to another account while the pipeline runs.
      phone.signedIn = "user-2";
      throw StateError("Phase 3 failed.");
    }
    co_return "3D report";
  });
  phone.capabilities.add("tube.search", [&](std::string, RiduzovivCallContext) -> Task<std::string> {
    throw StateError("The video search failed.");
    co_return "";
  });
  OrderedJson plan = planOf({{"o1", "boost.3d", "help"}, {"o2", "tube.search", "q"}});
  plan["issues"][0]["urgency"] = "essential";
  plan["issues"][0]["evidence"] = "RENT IS DUE";
  phone.answerPlainRun(plan);
  // The lost session takes precedence over the pipeline's own message.
  EXPECT_EQ(phone.failureOf("r1", kJournal), "Your Riduzoviv session ended. Reopen it to continue.");
  EXPECT_EQ(phone.receipt("r1/o1"), std::optional<std::string>("started"));

  phone.signedIn = phone.uid;
  phone.answerResumedStatus();
  EXPECT_EQ(phone.run("r1", kJournal), "The report");
  // A "started" receipt does not stop boost.3d from being called again, while tube.search, which
  // failed in the same plan, stays unknown.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(contributions(phone)["o1"]["result"], "3D report");
  EXPECT_EQ(contributions(phone)["o2"]["status"], "outcome_unknown");
}

// A first run whose report request is refused, so that everything before it is journaled.
void runUntilRefusedReport(RiduzovivHarness& phone) {
  // Leaves report r1 with its plan, contribution and section saved and its report request marked
  // as rejected, for the tests below to continue from.
  phone.capabilities.add("tube.search", answering("videos"));
  phone.answerPlainRun(planOf({{"o1", "tube.search", "q"}}));
  // Scripted for one request only, so the next report request gets the plain answer set above.
  phone.coordinator.scriptNext("report", FakeRiduzovivCoordinator::refusal(401));
  EXPECT_EQ(phone.failureOf("r1", kJournal),
            "This report could not continue within its limits. Your journal is saved.");
  // "rejected" means that the coordinator answered with a refusal, so the request may be sent
  // again. A request without an answer stays "started" instead.
  EXPECT_EQ(phone.requestState("r1/@request/report//"), "rejected");
  phone.answerResumedStatus();
}

TEST(RiduzovivRun, RefusedReportIsSentAgainAndDoneStepsComeFromTheJournal) {
  RiduzovivHarness phone;
  runUntilRefusedReport(phone);
  // Reads the receipts back from the file, so the second run depends on what was really saved.
  phone.reopenStore();
  phone.tokenRequests = 0;
  const std::size_t before = phone.coordinator.requests().size();
  EXPECT_EQ(phone.run("r1", kJournal), "The report");
  // status, both sections (complete: sent again, unjournaled) and the report; no plan request.
  const std::vector<std::string> phases = phone.coordinator.phases();
  // The fake lists the phases of both runs, so the first run's entries are skipped.
  EXPECT_EQ(std::vector<std::string>(phases.begin() + static_cast<std::ptrdiff_t>(before), phases.end()),
            (std::vector<std::string>{"status", "section", "report"}));
  // One token for each of the three requests: the token is asked for anew and not kept between
  // them.
  EXPECT_EQ(phone.tokenRequests, 3);
  EXPECT_EQ(phone.requestState("r1/@request/report//"), "done");
}

TEST(RiduzovivRun, ChangedJournalKeepsTheSavedWork) {
  RiduzovivHarness phone;
  runUntilRefusedReport(phone);
  // The id is the same but the text is longer than the one the saved requests were made from, so
  // the run stops instead of mixing two journals.
  EXPECT_EQ(phone.failureOf("r1", std::string(kJournal) + " Also my car."),
            "Saved request inputs changed. Existing work is retained.");
}

TEST(RiduzovivRun, TimedOutReportStaysUnknown) {
  RiduzovivHarness phone;
  phone.capabilities.add("tube.search", answering("videos"));
  phone.answerPlainRun(planOf({{"o1", "tube.search", "q"}}));
  phone.coordinator.holdNext("report");
  auto run = testing::start(phone.client()->run("r1", kJournal, {}));
  // The clock may move only once the request is waiting at the coordinator; otherwise the time-out
  // would not hit the report phase.
  ASSERT_TRUE(testing::pumpUntil([&] { return phone.coordinator.heldCount("report") == 1; }));
  phone.clock.advance(RiduzovivTransport::kTimeout);
  ASSERT_TRUE(testing::pumpUntil([&] { return run->done; }));
  EXPECT_EQ(run->failure, kUnknown);
  // The request went out and no answer came back, so the report may or may not have been written
  // and the receipt stays open.
  EXPECT_EQ(phone.requestState("r1/@request/report//"), "started");
  phone.answerResumedStatus();

  phone.reopenStore();
  // The open receipt was saved, so even a reloaded store makes the run fail without sending the
  // report request a second time.
  EXPECT_EQ(phone.failureOf("r1", kJournal), kUnknown);
  EXPECT_EQ(phone.coordinator.requestsOf("report").size(), 1u);
}

TEST(RiduzovivRun, ClosingDuringTheReportLeavesItUnknown) {
  RiduzovivHarness phone;
  phone.capabilities.add("tube.search", answering("videos"));
  phone.answerPlainRun(planOf({{"o1", "tube.search", "q"}}));
  phone.coordinator.holdNext("report");
  auto client = phone.client();
  auto run = testing::start(client->run("r1", kJournal, {}));
  ASSERT_TRUE(testing::pumpUntil([&] { return phone.coordinator.heldCount("report") == 1; }));
  // Closing gives up the request in flight, with the same unknown outcome as a time-out.
  client->close();
  ASSERT_TRUE(testing::pumpUntil([&] { return run->done; }));
  EXPECT_EQ(run->failure, kUnknown);
  phone.answerResumedStatus();
  // The closed client refuses any further run. The new client in the next check gets as far as the
  // receipt and reports the unknown outcome.
  EXPECT_EQ(phone.failureOf("r1", kJournal, client), "Your Riduzoviv session ended. Reopen it to continue.");
  EXPECT_EQ(phone.failureOf("r1", kJournal), kUnknown);
}

TEST(RiduzovivRun, PartialSectionIsSentBackUnderTheSameDigest) {
  RiduzovivHarness phone;
  phone.capabilities.add("tube.search", answering("videos"));
  phone.answerPlainRun(planOf({{"o1", "tube.search", "q"}}));
  phone.coordinator.scriptNext(
      "section", FakeRiduzovivCoordinator::refusal(422, {{"retryable", true}, {"partialSection", {{"section", "So far"}}}}));
  EXPECT_EQ(phone.failureOf("r1", kJournal),
            "This report could not continue within its limits. Your journal is saved.");
  // Copied before the second run, which updates this receipt.
  const std::string refused = *phone.receipt("r1/@request/section/i1/");
  phone.answerResumedStatus();

  EXPECT_EQ(phone.run("r1", kJournal), "The report");
  const auto sections = phone.coordinator.requestsOf("section");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[1].body["savedSection"], OrderedJson({{"section", "So far"}}));
  // The second request carries a savedSection that the first did not, yet the digest is equal, so
  // this addition does not count as a changed input.
  EXPECT_EQ(OrderedJson::parse(*phone.receipt("r1/@request/section/i1/"))["digest"],
            OrderedJson::parse(refused)["digest"]);
}

TEST(RiduzovivRun, ServerCopyLivesTwentyFourHours) {
  struct Case {
    int hours;
    const char* failure;
  };
  const Case cases[] = {
      {23, ""},
      {24, "The temporary server copy expired. Start a new report; your local journal and evidence are retained."},
  };
  for (const Case& c : cases) {
    RiduzovivHarness phone;
    runUntilRefusedReport(phone);
    const std::string createdAt = *phone.receipt("r1/@createdAt");
    // Takes the place of the "running" status left by the helper. For a report with saved
    // receipts, "new" means that the coordinator no longer has it and it must be restored.
    phone.coordinator.answer("status", {{"state", "new"}});
    phone.clock.advance(std::chrono::hours(c.hours));
    phone.coordinator.answer("restore", {{"state", "running"}, {"plan", planOf({{"o1", "tube.search", "q"}})}});
    EXPECT_EQ(phone.failureOf("r1", kJournal), c.failure) << c.hours;
    // Neither the restore nor the failure may renew the creation time, or the 24 hours would start
    // again with each attempt.
    EXPECT_EQ(phone.receipt("r1/@createdAt"), createdAt);
    if (*c.failure == '\0') {
      const OrderedJson restore = phone.coordinator.requestsOf("restore").at(0).body;
      EXPECT_EQ(restore["createdAt"], 1767225600) << "the manual clock's start, in seconds";
      // The plan sent for the restore is the one from the first run, taken from the receipts.
      EXPECT_EQ(restore["plan"], planOf({{"o1", "tube.search", "q"}}));
    } else {
      // The age is checked before anything is sent, so an expired report causes no restore
      // request.
      EXPECT_TRUE(phone.coordinator.requestsOf("restore").empty());
    }
  }
}

TEST(RiduzovivRun, PagedReports) {
  // Laid out as the overview, each issue's title with its section, and the plan. The dash takes
  // three bytes and the é two, so lengths in bytes and in characters differ.
  const std::string text = "Overview\n\nIssue i1\n\nSection text\n\nPlan — é";
  struct Case {
    const char* name;
    bool tampered;
    bool recoverable;
    const char* failure;
    bool readsChunks;
  };
  const Case cases[] = {
      {"read in chunks", false, false, "", true},
      {"a chunk differs", true, false, "Invalid saved report.", true},
      {"rebuilt from the saved sections", false, true, "", false},
  };
  for (const Case& c : cases) {
    RiduzovivHarness phone;
    phone.capabilities.add("tube.search", answering("videos"));
    phone.answerPlainRun(planOf({{"o1", "tube.search", "q"}}));
    std::string served = text;
    // Turns "Overview" into "OveXview". The length stays the same, so the damage shows in the hash
    // and not in the size.
    if (c.tampered) served[3] = 'X';
    OrderedJson descriptor = phone.coordinator.servePagedReport(served, 5);
    // The hash is always that of the true text, so the altered copy cannot match it.
    descriptor["sha256"] = platform::sha256Hex(text);
    if (c.recoverable) {
      // The recovery holds the outer parts only; the title and section of i1 come from the saved
      // work. With both at hand no chunk is read.
      descriptor["recovery"] = {{"overview", "Overview"}, {"actionPlan", "Plan — é"},
                                {"codexSections", OrderedJson::array()}};
    }
    phone.coordinator.answer("report", descriptor);
    EXPECT_EQ(phone.failureOf("r1", kJournal), c.failure) << c.name;
    const auto reads = phone.coordinator.requestsOf("read-report");
    // The altered report is also read to its last chunk, since the hash covers the whole text.
    EXPECT_EQ(reads.size(), c.readsChunks ? descriptor["chunks"].get<std::size_t>() : 0u) << c.name;
    for (std::size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(reads[i].body["chunk"], i) << c.name;
  }
}

TEST(RiduzovivRun, AccountChangeStopsTheRun) {
  RiduzovivHarness phone;
  phone.capabilities.add("tube.search", [&](std::string, RiduzovivCallContext) -> Task<std::string> {
    // The capability itself succeeds, so what stops the run is the account check after it and not
    // a failed contribution.
    phone.signedIn = "user-2";
    co_return "videos";
  });
  phone.answerPlainRun(planOf({{"o1", "tube.search", "q"}}));
  EXPECT_EQ(phone.failureOf("r1", kJournal), "Your Riduzoviv session ended. Reopen it to continue.");
  // Nothing drawn from the first account's journal is sent once another user is signed in.
  EXPECT_TRUE(phone.coordinator.requestsOf("section").empty());
}

}  // namespace
}  // namespace diro::coordinator
