// The Riduzoviv page as its user meets it, over the real background job, the loopback
// coordinator and a store in a temporary home: the journal kept after a pause, a report started,
// continued and listed with its resources, a page opened again while its report runs, and
// another account signing in.

#include <diro/coordinator/pages/riduzoviv_page.h>
#include <diro/coordinator/riduzoviv_job.h>
#include <diro/platform/completer.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/read_file.h>
#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/expander.h>
#include <gtkmm/textview.h>

#include <fstream>
#include <sstream>

#include "riduzoviv_harness.h"

namespace diro::coordinator {
namespace {

namespace screen = diro::testing;
using platform::OrderedJson;
using testing::FakeSession;
using testing::RiduzovivHarness;
using testing::ScriptedLock;

constexpr const char* kJournal = "Rent is late and I cannot sleep.";

using diro::testing::readFile;

// `extra` is laid over the defaults key by key, so report("r1", {{"completion", "partial"}})
// changes that one value and keeps the text, date and the rest. Topics and recommendations are
// strings even when they carry a list: "[]" is JSON text inside the record, not a nested array.
OrderedJson report(const std::string& id, OrderedJson extra = OrderedJson::object()) {
  OrderedJson record = {{"id", id},
                        {"text", "Call the landlord on Monday."},
                        {"createdAt", "2026-12-01T09:30:00.000"},
                        {"completion", "complete"},
                        {"topics", ""},
                        {"recommendations", "[]"}};
  for (auto& [key, value] : extra.items()) record[key] = value;
  return record;
}

// Tests seed the store first and call open() afterwards, since the constructor shows an empty
// window and makes the job but no page. The callbacks handed to the job and the page capture this
// fixture, so both have to be finished with before its members go; the destructor sees to that
// order.
class RiduzovivPageTest : public ::testing::Test {
 protected:
  RiduzovivPageTest() {
    job = makeJob();
    window.show(root);
  }
  ~RiduzovivPageTest() override {
    close();
    job->dispose();
    // A page that goes away writes once more, after it; the store's clock is this fixture's.
    try {
      // The loaded store itself is dropped. A test may leave a file that cannot be read, and an
      // exception leaving a destructor would end the whole test program, so a failed load is
      // swallowed here.
      onDisk();
    } catch (const std::exception&) {
    }
  }

  std::shared_ptr<RiduzovivJob> makeJob() {
    // The account is asked for through a callback at each use, so a test switches accounts by
    // assigning phone.signedIn, without making a new job.
    return RiduzovivJob::create({.session = session.get(),
                                 .client = phone.client(),
                                 .signedInUid = [this] { return phone.signedIn; },
                                 .store = phone.store,
                                 .keepAlive = lock.acquirer()});
  }

  RiduzovivPageOptions options() {
    std::weak_ptr<RiduzovivJob> weak = job;
    // The page's callbacks share ownership of the job that was current when the options were made.
    // A test that assigns a new one to `job` therefore has to open the page again before the page
    // uses it.
    auto held = job;
    return {.store = phone.store,
            .currentUser = [this] { return phone.signedIn; },
            .run = [held](std::string id, std::string journal, RiduzovivProgress progress) {
              return held->run(std::move(id), std::move(journal), std::move(progress));
            },
            .session = session,
            .closeJob = [held] { held->close(); },
            .disposed = [this] { ++disposals; },
            .job = job,
            .isRunning = [held] { return held->isRunning(); },
            .progressText = [held] { return held->progress(); },
            .errorText = [held] { return held->failure(); },
            .openApp = [this](const std::string& app) { openedApps.push_back(app); },
            .openLessons = [this](const std::string& topic) { lessons.push_back(topic); },
            .clock = &phone.clock};
  }

  // Opens the page as the home does and waits until the journal is loaded.
  RiduzovivPage& open() {
    // Only one page is in the window at a time, so the lookups by name below find the widgets of
    // the page just opened.
    close();
    page = std::make_unique<RiduzovivPage>(options());
    root.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    page->show();
    // A journal that cannot be read leaves the field insensitive for good, so the error label has
    // to end the wait as well.
    screen::pumpUntil([&] { return field().get_sensitive() || screen::maybeFind(window, "riduzoviv-error"); },
                      "the journal opened");
    return *page;
  }
  void close() {
    // Does nothing without a page, which lets open(), the destructor and the tests call it in any
    // state.
    if (!page) return;
    root.remove(*page);
    page.reset();
    // Runs what the page queued while it went away, so the caller sees the state after closing.
    screen::pump();
  }

  ui::MultilineTextField& field() { return screen::find<ui::MultilineTextField>(window, "riduzoviv-journal", ui::Reach::all); }
  Gtk::TextView& input() { return screen::find<Gtk::TextView>(window, "riduzoviv-journal-input", ui::Reach::all); }
  Gtk::Button& startButton() { return screen::find<Gtk::Button>(window, "riduzoviv-start"); }
  std::string shownError() {
    // No error label and an empty one both read as "", so comparing with "" means that the page
    // shows no error.
    Gtk::Widget* error = screen::maybeFind(window, "riduzoviv-error");
    return error ? std::string(dynamic_cast<Gtk::Label*>(error)->get_text()) : std::string();
  }
  bool shows(const std::string& text) { return screen::showsText(window.window(), text); }
  // The store as the file holds it now.
  std::shared_ptr<RiduzovivStore> onDisk() {
    // A store loaded afresh for each call shows what reached the file, whereas phone.store could
    // already hold newer values in memory. It also makes polling work: every turn of a pumpUntil
    // reads the file again.
    auto store = RiduzovivStore::onDevice(phone.uid);
    platform::runUntilComplete(store->load());
    return store;
  }
  void seedReports(std::vector<OrderedJson> reports, std::optional<std::string> pending = std::nullopt) {
    // Writes the draft "Earlier journal" along with the reports, so a page opened afterwards
    // starts with that text. Passing a pending id makes it open offering to continue that run.
    platform::runUntilComplete(phone.store->save("Earlier journal", std::move(reports), std::move(pending)));
  }

  // Members are destroyed in reverse order, so the harness with its store and clock goes last,
  // after the page, the window and the job that use it. Keep it first when adding members.
  RiduzovivHarness phone;
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  ScriptedLock lock;
  std::shared_ptr<RiduzovivJob> job;
  int disposals = 0;
  std::vector<std::string> openedApps;
  std::vector<std::string> lessons;
  screen::TestWindow window;
  Gtk::Box root{Gtk::ORIENTATION_VERTICAL};
  screen::Presented presented{root, screen::allPresentations().front()};
  std::unique_ptr<RiduzovivPage> page;
};

TEST_F(RiduzovivPageTest, KeepsTheJournal350MillisecondsAfterTheLastEdit) {
  seedReports({report("r0")});
  open();
  EXPECT_EQ(field().controller().text(), "Earlier journal");
  // Clears the seeded draft, so that the text saved later consists of the typed words alone.
  input().get_buffer()->set_text("");
  screen::typeInto(field(), "Bills");
  phone.clock.advance(std::chrono::milliseconds(300));
  screen::typeInto(field(), " pile up");
  // This is 649 ms after "Bills" but only 349 ms after " pile up". A timer counted from the first
  // edit would have saved by now; one that restarts has a millisecond left.
  phone.clock.advance(std::chrono::milliseconds(349));
  screen::pump();
  EXPECT_EQ(onDisk()->draft(), "Earlier journal") << "the timer starts again at every edit";
  phone.clock.advance(std::chrono::milliseconds(1));
  // The timer only begins the write, so the file is polled rather than read once. The same holds
  // after closing, below.
  ASSERT_TRUE(screen::pumpUntil([&] { return onDisk()->draft() == "Bills pile up"; }, "the journal saved"));
  EXPECT_EQ(onDisk()->reports().size(), 1u) << "the reports are written with it";

  // Closing the page writes what the timer had not yet.
  screen::typeInto(field(), ".");
  // The clock has not moved since the full stop was typed, so only the closing itself can save it.
  close();
  ASSERT_TRUE(screen::pumpUntil([&] { return onDisk()->draft() == "Bills pile up."; }, "saved on close"));
  EXPECT_EQ(disposals, 1);
}

TEST_F(RiduzovivPageTest, StartsAReportAndListsItFirst) {
  seedReports({report("r0")});
  open();
  input().get_buffer()->set_text("");
  EXPECT_EQ(startButton().get_label(), "Take it from here");
  screen::typeInto(field(), "   ");
  screen::press(startButton());
  EXPECT_TRUE(phone.coordinator.requests().empty()) << "a blank journal starts nothing";

  screen::typeInto(field(), kJournal);
  // Holding the status reply keeps the run unfinished while the busy state is checked. The answer
  // is prepared before the press, so that it is there as soon as the reply is released.
  phone.coordinator.holdNext("status");
  phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Start with the rent."}});
  screen::press(startButton());
  ASSERT_TRUE(screen::pumpUntil([&] { return phone.coordinator.requests().size() == 1; }, "the run asked"));
  EXPECT_EQ(startButton().get_label(), "Working on your report\u2026");
  EXPECT_FALSE(startButton().get_sensitive());
  EXPECT_FALSE(input().get_editable()) << "read-only while the report runs";
  EXPECT_TRUE(screen::maybeFind(window, "riduzoviv-progress"));
  EXPECT_EQ(screen::find<Gtk::Label>(window, "riduzoviv-progress").get_text(), "Saving your journal\u2026");
  const std::string runId = phone.coordinator.requests().front().reportId;
  EXPECT_EQ(runId.size(), 36u) << "a new random run id";
  phone.coordinator.release("status");

  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Start with the rent."); }, "the new report listed"));
  auto& list = screen::find<ui::ListView>(window, "riduzoviv-list");
  // The seeded r0 and the new report. The row's key ends in the id that was sent to the
  // coordinator, which shows that the run's id becomes the report's id.
  ASSERT_EQ(list.model().count(), 2);
  EXPECT_EQ(list.model().keyAt(0), "riduzoviv-report-" + runId);
  EXPECT_FALSE(screen::maybeFind(window, "riduzoviv-progress"));
  EXPECT_EQ(startButton().get_label(), "Take it from here");
  EXPECT_TRUE(input().get_editable());
}

TEST_F(RiduzovivPageTest, AFailedRunContinuesWithTheSameIdUntilTheJournalChanges) {
  open();
  screen::typeInto(field(), kJournal);
  // The lock now refuses with this sentence, and the page has to show it word for word instead of
  // its general failure text.
  lock.refusal = kRiduzovivLeaseNotGranted;
  screen::press(startButton());
  ASSERT_TRUE(screen::pumpUntil([&] { return shownError() == kRiduzovivLeaseNotGranted; }, "the job's own sentence"));
  EXPECT_EQ(startButton().get_label(), "Continue saved report");
  const std::optional<std::string> pending = phone.store->pendingId();
  ASSERT_TRUE(pending);
  // The id must be in the file and not just in memory, because the page opened next has to
  // continue the same run.
  EXPECT_EQ(onDisk()->pendingId(), pending);

  lock.refusal.reset();
  phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Done"}});
  job = makeJob();  // a refused lock closes the job; the home makes a new one
  open();
  EXPECT_EQ(startButton().get_label(), "Continue saved report");
  screen::press(startButton());
  ASSERT_TRUE(screen::pumpUntil([&] { return !phone.coordinator.requests().empty(); }, "the run asked"));
  EXPECT_EQ(phone.coordinator.requests().front().reportId, *pending);
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Done"); }, "the report listed"));

  // After another failure, an edit makes the next start a new run.
  job = makeJob();
  lock.refusal = kRiduzovivLeaseNotGranted;
  open();
  screen::typeInto(field(), " Again.");
  screen::press(startButton());
  ASSERT_TRUE(screen::pumpUntil([&] { return startButton().get_label() == "Continue saved report"; }, "failed again"));
  // Taken before the edit below, which clears the pending id at once and without the clock moving.
  // It differs from the first id because that run had completed, so the later start needed a new
  // one.
  const std::optional<std::string> second = phone.store->pendingId();
  screen::typeInto(field(), "!");
  EXPECT_EQ(startButton().get_label(), "Take it from here");
  EXPECT_FALSE(phone.store->pendingId());
  EXPECT_NE(second, pending);
}

TEST_F(RiduzovivPageTest, StartingANewReportInsteadForgetsThePendingRun) {
  seedReports({}, "run-7");
  open();
  EXPECT_EQ(startButton().get_label(), "Continue saved report");
  screen::press(window, "riduzoviv-new-run");
  ASSERT_TRUE(screen::pumpUntil([&] { return startButton().get_label() == "Take it from here"; }, "a new run"));
  // Giving up the run removes its id but must leave the journal as it was. With nothing left to
  // continue, the button that offers a new run goes too.
  EXPECT_FALSE(onDisk()->pendingId());
  EXPECT_EQ(onDisk()->draft(), "Earlier journal");
  EXPECT_FALSE(screen::maybeFind(window, "riduzoviv-new-run"));
}

TEST_F(RiduzovivPageTest, AReopenedPageShowsTheRunningReportAtOnce) {
  open();
  screen::typeInto(field(), kJournal);
  phone.coordinator.holdNext("status");
  phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Finished while away."}});
  screen::press(startButton());
  ASSERT_TRUE(screen::pumpUntil([&] { return phone.coordinator.requests().size() == 1; }, "the run asked"));
  // The held reply keeps the run going while no page exists. The job belongs to the fixture, as it
  // would to the home, and outlives the page that started it.
  close();
  EXPECT_TRUE(job->isRunning()) << "closing the page does not stop the report";

  open();
  // This page did not start the run, so it can know of it only through the job passed in its
  // options. It must also notice the end of the run, although the call that awaited the report
  // belonged to the closed page.
  EXPECT_EQ(startButton().get_label(), "Working on your report\u2026");
  EXPECT_FALSE(startButton().get_sensitive());
  EXPECT_FALSE(input().get_editable());
  EXPECT_EQ(field().controller().text(), kJournal);
  phone.coordinator.release("status");
  ASSERT_TRUE(screen::pumpUntil([&] { return shows("Finished while away."); }, "the report listed"));
  EXPECT_EQ(startButton().get_label(), "Take it from here");
  EXPECT_TRUE(input().get_editable());
}

TEST_F(RiduzovivPageTest, AReportInterruptedWhileThePageIsOpenSaysSo) {
  open();
  screen::typeInto(field(), kJournal);
  phone.coordinator.holdNext("status");
  screen::press(startButton());
  ASSERT_TRUE(screen::pumpUntil([&] { return phone.coordinator.requests().size() == 1; }, "the run asked"));
  // Reopening puts a page on screen that has no call of its own waiting for the run, so the
  // failure can reach it only through the job.
  close();
  open();
  // Calls the handler for a lock lost in the middle of a run; the status reply is still held, so
  // the run cannot have ended in any other way.
  lock.onLost();
  ASSERT_TRUE(screen::pumpUntil([&] { return shownError() == riduzoviv_job_sentences::kInterrupted; }, "the job's failure"));
  EXPECT_FALSE(screen::maybeFind(window, "riduzoviv-progress"));
  EXPECT_EQ(startButton().get_label(), "Continue saved report");
  // Lets the held request end before the fixture is taken down.
  phone.coordinator.release("status");
}

TEST_F(RiduzovivPageTest, ARunThatFailsShowsItsStateSentenceOrTheGeneralOne) {
  struct Case {
    std::function<void()> fail;
    std::string shown;
  };
  // A StateError carries a sentence meant for the user and is shown as it is. Any other exception,
  // such as "socket closed", is replaced by the general sentence, so technical text stays off the
  // page.
  for (const Case& c : {Case{[] { throw StateError("Your current Riduzoviv report is still running."); },
                             "Your current Riduzoviv report is still running."},
                        Case{[] { throw std::runtime_error("socket closed"); },
                             "The report could not finish. Your journal and run ID are saved; you can check the same "
                             "run again."}}) {
    SCOPED_TRACE(c.shown);
    RiduzovivPageOptions failing = options();
    // The co_return makes this lambda a coroutine, so the exception travels in the task and
    // appears where the page awaits it, not at the call to run. Without it the body would throw
    // straight into the caller.
    failing.run = [fail = c.fail](std::string, std::string, RiduzovivProgress) -> platform::Task<std::string> {
      fail();
      co_return "";
    };
    // The page is built by hand because open() always uses the plain options. The second case has
    // to remove the first case's page before adding its own.
    close();
    page = std::make_unique<RiduzovivPage>(std::move(failing));
    root.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    page->show();
    ASSERT_TRUE(screen::pumpUntil([&] { return field().get_sensitive(); }, "opened"));
    screen::typeInto(field(), kJournal);
    screen::press(startButton());
    ASSERT_TRUE(screen::pumpUntil([&] { return shownError() == c.shown; }, "the failure"));
    EXPECT_FALSE(screen::maybeFind(window, "riduzoviv-progress"));
    EXPECT_TRUE(startButton().get_sensitive()) << "starting ends with the failure";
  }
}

TEST_F(RiduzovivPageTest, ProgressLinesReplaceEachOther) {
  RiduzovivPageOptions reporting = options();
  platform::Completer<std::string> finish;
  RiduzovivProgress progress;
  // The lambda refers to locals of this test, and a coroutine reads captures through its closure.
  // The run therefore has to be finished before the test returns, which completing `finish` below
  // brings about.
  reporting.run = [&](std::string, std::string, RiduzovivProgress onProgress) -> platform::Task<std::string> {
    progress = std::move(onProgress);
    std::string text = co_await finish;
    co_return text;
  };
  page = std::make_unique<RiduzovivPage>(std::move(reporting));
  root.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
  page->show();
  ASSERT_TRUE(screen::pumpUntil([&] { return field().get_sensitive(); }, "opened"));
  screen::typeInto(field(), kJournal);
  screen::press(startButton());
  // The function is empty until the page calls run, so a non-empty one shows that the run has
  // begun.
  ASSERT_TRUE(screen::pumpUntil([&] { return progress != nullptr; }, "the run started"));
  // The label is looked up once and read after both updates, so the page has to change the text of
  // this one label rather than build another. No pumping follows progress(), so the change must
  // also be immediate.
  auto& line = screen::find<Gtk::Label>(window, "riduzoviv-progress");
  for (const char* text : {"Matching your issues to resources\u2026", "Putting your personal report together\u2026"}) {
    progress(text);
    EXPECT_EQ(line.get_text(), text);
  }
  finish.complete("Done");
  ASSERT_TRUE(screen::pumpUntil([&] { return !screen::maybeFind(window, "riduzoviv-progress"); }, "the run ended"));
}

TEST_F(RiduzovivPageTest, WritesThatTheStoreRefusesSaySo) {
  seedReports({}, "run-7");
  open();
  // Another writer changed the file since the page read it: the store refuses to overwrite it.
  auto elsewhere = onDisk();
  // This store loaded the same file the page did and now writes it, so what the page's store last
  // read is out of date and its next save is refused.
  platform::runUntilComplete(elsewhere->save("Written elsewhere", {}, "run-7"));

  screen::press(window, "riduzoviv-new-run");
  ASSERT_TRUE(screen::pumpUntil(
      [&] { return shownError() == "The new run could not be saved. Your existing journal is retained."; }, "refused"));
  // As the id could not be removed from the file, the run still counts as pending and can be
  // continued.
  EXPECT_EQ(startButton().get_label(), "Continue saved report");
  screen::typeInto(field(), " more");
  // The full delay of the journal's timer, so that the automatic save is tried and refused as
  // well, with a sentence of its own.
  phone.clock.advance(std::chrono::milliseconds(350));
  ASSERT_TRUE(screen::pumpUntil(
      [&] { return shownError() == "Your latest changes could not be saved. Keep this page open."; }, "refused"));
  EXPECT_EQ(onDisk()->draft(), "Written elsewhere");
}

TEST_F(RiduzovivPageTest, AnotherAccountSigningInClearsThePageAndWritesNothing) {
  seedReports({report("r0")});
  open();
  screen::typeInto(field(), " Private words.");
  // The notification alone must change nothing: the page has to compare the account, which is
  // still the same here.
  session->changed();  // the same account, its token refreshed
  EXPECT_EQ(shownError(), "");
  EXPECT_FALSE(job->closed());
  EXPECT_TRUE(field().get_sensitive());
  // The added words are still waiting for the timer, so these bytes hold the seeded journal
  // without them. Comparing whole files later catches any write, not just a changed draft.
  const std::string before = readFile(phone.store->file());
  // The account changes before the notification, because the page asks for the current user when
  // it is told of a change.
  phone.signedIn = "user-2";
  session->changed();
  screen::pump();
  EXPECT_EQ(shownError(), "Sign in again to reopen your journal.");
  EXPECT_EQ(field().controller().text(), "");
  EXPECT_FALSE(field().get_sensitive());
  EXPECT_FALSE(startButton().get_sensitive());
  EXPECT_EQ(screen::find<ui::ListView>(window, "riduzoviv-list").model().count(), 0);
  EXPECT_TRUE(job->closed());
  // Well beyond the 350 ms delay, so a timer left running would have fired. The close that follows
  // tries the other way a page saves.
  phone.clock.advance(std::chrono::seconds(5));
  close();
  screen::pump();
  EXPECT_EQ(readFile(phone.store->file()), before) << "nothing written for the first account";
  // The first account's words must not turn up under the second account either.
  EXPECT_FALSE(std::filesystem::exists(RiduzovivStore::onDevice("user-2")->file()));
}

TEST_F(RiduzovivPageTest, AJournalThatCannotBeReadStaysUntouched) {
  seedReports({report("r0")});
  const std::filesystem::path file = phone.store->file();
  {
    // The inner block closes the stream, which flushes the text to the file before a store reads
    // it.
    std::ofstream broken(file, std::ios::trunc);
    broken << "{not json";
  }
  // The earlier store already holds the good contents in memory, so a new one is needed to meet
  // the broken file. The job was made with the earlier store and is replaced for the same reason.
  phone.store = RiduzovivStore::onDevice(phone.uid, {&phone.clock, nullptr});
  job->dispose();
  job = makeJob();
  open();
  EXPECT_EQ(shownError(), "Your journal could not be opened. Its files have been preserved.");
  EXPECT_FALSE(field().get_sensitive());
  EXPECT_FALSE(startButton().get_sensitive());
  EXPECT_FALSE(screen::maybeFind(window, "riduzoviv-loading"));
  // Closing normally saves the journal. After a failed load that would put an empty draft over a
  // file that might still be rescued.
  close();
  screen::pump();
  EXPECT_EQ(readFile(file), "{not json");
}

// Counts the widget itself and everything below it. An expander is a container too, so one nested
// in another would also be counted.
int expandersIn(Gtk::Widget& widget) {
  int count = dynamic_cast<Gtk::Expander*>(&widget) ? 1 : 0;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) count += expandersIn(*child);
  }
  return count;
}

// Two reports: one with a fused, a pending and a phased operation, two apps (one unusable)
// and topics; one whose recommendations are not JSON.
void seedCards(RiduzovivStore& store) {
  // The two raw strings join into one JSON array whose second entry has a number as its appId. The
  // topics hold blank lines and stray spaces, so splitting and trimming leave two: "Budgeting" and
  // "Sleep hygiene".
  platform::runUntilComplete(store.save(
      kJournal,
      {report("r1", {{"completion", "partial"},
                     {"topics", "Budgeting\n\n Sleep hygiene \n"},
                     {"recommendations",
                      R"([{"appId":"finance","action":"Plan the rent","reason":"Rent is late this month."},)"
                      R"({"appId":7,"action":"Broken","reason":"No app id"}])"}}),
       report("r2", {{"text", "An older report."}, {"recommendations", "not json"}})}));
  // For r1 only op-1 and op-3 are finished operations: op-2 has merely started, and the fusion and
  // phase keys have a third part. The @metadata entry supplies the title of op-1; op-3 has none
  // and gets the fallback title.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"r1/@metadata/op-1", R"({"capability":"codex.fusion","issueIds":["i1","i2"],"input":{}})"},
           {"r1/op-1", "done:Three passages on debt and rest."},
           {"r1/op-1/fusion-0", "done:One passage"},
           {"r1/op-1/fusion-1", "done:Another passage"},
           {"r1/op-2", "started"},
           {"r1/op-3", "done:Nine phases, one plan."},
           {"r1/op-3/phase-4", "done:Phase four"},
           {"r2/op-1", "done:From the older report."}}) {
    platform::runUntilComplete(store.checkpoint(key, value));
  }
}

TEST_F(RiduzovivPageTest, ACardShowsOneTilePerOperationItsAppsAndItsTopics) {
  seedCards(*phone.store);
  open();
  Gtk::Widget& card = screen::findRow(window, "riduzoviv-report-r1");
  EXPECT_EQ(expandersIn(card), 2) << "one tile per operation, none for its steps or a started one";
  EXPECT_TRUE(screen::showsText(card, "codex.fusion \u2022 i1, i2"));
  EXPECT_TRUE(screen::showsText(card, "Original resource contribution (op-3)"));
  EXPECT_TRUE(screen::showsText(card, "2026-12-01"));
  EXPECT_TRUE(screen::showsText(card, "Some resources were unavailable. See the report for remaining gaps."));
  auto& fused = screen::find<Gtk::Expander>(card, "riduzoviv-report-r1-resource-op-1");
  EXPECT_FALSE(fused.get_expanded());

  screen::tap(fused);
  ASSERT_TRUE(screen::pumpUntil([&] { return fused.get_expanded(); }, "the tile expanded"));
  EXPECT_TRUE(screen::showsText(card, "Three passages on debt and rest."));
  // A new receipt builds the card again; the open tile stays open.
  platform::runUntilComplete(phone.store->checkpoint("r1/op-4", "done:Late arrival."));
  screen::typeInto(field(), " More.");
  // The row is looked up again because `card` and `fused` refer to widgets of the earlier card,
  // which may be gone. Three tiles are expected now: op-1, op-3 and the new op-4.
  Gtk::Widget& rebuilt = screen::findRow(window, "riduzoviv-report-r1");
  EXPECT_EQ(expandersIn(rebuilt), 3);
  EXPECT_TRUE(screen::find<Gtk::Expander>(rebuilt, "riduzoviv-report-r1-resource-op-1").get_expanded());
  EXPECT_FALSE(screen::find<Gtk::Expander>(rebuilt, "riduzoviv-report-r1-resource-op-4").get_expanded());

  EXPECT_TRUE(screen::showsText(rebuilt, "Plan the rent"));
  EXPECT_TRUE(screen::showsText(rebuilt, "Rent is late this month."));
  // Entry 1 is the one whose appId is the number 7; it is dropped while entry 0 beside it is kept.
  EXPECT_FALSE(screen::maybeFind(rebuilt, "riduzoviv-report-r1-app-1")) << "an app without a text id";
  screen::press(screen::find<Gtk::Button>(rebuilt, "riduzoviv-report-r1-app-0-open"));
  EXPECT_EQ(openedApps, std::vector<std::string>{"finance"});
  EXPECT_EQ(screen::find<Gtk::Button>(rebuilt, "riduzoviv-report-r1-learn-0").get_label(), "Learn: Budgeting");
  // Only the two non-blank topics get a button, numbered 0 and 1 without gaps for the blank lines.
  EXPECT_FALSE(screen::maybeFind(rebuilt, "riduzoviv-report-r1-learn-2"));
  screen::press(screen::find<Gtk::Button>(rebuilt, "riduzoviv-report-r1-learn-1"));
  EXPECT_EQ(lessons, std::vector<std::string>{"Sleep hygiene"});

  Gtk::Widget& older = screen::findRow(window, "riduzoviv-report-r2");
  EXPECT_EQ(expandersIn(older), 1);
  EXPECT_FALSE(screen::maybeFind(older, "riduzoviv-report-r2-app-0")) << "unreadable recommendations show none";
  EXPECT_EQ(shownError(), "");
}

TEST_F(RiduzovivPageTest, Screenshots) {
  seedCards(*phone.store);
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    for (auto [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      SCOPED_TRACE(look.name + " " + std::to_string(width));
      screen::TestWindow shown(width, height);
      Gtk::Box presentedRoot;
      screen::Presented presentation(presentedRoot, look);
      // Each picture gets a page and window of its own over the same seeded store, so the `page`
      // member stays empty throughout this test.
      auto opened = std::make_unique<RiduzovivPage>(options());
      presentedRoot.pack_start(*opened, Gtk::PACK_EXPAND_WIDGET);
      shown.show(presentedRoot);
      ASSERT_TRUE(screen::pumpUntil(
          [&] { return screen::find<ui::MultilineTextField>(shown, "riduzoviv-journal").get_sensitive(); }, "loaded"));
      // The top of the page on a phone; the wide card shows the first report beside it.
      screen::tap(screen::find(screen::findRow(shown, "riduzoviv-report-r1"), "riduzoviv-report-r1-resource-op-1"));
      // Opening the tile may have scrolled the list, so it goes back to the top and then draws a
      // few frames before the picture is taken.
      screen::find<ui::ListView>(shown, "riduzoviv-list").jumpToOffset(0);
      for (int frame = 0; frame < 4; ++frame) screen::pumpFrame(shown);
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      screen::saveScreenshot(shown.window(), look.screenshotName("riduzoviv-" + size));
      // The page leaves its box while both still exist, and the pump lets its closing work run
      // before the next page opens on the same store.
      presentedRoot.remove(*opened);
      opened.reset();
      screen::pump();
    }
  }
}

}  // namespace
}  // namespace diro::coordinator
