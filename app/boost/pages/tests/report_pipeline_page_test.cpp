// The report pipeline page as a user meets it: a request run through the nine phases and the
// master call (through the run slot, over a recording run function), the progress read phase by
// phase, the notebook filled as it goes, phases copied and saved; and the ministry program.

#include "boost_pages_fixture.h"
#include "native_report_pipeline.h"

#include <diro/boost/native_adapter_slots.h>
#include <diro/boost/pages/native_ministry.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/read_file.h>

#include <gtest/gtest.h>

#include <gtkmm/clipboard.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <string_view>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;

using diro::testing::readFile;

// The chat service's three-d call: records each call and answers "Report of phase n" (the master
// "The master report"), or what `replies` scripts; with `held` each call waits for release().
struct RecordingRun {
  // The prompt is kept as parsed JSON, not as text, so a test can read one field, such as
  // prompt["request"], without depending on how the whole string is written.
  struct Call {
    DiroBoostEndpoint endpoint;
    std::string provider;
    platform::OrderedJson prompt;
  };
  std::vector<Call> calls;
  // Keyed by the number of the call, counted from 1 over the life of this object, and not by
  // phase. The count goes on across runs: after a run that stopped at call 6, phase 2 of the next
  // run is key 8.
  std::map<int, std::string> replies;
  bool held = false;
  // One gate for each held call, oldest first. The pipeline waits for one reply before it asks for
  // the next, so a single run has at most one gate here, and tests wait for a size of 1 to know
  // that a call has arrived.
  std::deque<platform::Completer<void>> gates;

  // The lambda is a coroutine that reads `this` from its closure again after the wait, so both
  // this object and the closure must live until the reply. runDiroBoostPipeline sees to the
  // closure by holding the function in a by-value parameter for the whole run.
  DiroBoostRunFunction function() {
    return [this](DiroBoostEndpoint endpoint, std::string provider, std::string prompt) -> platform::Task<std::string> {
      calls.push_back({endpoint, provider, platform::OrderedJson::parse(prompt)});
      // Taken before the wait, so a held call keeps its own number whatever is recorded while it
      // waits.
      const int number = static_cast<int>(calls.size());
      if (held) {
        gates.emplace_back();
        // Waits on a copy, because releaseNext() removes the entry from the deque before it
        // completes the gate; a reference into the deque would dangle by then.
        platform::Completer<void> gate = gates.back();
        co_await gate;
      }
      // A scripted reply wins even when it is empty, which is how the tests make a phase that
      // returns no report.
      if (auto scripted = replies.find(number); scripted != replies.end()) co_return scripted->second;
      co_return number == 10 ? std::string("The master report") : "Report of phase " + std::to_string(number);
    };
  }
  // Lets the oldest waiting call answer. There must be one, since front() of an empty deque is
  // undefined, so callers pump until a gate appears. The gate leaves the deque before it
  // completes, so `gates` counts waiting calls even if the run resumes at once and adds the next
  // one.
  void releaseNext() {
    platform::Completer<void> gate = gates.front();
    gates.pop_front();
    gate.complete();
  }
};

// The program id does three jobs in these tests: it is part of the widget names, the key the notes
// are loaded under, and the program of the request, where runDiroBoostPipeline accepts just
// "boost-3d", "ministry" and "app-3d".
ReportPipelineConfig boost3d() {
  return {.programId = "boost-3d",
          .title = "Boost 3D",
          .prompt = "Enter the request for the nine-phase report pipeline.",
          .phases = diroNumberedPipelinePhases(),
          .masterTitle = "Master Report"};
}

// What the page finds in its run slot: the real pipeline over the recording function, nothing, or
// a function that fails with an exception instead of a failure result.
enum class Slot { connected, missing, throwing };

struct PipelineScreen {
  // The id is copied in the initializer list because the body moves `config` into the options,
  // after which its strings can no longer be relied on.
  explicit PipelineScreen(ReportPipelineConfig config = boost3d(), PageLook look = {}, Slot slot = Slot::connected)
      : harness(look), programId(config.programId) {
    DiroNativeReportPipelineOptions options{.config = std::move(config), .onBack = [] {}, .onHome = [] {}};
    if (slot == Slot::connected) options.adapters.runReportPipeline = runSlot();
    if (slot == Slot::throwing) {
      options.adapters.runReportPipeline = [](DiroNativeReportRequest) -> platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>> {
        throw StateError("The slot broke.");
        // Never reached, but a co_return makes the lambda a coroutine, so the error travels in the
        // returned task and meets the page where it awaits the result, not where it calls the
        // slot.
        co_return DiroNativeAdapterResult<DiroNativeReportOutput>::failure("unreached");
      };
    }
    page = &harness.open(std::make_unique<DiroNativeReportPipeline>(std::move(options)));
  }
  // The run slot as the home fills it: the pipeline over the run function, one result.
  std::function<platform::Task<DiroNativeAdapterResult<DiroNativeReportOutput>>(DiroNativeReportRequest)> runSlot() {
    // A new function is made for each request, yet they all write to the same `run`, so call
    // numbers continue from one run to the next.
    return [this](DiroNativeReportRequest request) { return diroRunReportPipelineSlot(run.function(), std::move(request)); };
  }
  Gtk::Widget& screen() { return harness.screen(); }
  std::string status() { return harness.labelText("native-report-status-" + programId + "-text"); }
  void request(const std::string& text) { harness.type("native-report-input-" + programId + "-input", text); }
  void begin() { harness.tapAndSettle("native-report-run-" + programId); }
  // Judged by the run button, which reads BEGIN before a run as well as after it. The answer
  // therefore means something only once begin() has started a run.
  bool finished() { return harness.labelText("native-report-run-" + programId + "-label") == "BEGIN"; }
  // A whole run keeps each phase's report in the notebook, starting a tool for each save; on a
  // loaded machine that takes longer than one reply does.
  bool waitUntilFinished(std::string_view what = "the end of the run") {
    return pumpUntil([this] { return finished(); }, what, std::chrono::seconds(30));
  }
  std::string phaseKey(const std::string& id) { return "native-report-phase-" + programId + "-" + id; }
  // The copy button stands for the report: the tests expect it on a phase whose report has come
  // and expect none on a phase without one.
  bool hasReport(const std::string& id) {
    return maybeFind(findRow(screen(), phaseKey(id)), phaseKey(id) + "-copy") != nullptr;
  }
  // Loads the notes through the notebook store and not from the page, so a test sees what was
  // really saved, even after the page is gone.
  std::vector<DiroProductivityNote> notes() {
    return platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().load(programId));
  }

  // The order of these members matters, as they are destroyed from last to first: the harness goes
  // before the `run` that the page's slot points to, and the temporary home goes last.
  TemporaryHome home;
  RecordingRun run;
  BoostPageHarness harness;
  std::string programId;
  // Does not own the page, which was handed to the harness; a test that closes the page sets this
  // to null.
  DiroNativeReportPipeline* page = nullptr;
};

// Holding each call makes the short-lived status lines readable: while call n waits, the page
// shows what it said after phase n - 1. Call 1 is read with "Developing all nine phases", call 2
// with "Phase 1 of 9 saved", and call 10, the master, with "Phase 9 of 9 saved".
TEST(ReportPipelinePageTest, AFullRunReportsEachPhaseAndSavesTenNotes) {
  PipelineScreen screen;
  screen.run.held = true;
  screen.request("  Plan my week  ");
  screen.begin();
  std::vector<std::string> seen;
  for (int call = 1; call <= 10; ++call) {
    // The next gate appears only after the phase before it has been delivered and its save
    // awaited, so the status read below belongs to a finished save.
    ASSERT_TRUE(pumpUntil([&] { return screen.run.gates.size() == 1; }, "the next call"));
    screen.harness.settle();
    seen.push_back(screen.status());
    screen.run.releaseNext();
  }
  ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
  std::vector<std::string> expected = {"Developing all nine phases\u2026"};
  for (int phase = 1; phase <= 9; ++phase) {
    expected.push_back("Phase " + std::to_string(phase) + " of 9 saved. Continuing\u2026");
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(screen.status(), "All nine reports and the master report are ready and saved.");
  EXPECT_EQ(screen.run.calls.at(0).prompt["request"], "Plan my week") << "the trimmed request is sent";

  const std::vector<DiroProductivityNote> notes = screen.notes();
  ASSERT_EQ(notes.size(), 10u);
  // Notes are counted by title, so this check does not depend on the order in which the store
  // returns them.
  int phases = 0;
  int masters = 0;
  for (const DiroProductivityNote& note : notes) {
    // rfind with position 0 can match only at the start, which makes this a prefix test: each note
    // opens with the trimmed request.
    EXPECT_EQ(note.text.rfind("REQUEST:\nPlan my week\n\n", 0), 0u) << note.text;
    if (note.title.rfind("Boost 3D \u2022 Phase ", 0) == 0) ++phases;
    if (note.title == "Boost 3D \u2022 Master Report") {
      ++masters;
      EXPECT_EQ(note.text, "REQUEST:\nPlan my week\n\nThe master report");
    }
  }
  EXPECT_EQ(phases, 9);
  EXPECT_EQ(masters, 1);
  EXPECT_TRUE(showsText(findRow(screen.screen(), "native-report-master-boost-3d"), "The master report"));
  EXPECT_TRUE(showsText(findRow(screen.screen(), "native-report-master-title-boost-3d"), "MASTER REPORT"));
  EXPECT_TRUE(showsText(findRow(screen.screen(), screen.phaseKey("4")), "Report of phase 4"));
}

TEST(ReportPipelinePageTest, AFailureInPhaseSixKeepsTheFivePhasesBeforeIt) {
  PipelineScreen screen;
  // Only white space, so the pipeline trims it to nothing and throws in phase 6. Phases 1 to 5 had
  // already been delivered one by one, which is why their rows and notes survive.
  screen.run.replies[6] = "  \n";
  screen.request("Plan my week");
  screen.begin();
  ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
  EXPECT_EQ(screen.status(), "The connected 3D pipeline could not complete every report.");
  for (const char* id : {"1", "2", "3", "4", "5"}) EXPECT_TRUE(screen.hasReport(id)) << "phase " << id;
  for (const char* id : {"6", "7", "8", "9"}) EXPECT_FALSE(screen.hasReport(id)) << "phase " << id;
  EXPECT_EQ(screen.notes().size(), 5u);
  EXPECT_EQ(maybeFind(screen.screen(), "native-report-master-title-boost-3d", ui::Reach::all), nullptr);
  EXPECT_EQ(screen.run.calls.size(), 6u) << "no later phase and no master call";

  // The first run used calls 1 to 6, so call 7 is the new phase 1 and gets the default report,
  // while call 8 ends the run. The request is not typed again, because the field still holds it.
  screen.run.replies[8] = "";  // the second run's phase 2
  screen.begin();
  ASSERT_TRUE(screen.waitUntilFinished("the end of the second run"));
  EXPECT_TRUE(screen.hasReport("1"));
  for (const char* id : {"2", "3", "4", "5"}) EXPECT_FALSE(screen.hasReport(id)) << "a new run starts afresh: " << id;
}

// The pipeline awaits the delivery of a phase before it goes on, so an error while saving report 1
// ends the run after one call. The report is shown all the same, since showing it does not hang on
// the save.
TEST(ReportPipelinePageTest, AFailedSaveStopsTheRunBeforeTheNextPhase) {
  PipelineScreen screen;
  std::filesystem::create_directories(screen.home.notebookFile().parent_path());
  const std::string broken = R"({"schemaVersion":2,"notes":[]})";
  // Has to be in place before the run begins, as the first save follows the very first reply.
  std::ofstream(screen.home.notebookFile()) << broken;
  screen.request("Plan my week");
  screen.begin();
  ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
  EXPECT_EQ(screen.run.calls.size(), 1u) << "phase 2 never starts";
  EXPECT_EQ(screen.status(), "The connected 3D pipeline could not complete every report.");
  EXPECT_TRUE(screen.hasReport("1")) << "the phase that came stays shown";
  // Compared as a whole: a save that fails must leave the notebook file exactly as it was.
  EXPECT_EQ(readFile(screen.home.notebookFile()), broken);
}

// Each case has a screen, and so a temporary home, of its own; the inner blocks end the first two
// before the next is built.
TEST(ReportPipelinePageTest, RequestsAndFailuresOfTheSlotAreSaidInOneSentence) {
  {
    PipelineScreen screen;
    screen.request("   ");
    screen.begin();
    // Read without waiting, since a blank request is turned down before the slot is called.
    EXPECT_EQ(screen.status(), "Enter a request before running the pipeline.");
    EXPECT_TRUE(screen.run.calls.empty());
  }
  {
    PipelineScreen screen(boost3d(), {}, Slot::throwing);
    screen.request("Plan my week");
    screen.begin();
    ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
    // An exception from the slot gets a different sentence from a run that came back as a failure,
    // which says that the pipeline "could not complete every report".
    EXPECT_EQ(screen.status(), "The pipeline stopped. Completed phases remain in Notebook. Please retry.");
  }
  PipelineScreen screen(boost3d(), {}, Slot::missing);
  screen.request("Plan my week");
  screen.begin();
  EXPECT_EQ(screen.status(), "Boost 3D is unavailable right now.");
}

TEST(ReportPipelinePageTest, APhaseIsCopiedAndSavedFromItsRow) {
  PipelineScreen screen;
  // Stops the run after six phases, leaving six notes and no master, so the note saved by hand
  // below is the seventh.
  screen.run.replies[7] = "";
  screen.request("Plan my week");
  screen.begin();
  ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
  // Puts known text on the clipboard first, so the check below cannot pass on something left there
  // earlier.
  Gtk::Clipboard::get()->set_text("before");
  findRow(screen.screen(), screen.phaseKey("3"));
  screen.harness.tapAndSettle(screen.phaseKey("3") + "-copy");
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "Report of phase 3");
  EXPECT_EQ(screen.status(), "Phase 3 copied.");

  // Changes the field after the run. The note saved next must still quote "Plan my week", the
  // request its report answers, and not what the field says now.
  screen.request(" and the car");
  findRow(screen.screen(), screen.phaseKey("2"));
  screen.harness.tapAndSettle(screen.phaseKey("2") + "-save");
  ASSERT_TRUE(pumpUntil([&] { return screen.status() == "Phase 2 saved to Notebook."; }, "the save"));
  const std::vector<DiroProductivityNote> notes = screen.notes();
  ASSERT_EQ(notes.size(), 7u) << "six from the run and the one saved by hand";
  // The newest note comes first, so the one just saved by hand is at the front.
  EXPECT_EQ(notes.front().title, "Phase 2");
  EXPECT_EQ(notes.front().text, "REQUEST:\nPlan my week\n\nReport of phase 2");
  EXPECT_EQ(find<Gtk::Button>(findRow(screen.screen(), screen.phaseKey("3")), screen.phaseKey("3") + "-copy")
                .get_tooltip_text(),
            "Copy Phase 3");
}

// The section is open when the page is built, so the first tap hides it and the second brings it
// back. Row 1 is looked for after hiding and row 9 after showing, to cover both ends of the list.
TEST(ReportPipelinePageTest, HidingThePhasesRemovesTheSectionUntilShownAgain) {
  PipelineScreen screen;
  EXPECT_TRUE(showsText(screen.screen(), "9 PHASES"));
  screen.harness.tapAndSettle("native-report-phases-boost-3d");
  EXPECT_FALSE(showsText(screen.screen(), "9 PHASES"));
  EXPECT_EQ(maybeFind(screen.screen(), screen.phaseKey("1"), ui::Reach::all), nullptr);
  EXPECT_EQ(screen.harness.labelText("native-report-phases-boost-3d-label"), "SHOW PHASES");
  screen.harness.tapAndSettle("native-report-phases-boost-3d");
  EXPECT_TRUE(showsText(screen.screen(), "9 PHASES"));
  EXPECT_NE(maybeFind(screen.screen(), screen.phaseKey("9"), ui::Reach::all), nullptr);
}

TEST(ReportPipelinePageTest, AppThreeDShowsLetteredPhasesAndSavesItsMasterByHand) {
  PipelineScreen screen({.programId = "app-3d",
                         .title = "App 3D",
                         .prompt = "Describe the GTK app you want to develop through nine phases.",
                         .phases = diroLetteredPipelinePhases(),
                         .masterTitle = "Master Code"});
  EXPECT_TRUE(showsText(screen.screen(), "9 phases and one master code."));
  EXPECT_TRUE(showsText(screen.screen(), "3 / ABC \u2014 Foundation Completion"));
  EXPECT_EQ(maybeFind(screen.screen(), "native-report-copy-app-3d", ui::Reach::all), nullptr) << "no master yet";
  screen.request("A habit tracker");
  screen.begin();
  ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
  EXPECT_TRUE(showsText(findRow(screen.screen(), "native-report-master-title-app-3d"), "MASTER CODE"));
  findRow(screen.screen(), "native-report-master-actions-app-3d");
  screen.harness.tapAndSettle("native-report-save-app-3d");
  ASSERT_TRUE(pumpUntil([&] { return screen.status() == "Master Report saved to Notebook."; }, "the save"));
  // A master saved by hand is titled "Master Report" even here, where the page itself heads it
  // with the configured "Master Code".
  EXPECT_EQ(screen.notes().front().title, "Master Report");
  // This program has no endpoint of its own: runDiroBoostPipeline sends all but the ministry
  // program to boost3d.
  EXPECT_EQ(screen.run.calls.at(0).endpoint, DiroBoostEndpoint::boost3d);
}

TEST(ReportPipelinePageTest, ARunGoesOnWhenThePageClosesAndKeepsEveryNote) {
  PipelineScreen screen;
  screen.run.held = true;
  screen.request("Plan my week");
  screen.begin();
  ASSERT_TRUE(pumpUntil([&] { return screen.run.gates.size() == 1; }, "the first call"));
  // The page is closed while call 1 still waits at its gate, so all ten replies arrive after it
  // has gone. The run must go on saving without the page's widgets.
  screen.harness.navigator().pop();
  screen.page = nullptr;
  screen.harness.route.reset();
  screen.harness.settle();
  for (int call = 1; call <= 10; ++call) {
    ASSERT_TRUE(pumpUntil([&] { return screen.run.gates.size() == 1; }, "the next call"));
    screen.run.releaseNext();
  }
  // Waits on the notebook, because the button that finished() reads went away with the page.
  ASSERT_TRUE(pumpUntil([&] { return screen.notes().size() == 10; }, "the ten notes"));
}

// Opens the ministry page itself instead of a PipelineScreen, so the title, program id and master
// title come from that page and not from the test.
TEST(ReportPipelinePageTest, TheMinistryProgramRunsTheMinistryReport) {
  TemporaryHome home;
  BoostPageHarness harness;
  RecordingRun run;
  DiroNativeBoostMissionInputAdapters adapters;
  adapters.runReportPipeline = [&run](DiroNativeReportRequest request) {
    return diroRunReportPipelineSlot(run.function(), std::move(request));
  };
  harness.open(std::make_unique<DiroNativeMinistry>([] {}, [] {}, adapters));
  EXPECT_NE(maybeFind(harness.screen(), "diro-native-ministry"), nullptr);
  EXPECT_TRUE(showsText(harness.screen(), "ORVONIX MINISTRY"));
  harness.tapAndSettle("native-boost-info-ministry");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(harness.screen(), "native-boost-info-ministry-close"); }, "the dialog"));
  EXPECT_TRUE(showsText(harness.screen(), "About ORVONIX MINISTRY"));
  EXPECT_TRUE(showsText(harness.screen(),
                        "This guided nine-phase workspace develops one request phase by phase and preserves the "
                        "complete result."));
  harness.tapAndSettle("native-boost-info-ministry-close");
  // The dialog must be gone before the test goes on to type into the page beneath it.
  ASSERT_TRUE(pumpUntil([&] { return !maybeFind(harness.screen(), "native-boost-info-ministry-close"); }, "closed"));

  harness.type("native-report-input-ministry-input", "Food for the shelter");
  harness.tapAndSettle("native-report-run-ministry");
  ASSERT_TRUE(pumpUntil([&] { return harness.labelText("native-report-status-ministry-text") ==
                                     "All nine reports and the master report are ready and saved."; },
                        "the report"));
  EXPECT_EQ(run.calls.at(0).endpoint, DiroBoostEndpoint::ministry3d);
  const auto notes = platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().load("ministry"));
  ASSERT_EQ(notes.size(), 10u);
  // The master is saved last and the newest note comes first, so it is at the front, titled with
  // the program and the master title.
  EXPECT_EQ(notes.front().title, "ORVONIX MINISTRY \u2022 Master Ministry Report");
}

// The page after a full run in every look it follows, each screenshot held to the readable-text
// rule.
TEST(ReportPipelinePageTest, ScreenshotsInEveryLook) {
  for (const ScreenshotLook& c : screenshotLooks()) {
    SCOPED_TRACE(c.name);
    // A new screen for each look, so that every picture starts from an empty notebook and call 1.
    PipelineScreen screen(boost3d(), c.look);
    // Longer than the default reply, so the picture shows a phase with a realistic amount of text.
    screen.run.replies[1] = "Monday: taxes and the bank. Tuesday: the garden, before the rain comes in.";
    screen.request("Plan my week around taxes, the garden and my sister's visit");
    screen.begin();
    ASSERT_TRUE(screen.waitUntilFinished("the end of the run"));
    screen.harness.settle();
    saveScreenshot(screen.harness.window().window(), "boost-report-pipeline" + c.name);
  }
}

}  // namespace
}  // namespace diro::boost
