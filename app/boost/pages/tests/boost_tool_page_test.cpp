// A Boost tool page as a user meets it: a request typed, details filled, BEGIN pressed, the reply
// (or the failure) read and saved to the notebook; and the Zarizud teacher's conversation.

#include "boost_pages_fixture.h"
#include "native_boost_tool.h"

#include <diro/testing/list_rows.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/expander.h>
#include <gtkmm/progressbar.h>

#include <fstream>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;
using Reply = DiroNativeAdapterResult<std::string>;

// The tool slot: records every call and answers what the test scripted, holding the answer
// back while `held` is set until release().
struct RecordingToolSlot {
  struct Call {
    std::string toolId;
    std::string input;
  };
  std::vector<Call> calls;
  // While this is empty the slot answers with success and echoes the request, so "My week" comes
  // back as "Reply to My week". Once set, the same scripted reply answers each later call; it is
  // not used up.
  std::optional<Reply> scripted;
  // Read after the gate, and before `scripted`: with both set, the call throws.
  bool throws = false;
  bool held = false;
  platform::Completer<void> gate;

  // The returned function keeps a pointer to this recorder, so the recorder must stay at its
  // address for as long as a page may call. Both strings are taken by value, so the coroutine owns
  // them while it waits at the gate.
  std::function<platform::Task<Reply>(std::string, std::string)> slot() {
    return [this](std::string toolId, std::string input) -> platform::Task<Reply> {
      // Recorded before the gate, so a test can inspect the request while its answer is still held
      // back.
      calls.push_back({toolId, input});
      if (held) co_await gate;
      if (throws) throw StateError("The slot broke.");
      co_return scripted.value_or(Reply::success("Connected response ready.", "Reply to " + input));
    };
  }
  // Completes the one gate of this slot. A test that wants a later call to run straight through
  // clears `held` instead of releasing a second time.
  void release() { gate.complete(); }
};

// One tool page for a given route, over a temporary home and a scripted tool slot. Tests type and
// tap by widget key, then read the output label or the stored notes; the back and home actions
// only count.
struct ToolScreen {
  explicit ToolScreen(DiroNativeBoostRoute route, PageLook look = {}, bool connected = true) : harness(look) {
    // The members below are already constructed when this body runs, so the notebook is opened
    // with the temporary home in place.
    DiroNativeBoostToolOptions options{.route = route,
                                       .onBack = [this] { ++backs; },
                                       .onHome = [this] { ++homes; },
                                       .notebook = DiroProductivityNotebookStore::onDevice()};
    // Left unset when `connected` is false. The page must then answer BEGIN with a sentence of its
    // own instead of calling.
    if (connected) options.adapters.callBoostTool = tool.slot();
    // The harness takes ownership of the page. `page` only points at it and has to be cleared by a
    // test that closes the page.
    page = &harness.open(std::make_unique<DiroNativeBoostTool>(std::move(options)));
  }
  Gtk::Widget& screen() { return harness.screen(); }
  // Replies, failures, and the save messages of an ordinary tool all appear in this one label. A
  // wait must therefore look for the exact text when an earlier message may still be showing.
  std::string output() { return harness.labelText("native-boost-local-output-text"); }
  void type(const std::string& key, const std::string& text) { harness.type(key, text); }
  void tap(const std::string& key) { harness.tapAndSettle(key); }
  // Loads through a new store object, so the test sees what was written to the notebook and not
  // what the page holds in memory.
  std::vector<DiroProductivityNote> notes(const std::string& toolId) {
    return platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().load(toolId));
  }

  // Declaration order matters: members are destroyed in reverse, so the harness goes before the
  // slot and the temporary home that its page uses.
  TemporaryHome home;
  RecordingToolSlot tool;
  BoostPageHarness harness;
  DiroNativeBoostTool* page = nullptr;
  int backs = 0;
  int homes = 0;
};

// A request of blanks counts as no request. The page answers from its own check, so the slot
// records nothing.
TEST(BoostToolPageTest, BeginWithoutARequestAsksForOneAndCallsNothing) {
  ToolScreen screen(DiroNativeBoostRoute::raruz);
  EXPECT_EQ(maybeFind(screen.screen(), "native-boost-local-output"), nullptr) << "no output before a call";
  screen.type("native-boost-input-raruz-input", "   ");
  screen.tap("native-boost-prepare-raruz");
  EXPECT_EQ(screen.output(), "Write a request first.");
  EXPECT_TRUE(screen.tool.calls.empty());
  EXPECT_EQ(maybeFind(screen.screen(), "native-boost-details-raruz"), nullptr) << "Raruz takes no details";
}

// Follows one structured request from typing to reply: blanks trimmed on the way out, details
// added in key order, the button locked during the call, and the typed text left as it was.
TEST(BoostToolPageTest, TheSimulatorSendsItsNotesAndEveryDetailInOrder) {
  ToolScreen screen(DiroNativeBoostRoute::simulator);
  screen.type("native-boost-input-simulator-input", "  Move to Leeds  ");
  auto& details = find<Gtk::Expander>(screen.screen(), "native-boost-details-simulator");
  EXPECT_FALSE(details.get_expanded()) << "the details start collapsed";
  EXPECT_EQ(maybeFind(screen.screen(), "native-boost-field-simulator-mainGoal"), nullptr)
      << "the collapsed details' fields are built only when they are opened";
  // The expander has to be opened and settled before the next typing, because the mainGoal field
  // does not exist until then.
  tap(details);
  screen.harness.settle();
  ASSERT_TRUE(details.get_expanded());
  screen.type("native-boost-field-simulator-mainGoal-input", " Buy a house ");
  // Holding the answer keeps the page in its working state after the tap. Otherwise the reply
  // could arrive while the tap settles, and the checks on the label and the disabled button would
  // come too late.
  screen.tool.held = true;
  screen.tap("native-boost-prepare-simulator");

  ASSERT_EQ(screen.tool.calls.size(), 1u);
  // The request is the trimmed notes, a blank line, then one "key: value" line for each structured
  // key. "  Move to Leeds  " becomes "Notes: Move to Leeds", and " Buy a house " becomes
  // "mainGoal: Buy a house".
  std::string expected = "Notes: Move to Leeds\n\n";
  // Fields left blank are sent too, as the key, a colon and a space with nothing after. The order
  // comes from the same key list the program exposes, so a new key there is expected here without
  // an edit.
  for (const std::string& key : diroBoostStructuredKeys("simulator")) {
    expected += key + ": " + (key == "mainGoal" ? "Buy a house" : "") + "\n";
  }
  EXPECT_EQ(screen.tool.calls[0].toolId, "simulator");
  EXPECT_EQ(screen.tool.calls[0].input, expected);

  auto& working = find<Gtk::Button>(screen.screen(), "native-boost-prepare-simulator");
  EXPECT_EQ(screen.harness.labelText("native-boost-prepare-simulator-label"), "WORKING\u2026");
  EXPECT_FALSE(working.get_sensitive()) << "one call at a time";
  screen.tool.release();
  // Releasing the gate only lets the call go on. The reply reaches the label through the main
  // loop, which has to be pumped.
  ASSERT_TRUE(pumpUntil([&] { return !screen.output().empty(); }, "the reply"));
  EXPECT_EQ(screen.output(), "Reply to " + expected);
  EXPECT_EQ(screen.harness.labelText("native-boost-prepare-simulator-label"), "BEGIN");
  // Looked up again instead of through `working`, so the check also holds if the page has replaced
  // its button since.
  EXPECT_TRUE(find<Gtk::Button>(screen.screen(), "native-boost-prepare-simulator").get_sensitive());
  // The controller gives the raw text. The blanks around it show that trimming happens on the copy
  // that is sent and not in the field.
  EXPECT_EQ(dynamic_cast<ui::MultilineTextField&>(findRow(screen.screen(), "native-boost-input-simulator"))
                .controller()
                .text(),
            "  Move to Leeds  ")
      << "the request stays for another try";
}

// A label is its key with a space put before a capital and the case left alone, as in "key Fact"
// and "time Frame"; a one-word key such as "claim" is shown unchanged.
TEST(BoostToolPageTest, TheTruthDetectorLabelsItsDetailsFromTheirKeys) {
  ToolScreen screen(DiroNativeBoostRoute::truthDetector);
  tap(find(screen.screen(), "native-boost-details-truth-detector"));
  screen.harness.settle();
  std::vector<std::string> labels;
  // The keys are read from the program but the expected labels are written out, so the one
  // comparison below checks the number of details, their order and their wording.
  for (const std::string& key : diroBoostStructuredKeys("truth-detector")) {
    labels.push_back(screen.harness.labelText("native-boost-field-truth-detector-" + key + "-label"));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"key Fact", "context", "claim", "source Evidence", "contradictions",
                                              "confidence", "time Frame"}));
}

// A failure the slot returns and a slot that was never connected both end as a sentence in the
// output label. The block closes the first screen, so that only one temporary home and one harness
// exist at a time.
TEST(BoostToolPageTest, AFailedResultShowsItsSentenceAndAMissingSlotSaysSo) {
  {
    ToolScreen screen(DiroNativeBoostRoute::action);
    // A failure result is an ordinary return value whose message is meant for the user. It takes
    // another path through the page than an exception does.
    screen.tool.scripted = Reply::failure("This Boost route is not connected.");
    screen.type("native-boost-input-action-input", "Finish the report");
    screen.tap("native-boost-prepare-action");
    ASSERT_TRUE(pumpUntil([&] { return !screen.output().empty(); }, "the failure"));
    EXPECT_EQ(screen.output(), "This Boost route is not connected.");
  }
  ToolScreen screen(DiroNativeBoostRoute::action, {}, /*connected=*/false);
  screen.type("native-boost-input-action-input", "Finish the report");
  screen.tap("native-boost-prepare-action");
  // No wait is needed here: without a slot there is no call to finish, and the sentence stands as
  // soon as the tap has settled.
  EXPECT_EQ(screen.output(), "This tool is unavailable right now.");
}

// An exception carries no sentence for the user, so the page shows none and only becomes ready
// again. Compare the returned failure, whose message is displayed.
TEST(BoostToolPageTest, AThrownCallLeavesNoOutputAndTheButtonReady) {
  ToolScreen screen(DiroNativeBoostRoute::priority);
  screen.tool.throws = true;
  screen.type("native-boost-input-priority-input", "My week");
  screen.tap("native-boost-prepare-priority");
  // With no output to wait for, the end of the call is read from the button, whose label says
  // WORKING… while a call runs.
  ASSERT_TRUE(pumpUntil([&] { return screen.harness.labelText("native-boost-prepare-priority-label") == "BEGIN"; },
                        "the call ends"));
  // The output widget itself must be absent, which is stricter than an empty label.
  EXPECT_EQ(maybeFind(screen.screen(), "native-boost-local-output"), nullptr);
}

// Save is pressed twice. Before a reply it only explains itself and writes nothing; after one it
// stores the reply and adds a confirmation beneath it.
TEST(BoostToolPageTest, SavingKeepsTheReplyInTheNotebookAndSaysSo) {
  ToolScreen screen(DiroNativeBoostRoute::priority);
  screen.tap("native-boost-save-priority");
  EXPECT_EQ(screen.output(), "Complete your work before saving it.");
  EXPECT_TRUE(screen.notes("priority").empty());

  screen.type("native-boost-input-priority-input", "My week");
  screen.tap("native-boost-prepare-priority");
  // The label still holds "Complete your work before saving it.", so waiting for any text at all
  // would end at once. Only the exact reply proves that the call has finished.
  ASSERT_TRUE(pumpUntil([&] { return screen.output() == "Reply to My week"; }, "the reply"));
  screen.tap("native-boost-save-priority");
  // The confirmation is added to the displayed reply after a blank line. The note checked below
  // must hold the reply alone, without that addition.
  ASSERT_TRUE(pumpUntil([&] { return screen.output() == "Reply to My week\n\nSaved to Notebook."; }, "the save"));
  const std::vector<DiroProductivityNote> notes = screen.notes("priority");
  ASSERT_EQ(notes.size(), 1u);
  // With no title option set, the note takes the route's own title.
  EXPECT_EQ(notes[0].title, "Priority");
  EXPECT_EQ(notes[0].text, "Reply to My week");
}

// The reply must survive a save that fails: the error goes below it in the label, and the user
// loses nothing.
TEST(BoostToolPageTest, AFailedSaveKeepsTheReplyAndSaysItWasNotSaved) {
  ToolScreen screen(DiroNativeBoostRoute::deepThinking);
  // An output file stream does not create missing directories. Without this step the file would
  // silently not be written, and the save would have nothing to fail on.
  std::filesystem::create_directories(screen.home.notebookFile().parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the page touches the notebook.
  std::ofstream(screen.home.notebookFile()) << R"({"schemaVersion":2,"notes":[]})";
  screen.type("native-boost-input-deep-thinking-input", "Why read?");
  screen.tap("native-boost-prepare-deep-thinking");
  ASSERT_TRUE(pumpUntil([&] { return screen.output() == "Reply to Why read?"; }, "the reply"));
  screen.tap("native-boost-save-deep-thinking");
  ASSERT_TRUE(pumpUntil([&] { return screen.output() == "Reply to Why read?\n\nCould not save this note."; },
                        "the failed save"));
}

// The page is closed while its call waits at the gate. The order is the point of the test: pop the
// page, let go of the route, and only then let the answer through.
TEST(BoostToolPageTest, AReplyAfterThePageClosedIsDropped) {
  ToolScreen screen(DiroNativeBoostRoute::priority);
  screen.tool.held = true;
  screen.type("native-boost-input-priority-input", "My week");
  screen.tap("native-boost-prepare-priority");
  screen.harness.navigator().pop();
  screen.harness.settle();
  // Cleared before the route is let go, so the screen keeps no pointer to a page that may be gone.
  screen.page = nullptr;
  // The harness keeps its own hold on the route after the pop. It is dropped here so that the late
  // answer does not find the route kept alive by the test.
  screen.harness.route.reset();
  screen.harness.settle();
  screen.tool.release();
  // This settle gives the late answer its chance to run. Getting through it is the main check; the
  // count below adds that no second call was made.
  screen.harness.settle();
  EXPECT_EQ(screen.tool.calls.size(), 1u);
}

TEST(BoostToolPageTest, DraggingThePageTakesTheKeyboardAwayAndKeepsTheText) {
  ToolScreen screen(DiroNativeBoostRoute::simulator);
  tap(find(screen.screen(), "native-boost-details-simulator"));
  screen.harness.settle();
  screen.type("native-boost-input-simulator-input", "Move to Leeds");
  Gtk::Widget& input = find(screen.screen(), "native-boost-input-simulator-input");
  // Typing leaves the focus in the field. It is asserted first, because the later check for lost
  // focus would prove nothing if the field never had it.
  ASSERT_TRUE(input.has_focus());
  // The drag goes straight up the list, from y 600 to y 300 at the same x of 180.
  swipe(find(screen.screen(), "native-boost-tool-list-simulator"), 7, {180, 600}, {180, 300}, 1000, 200, 8);
  screen.harness.settle();
  EXPECT_FALSE(input.has_focus()) << "the drag took the focus, and so the on-screen keyboard";
  EXPECT_EQ(dynamic_cast<ui::MultilineTextField&>(findRow(screen.screen(), "native-boost-input-simulator"))
                .controller()
                .text(),
            "Move to Leeds");
}

// Built by hand because ToolScreen has no way to pass a title or information. The custom title has
// to reach the page, the info dialog and the saved note, while the notebook stays that of the
// plain route.
TEST(BoostToolPageTest, AnOstrelToolShowsItsOwnTitleAndInformation) {
  TemporaryHome home;
  BoostPageHarness harness;
  RecordingToolSlot tool;
  harness.open(std::make_unique<DiroNativeBoostTool>(DiroNativeBoostToolOptions{
      .route = DiroNativeBoostRoute::priority,
      .onBack = [] {},
      .onHome = [] {},
      .adapters = {.callBoostTool = tool.slot()},
      .notebook = DiroProductivityNotebookStore::onDevice(),
      .title = "Ostrel Priority",
      .information = "Order responsibilities by urgency, importance, and cost."}));
  EXPECT_TRUE(showsText(harness.screen(), "Ostrel Priority"));
  harness.tapAndSettle("native-boost-info-priority");
  // The close button stands for the dialog: the dialog counts as open once the button can be
  // found, and as closed when it no longer can.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(harness.screen(), "native-boost-info-priority-close"); }, "the dialog"));
  EXPECT_TRUE(showsText(harness.screen(), "About Ostrel Priority"));
  EXPECT_TRUE(showsText(harness.screen(), "Order responsibilities by urgency, importance, and cost."));
  harness.tapAndSettle("native-boost-info-priority-close");
  ASSERT_TRUE(pumpUntil([&] { return !maybeFind(harness.screen(), "native-boost-info-priority-close"); }, "closed"));

  harness.type("native-boost-input-priority-input", "My week");
  harness.tapAndSettle("native-boost-prepare-priority");
  ASSERT_TRUE(pumpUntil([&] { return harness.labelText("native-boost-local-output-text") == "Reply to My week"; }, "reply"));
  harness.tapAndSettle("native-boost-save-priority");
  // Waits on the stored notebook instead of the label, so the title is read only after a note is
  // really there.
  ASSERT_TRUE(pumpUntil([&] { return !platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().load("priority")).empty(); },
                        "the note"));
  // The note is filed under the route's id, "priority", yet carries the page's own title, where a
  // page without one saves "Priority".
  EXPECT_EQ(platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().load("priority")).at(0).title,
            "Ostrel Priority");
  harness.tapAndSettle("native-boost-notebook-priority");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(harness.screen(), "productivity-notebook-list") != nullptr; }, "the sheet"));
  EXPECT_TRUE(showsText(harness.screen(), "Priority Notebook")) << "the notebook is the route's";
}

// The conversation page on top of the same scripted slot. It reports through a notice label of its
// own, so its tests use notice() where the other tools use output().
struct ZarizudScreen : ToolScreen {
  explicit ZarizudScreen(PageLook look = {}) : ToolScreen(DiroNativeBoostRoute::zarizud, look) {}
  Gtk::Button& save() { return find<Gtk::Button>(screen(), "native-boost-save-zarizud"); }
  std::string notice() { return harness.labelText("zarizud-notice"); }
  // Returns when the tap has settled, which does not mean the teacher has answered. Callers wait
  // for the answer themselves.
  void ask(const std::string& question) {
    type("native-boost-input-zarizud-input", question);
    tap("native-boost-prepare-zarizud");
  }
};

// Two questions, then one save. The first answer is held to check the state between question and
// answer; the second runs through. Each call carries a single message, while the saved note
// carries the whole exchange.
TEST(BoostToolPageTest, ZarizudTalksTurnByTurnAndSavesTheConversation) {
  ZarizudScreen screen;
  EXPECT_TRUE(showsText(screen.screen(), "Chat with your Professor Zarizud"));
  EXPECT_FALSE(screen.save().get_sensitive()) << "nothing to save before the teacher answered";
  screen.tap("native-boost-prepare-zarizud");
  EXPECT_TRUE(screen.tool.calls.empty()) << "an empty message is not sent";

  screen.tool.held = true;
  screen.ask("How much risk is wise?");
  // The field is emptied as soon as the message is sent, before any answer.
  EXPECT_EQ(find<ui::MultilineTextField>(screen.screen(), "native-boost-input-zarizud").controller().text(), "");
  EXPECT_TRUE(find<Gtk::ProgressBar>(screen.screen(), "zarizud-progress").get_visible());
  EXPECT_FALSE(find<Gtk::Button>(screen.screen(), "native-boost-prepare-zarizud").get_sensitive());
  EXPECT_FALSE(screen.save().get_sensitive()) << "only the user has spoken";
  screen.tool.release();
  // Saving opens with the teacher's turn. The text of the answer is waited for separately, so the
  // test does not assume that both appear in the same step.
  ASSERT_TRUE(pumpUntil([&] { return screen.save().get_sensitive(); }, "the teacher's turn"));
  EXPECT_EQ(screen.tool.calls.at(0).input, "How much risk is wise?") << "only the new message is sent";
  ASSERT_TRUE(pumpUntil([&] { return showsText(screen.screen(), "Reply to How much risk is wise?"); }, "the answer"));
  // The bar is expected to be hidden by now, so it is looked up with ui::Reach::all.
  EXPECT_FALSE(find<Gtk::ProgressBar>(screen.screen(), "zarizud-progress", ui::Reach::all).get_visible());

  // The gate has already been released, so the second question skips it altogether.
  screen.tool.held = false;
  screen.ask("And for a house?");
  ASSERT_TRUE(pumpUntil([&] { return showsText(screen.screen(), "Reply to And for a house?"); }, "the second answer"));
  EXPECT_EQ(screen.tool.calls.at(1).input, "And for a house?") << "earlier turns are never sent";

  screen.tap("native-boost-save-zarizud");
  ASSERT_TRUE(pumpUntil([&] { return screen.notice() == "Saved to Notebook."; }, "the save"));
  const std::vector<DiroProductivityNote> notes = screen.notes("zarizud");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "Zarizud");
  // Turns are joined by one blank line, each with its speaker in front, and nothing follows the
  // last. Four turns make one note.
  EXPECT_EQ(notes[0].text,
            "You: How much risk is wise?\n\nProfessor Zarizud: Reply to How much risk is wise?\n\n"
            "You: And for a house?\n\nProfessor Zarizud: Reply to And for a house?");
}

// The notebook is left out here as well as the slot. The opening line still being shown tells that
// the question did not become a turn.
TEST(BoostToolPageTest, ZarizudWithoutItsSlotSaysSo) {
  TemporaryHome home;
  BoostPageHarness harness;
  harness.open(std::make_unique<DiroNativeBoostTool>(DiroNativeBoostToolOptions{
      .route = DiroNativeBoostRoute::zarizud, .onBack = [] {}, .onHome = [] {}}));
  harness.type("native-boost-input-zarizud-input", "Is gold safe?");
  harness.tapAndSettle("native-boost-prepare-zarizud");
  EXPECT_EQ(harness.labelText("zarizud-notice"), "This tool is unavailable right now.");
  EXPECT_TRUE(showsText(harness.screen(), "Chat with your Professor Zarizud")) << "nothing was sent";
}

// The two kinds of failure part ways here. A returned failure is spoken as the teacher's turn and
// makes the conversation savable; an exception becomes a notice and gives the message back to the
// field.
TEST(BoostToolPageTest, ZarizudSaysWhenTheTeacherOrTheNotebookFails) {
  ZarizudScreen screen;
  screen.tool.scripted = Reply::failure("Zarizud timed out. Please try again.");
  screen.ask("Is gold safe?");
  ASSERT_TRUE(pumpUntil([&] { return screen.save().get_sensitive(); }, "the failed turn"));
  EXPECT_TRUE(pumpUntil([&] { return showsText(screen.screen(), "Zarizud timed out. Please try again."); },
                        "a failure as the teacher's turn"));

  // The scripted failure is still set, but the slot checks `throws` first, so this call ends in
  // the exception.
  screen.tool.throws = true;
  screen.ask("Is silver safe?");
  ASSERT_TRUE(pumpUntil([&] { return screen.notice() == "The teacher could not respond. Please try again."; },
                        "the notice"));
  EXPECT_EQ(find<ui::MultilineTextField>(screen.screen(), "native-boost-input-zarizud").controller().text(),
            "Is silver safe?")
      << "the message comes back to be sent again";

  std::filesystem::create_directories(screen.home.notebookFile().parent_path());
  std::ofstream(screen.home.notebookFile()) << "not a notebook";
  // Saving is possible only because the first failure counted as an answer. The unreadable
  // notebook file then makes the save itself fail, and the notice is replaced.
  screen.tap("native-boost-save-zarizud");
  ASSERT_TRUE(pumpUntil([&] { return screen.notice() == "Could not save this note."; }, "the failed save"));
}

}  // namespace
}  // namespace diro::boost

namespace diro::boost {
namespace {

// A tool page with a reply, and the teacher's conversation, in every look they follow: the four
// presentations on a phone and a tablet, and a phone's awake and dream colours without one. Each
// screenshot is held to the readable-text rule.
TEST(BoostToolPageTest, ScreenshotsInEveryLook) {
  for (const ScreenshotLook& c : screenshotLooks()) {
    SCOPED_TRACE(c.name);
    {
      // This inner block closes the tool page before the teacher's page is opened for the same
      // look.
      ToolScreen screen(DiroNativeBoostRoute::priority, c.look);
      screen.type("native-boost-input-priority-input", "Taxes, the garden and my sister's visit");
      screen.tap("native-boost-prepare-priority");
      ASSERT_TRUE(pumpUntil([&] { return !screen.output().empty(); }, "the reply"));
      screen.harness.settle();
      saveScreenshot(screen.harness.window().window(), "boost-tool" + c.name);
    }
    ZarizudScreen teacher(c.look);
    teacher.ask("How much of my savings should stay in cash?");
    // An enabled save button means that the teacher has answered, so the picture shows both turns.
    ASSERT_TRUE(pumpUntil([&] { return teacher.save().get_sensitive(); }, "the answer"));
    teacher.harness.settle();
    saveScreenshot(teacher.harness.window().window(), "boost-zarizud" + c.name);
  }
}

}  // namespace
}  // namespace diro::boost
