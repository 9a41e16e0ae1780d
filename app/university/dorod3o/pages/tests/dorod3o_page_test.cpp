// The Dorod 3O page as its user meets it, opened from the Science Center against the loopback
// Brain: the setup's choices and what a run sends, the reveal of the events on the manual
// clock, the report, questions to the Brain, and what going to the background does.

#include "dorod3o_page_fixture.h"

#include <diro/testing/window_state.h>
#include <diro/ui/text_field.h>

#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

namespace diro::university::test {
namespace {

using namespace std::chrono_literals;

// The session's message and the error label are both checked against this text, because the
// background and the cancel button report a stopped request in the same words.
constexpr const char* kCanceled =
    "Request canceled. A server request may already have completed; check the existing report before starting "
    "another run.";

// Adds the way into a page and the chamber and slider helpers to the fixture. Each test goes
// through open(), so the page under test is one a real tap created, not one built by hand.
class Dorod3oPageTest : public ScienceCenterTest {
 public:
  // TEST_F constructs its fixture without arguments, so `look` needs a default. The screenshot
  // test at the end passes one presentation after another instead.
  explicit Dorod3oPageTest(const testing::PresentationCase& look = testing::allPresentations().front())
      : ScienceCenterTest(look) {}
  Dorod3oPage& open() {
    openCenter();
    return enterDorod3o();
  }

 protected:
  // The setting belongs to the whole process. ScienceCenterTest's destructor switches it off
  // again, so a test that needs the step-by-step reveal must call this itself, before its run.
  void animate() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  // The keys of the events the chamber lists, top to bottom.
  std::vector<std::string> listedEvents() {
    // Each entry pairs an event's vertical position with its key, so that sorting gives the order
    // on screen and not the order of the steps. With events 3 to 5 shown newest first, event 5 has
    // the smallest y and comes out first.
    std::vector<std::pair<int, std::string>> shown;
    Gtk::Widget& chamber = row("dorod3o-chamber");
    // Steps without a widget are skipped, so the result holds just what the chamber shows now. An
    // event numbered above 10 would go unnoticed; raise the limit if a run can have more.
    for (int step = 1; step <= 10; ++step) {
      const std::string key = "dorod3o-event-" + std::to_string(step);
      if (Gtk::Widget* event = testing::maybeFind(chamber, key)) {
        int x = 0, y = 0;
        // Positions are taken relative to the chamber, the ancestor all events share, since
        // coordinates within different parents could not be compared.
        event->translate_coordinates(chamber, 0, 0, x, y);
        shown.emplace_back(y, key);
      }
    }
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> keys;
    for (const auto& [y, key] : shown) keys.push_back(key);
    return keys;
  }
  // Focuses the slider with a click on its knob (where a click does not move it) and presses
  // `key` `times` times.
  void nudge(const std::string& key, guint keyval, int times) {
    auto& scale = inRow<Gtk::Scale>("dorod3o-setup", key);
    int start = 0, end = 0;
    // The knob's extent along the slider gives its middle: from 100 to 120 the click lands at 110.
    // A click elsewhere on the trough could change the value before the first key press.
    gtk_range_get_slider_range(GTK_RANGE(scale.gobj()), &start, &end);
    int x = 0, y = 0;
    // clickAt works on the window, so the point is translated from the slider to its toplevel.
    scale.translate_coordinates(*scale.get_toplevel(), (start + end) / 2, scale.get_allocated_height() / 2, x, y);
    testing::clickAt(window_, {static_cast<double>(x), static_cast<double>(y)});
    for (int i = 0; i < times; ++i) testing::pressKey(scale, keyval);
    testing::pump();
  }
};

// Follows each choice from its control through the page's scenario to the JSON the Brain receives,
// so a value lost at either step shows up.
TEST_F(Dorod3oPageTest, TheSetupChoosesWhatARunSends) {
  Dorod3oPage& page = open();
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::setup);
  EXPECT_FALSE(inRow<Gtk::Button>("dorod3o-setup", "dorod3o-run").is_sensitive()) << "no consent yet";

  // A group sets the entity to the first of its names.
  choose("dorod3o-group", "Potentially harmful");
  EXPECT_EQ(page.scenario().entityName(), "Influenza virus");
  // The page's scenario and the drop-down's text are checked separately, as one could change
  // without the other.
  EXPECT_EQ(std::string(inRow<Gtk::ComboBoxText>("dorod3o-setup", "dorod3o-entity").get_active_text()), "Influenza virus");
  choose("dorod3o-group", "Beneficial and protective");
  // The entity is chosen after its group: picking a group afterwards would put the entity back to
  // the first name, here Beneficial Lactobacillus.
  EXPECT_EQ(page.scenario().entityName(), "Beneficial Lactobacillus");
  choose("dorod3o-entity", "Macrophage");
  choose("dorod3o-environment", "Neural tissue");

  // The labels round; the values keep their decimals.
  nudge("dorod3o-temperature", GDK_KEY_Right, 4);
  // Four key presses bring the value to 37.4 while the label reads 37. The tolerance is there
  // because 37.4 has no exact binary form.
  EXPECT_NEAR(page.scenario().temperatureC(), 37.4, 1e-9);
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-setup", "dorod3o-temperature-label").get_text(), "Temperature: 37\u00b0C");
  nudge("dorod3o-ph", GDK_KEY_Left, 2);
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-setup", "dorod3o-ph-label").get_text(), "pH: 7.2");
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-setup", "dorod3o-frequency-label").get_text(), "Modeled frequency: 40 Hz");

  agree();
  ASSERT_TRUE(inRow<Gtk::Button>("dorod3o-setup", "dorod3o-run").is_sensitive());
  // A failed ASSERT inside runExperience leaves only that helper, and the test goes on. The
  // asserts after such calls keep later lines from reading results that never came.
  runExperience(page);
  // Must be an ASSERT, because front() on an empty list is undefined.
  ASSERT_EQ(brain.requests(Brain::Route::simulate).size(), 1u);
  const platform::Json sent = brain.requests(Brain::Route::simulate).front().json()["scenario"];
  // The entity travels as an id, the environment as the text shown in its drop-down.
  EXPECT_EQ(sent["entity_id"], "macrophage");
  EXPECT_EQ(sent["environment"], "Neural tissue");
  EXPECT_DOUBLE_EQ(sent["temperature_c"].get<double>(), page.scenario().temperatureC());
  EXPECT_NEAR(sent["temperature_c"].get<double>(), 37.4, 1e-9) << "sent as set, not as shown";
  EXPECT_NEAR(sent["ph"].get<double>(), 7.2, 1e-9);
}

// The events appear at 0, 700, 1400, 2100 and 2800 ms, and the report at 3500 ms.
TEST_F(Dorod3oPageTest, TheEventsAreRevealedEvery700MsAndTheReportFollowsOneTickAfterTheLast) {
  animate();
  Dorod3oPage& page = open();
  runExperience(page);
  // runExperience waits for the session to stop being busy, not for the reveal. With animations on
  // it returns while the chamber is still showing and the manual clock has not moved.
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::chamber);
  EXPECT_TRUE(page.motionRunning());
  EXPECT_EQ(page.revealedSteps(), 1) << "the first event at once";
  EXPECT_EQ(listedEvents(), std::vector<std::string>{"dorod3o-event-1"});
  for (int step = 2; step <= 5; ++step) {
    // Stopping at 699 ms and then adding 1 ms pins the interval from both sides: a shorter one
    // fails the first check, a longer one the second.
    clock.advance(699ms);
    testing::pump();
    EXPECT_EQ(page.revealedSteps(), step - 1);
    clock.advance(1ms);
    testing::pump();
    EXPECT_EQ(page.revealedSteps(), step);
  }
  testing::saveScreenshot(window_.window(), "dorod3o-chamber-360x720");
  // At most three, the newest first.
  EXPECT_EQ(listedEvents(), (std::vector<std::string>{"dorod3o-event-5", "dorod3o-event-4", "dorod3o-event-3"}));
  // Four rounds of 700 ms have passed, so the clock stands at 2800 ms; the advance below makes it
  // 3500.
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::chamber) << "3.5 s: the last event shows a tick long";
  clock.advance(700ms);
  testing::pump();
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  EXPECT_FALSE(page.motionRunning());
  EXPECT_TRUE(testing::showsText(row("dorod3o-report"), "Saved experience verified"));
}

TEST_F(Dorod3oPageTest, ShowReportEndsTheRevealAtOnce) {
  animate();
  Dorod3oPage& page = open();
  runExperience(page);
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::chamber);
  pressIn("dorod3o-chamber", "dorod3o-show-report");
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  // Five seconds is more than the full 3.5 s reveal, so a timer still running would have come due
  // by now.
  clock.advance(5s);
  testing::pump();
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::report) << "the reveal timer was cancelled";
}

// Leaves out animate(), so the page skips the chamber and the clock is never advanced.
TEST_F(Dorod3oPageTest, WithAnimationsDisabledTheReportShowsAsSoonAsTheRunReturns) {
  Dorod3oPage& page = open();
  runExperience(page);
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  EXPECT_FALSE(page.motionRunning());
  EXPECT_EQ(page.motionValue(), 0) << "the chamber never moved";
  Gtk::Widget& report = row("dorod3o-report");
  for (const char* line : {"Experience: experience-1", "Response recorded: response-1", "Recalled memories: None",
                           "Quality rating: unrated", "Validation: generated_unreviewed",
                           "Training eligibility: Not eligible", "Research question: What limits its spread?"}) {
    EXPECT_TRUE(testing::showsText(report, line)) << line;
  }

  // A rating replaces the experience with the Brain's rated record.
  pressIn("dorod3o-report", "dorod3o-useful");
  // The experience is read afresh on each pass, since the rating puts a new record in the session.
  ASSERT_TRUE(testing::pumpUntil([&] { return page.session().experience()->userSignal() == "useful"; }, "the rating"));
  testing::pumpFrame(window_);
  // The row is looked up again instead of using `report`, so the check also holds if the rating
  // rebuilt it.
  EXPECT_TRUE(testing::showsText(row("dorod3o-report"), "Quality rating: useful"));
}

// Both values are exact ties in binary. Rounding half up gives 83 and 65, where rounding half to
// even would give 82 and 64.
TEST_F(Dorod3oPageTest, TheReportGivesTheLastEventsMeasuresRoundedHalfUp) {
  Dorod3oPage& page = open();
  // The run's reply and its read-back agree on the last event.
  auto halves = [](platform::OrderedJson& experience) {
    experience["events"].back()["energy"] = 82.5;
    experience["events"].back()["stability"] = 64.5;
  };
  // The simulate reply wraps the experience in a field, while the read-back is the experience
  // itself. That is why `halves` needs a wrapper here and is passed directly on the next line.
  brain.scriptNext(Brain::Route::simulate, {.edit = [&](platform::OrderedJson& reply) { halves(reply["experience"]); }});
  brain.scriptNext(Brain::Route::experience, {.edit = halves});
  runExperience(page);
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-report", "dorod3o-energy").get_text(), "Modeled energy: 83% \u00b7 stability: 65%");
}

// The failure is scripted after the first run because scriptNext applies to the next request on
// its route; set earlier, it would hit the run that has to succeed.
TEST_F(Dorod3oPageTest, AFailedRunShowsThePreviousReportWithTheFailure) {
  Dorod3oPage& page = open();
  runExperience(page);
  pressIn("dorod3o-another", "dorod3o-set-up-another");
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::setup);
  brain.scriptNext(Brain::Route::simulate, {.status = 429});
  runExperience(page);
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  // The first run's record is still in the session, which is why the page shows the report and not
  // the setup.
  EXPECT_EQ(page.session().experience()->id(), "experience-1");
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-update", "dorod3o-error").get_text(), "The Dorod 3O Brain is busy. Try again later.");
}

// Here the simulation succeeds and its read-back gets the 503, so there is a report to show but no
// proof that it was saved.
TEST_F(Dorod3oPageTest, AnUnverifiedSaveIsRetriedFromTheReport) {
  Dorod3oPage& page = open();
  brain.scriptNext(Brain::Route::experience, {.status = 503});
  runExperience(page);
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  EXPECT_TRUE(testing::showsText(row("dorod3o-report"), "Save not verified"));
  pressIn("dorod3o-report", "dorod3o-verify-save");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.session().saveVerified(); }, "the read-back"));
  testing::pumpFrame(window_);
  EXPECT_TRUE(testing::showsText(row("dorod3o-report"), "Saved experience verified"));
  EXPECT_EQ(brain.requests(Brain::Route::simulate).size(), 1u) << "only the read-back again";
  // One refused read-back and one retry; the simulation itself was not repeated.
  EXPECT_EQ(brain.requests(Brain::Route::experience).size(), 2u);
}

TEST_F(Dorod3oPageTest, TheBackgroundCancelsARunAndReturnsToWhatThePageHeld) {
  Dorod3oPage& page = open();
  brain.scriptNext(Brain::Route::simulate, {.hold = "run"});
  // The run is started by hand: runExperience waits until the session is idle, which a held reply
  // would prevent.
  agree();
  pressIn("dorod3o-setup", "dorod3o-run");
  // Waiting until the Brain holds the request makes sure that the cancellation meets a run already
  // under way.
  ASSERT_TRUE(testing::pumpUntil([&] { return brain.heldCount("run") == 1; }, "the run reached the Brain"));
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::chamber);
  EXPECT_TRUE(testing::showsText(row("dorod3o-chamber"), "Contacting the Dorod 3O Brain\u2026"));
  EXPECT_TRUE(testing::maybeFind(row("dorod3o-busy"), "dorod3o-cancel"));

  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  testing::pump();
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::setup) << "no report yet";
  EXPECT_FALSE(page.session().busy());
  EXPECT_EQ(message(page), kCanceled);
  brain.release("run");
  testing::pump();
  ASSERT_TRUE(testing::pumpUntil([&] { return brain.requests(Brain::Route::simulate).size() == 1; }, "the held reply"));
  testing::pump();
  // The reply was released after the cancellation, so it must not bring a report into a session
  // that has given up on it.
  EXPECT_FALSE(page.session().experience()) << "the late reply changed nothing";

  // With a report in hand, the page goes back to it.
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  runExperience(page);
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  // Copied as a string, to compare with whatever experience the session holds after the second
  // cancellation.
  const std::string held = page.session().experience()->id();
  pressIn("dorod3o-another", "dorod3o-set-up-another");
  brain.scriptNext(Brain::Route::simulate, {.hold = "again"});
  // Consent ticked for the earlier run still counts, so the button works without another agree().
  pressIn("dorod3o-setup", "dorod3o-run");
  ASSERT_TRUE(testing::pumpUntil([&] { return brain.heldCount("again") == 1; }, "the second run reached the Brain"));
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_WITHDRAWN);
  testing::pump();
  // The first cancellation ended in the setup because there was no experience; this one finds the
  // earlier report and returns to it.
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  EXPECT_EQ(page.session().experience()->id(), held);
  brain.release("again");
}

TEST_F(Dorod3oPageTest, CancelRequestLeavesTheChamber) {
  Dorod3oPage& page = open();
  brain.scriptNext(Brain::Route::simulate, {.hold = "run"});
  agree();
  pressIn("dorod3o-setup", "dorod3o-run");
  ASSERT_TRUE(testing::pumpUntil([&] { return brain.heldCount("run") == 1; }, "the run reached the Brain"));
  // Questions to the Brain are blocked while a run is pending.
  EXPECT_FALSE(inRow<Gtk::Button>("dorod3o-brain", "dorod3o-brain-send").is_sensitive()) << "busy";
  pressIn("dorod3o-busy", "dorod3o-cancel");
  EXPECT_EQ(page.phase(), Dorod3oPage::MicroPhase::setup);
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-update", "dorod3o-error").get_text(), kCanceled);
  EXPECT_EQ(testing::maybeFind(window_, "dorod3o-busy"), nullptr);
  brain.release("run");
}

TEST_F(Dorod3oPageTest, ABrainQuestionFromTheReportCarriesTheExperiencesScenario) {
  Dorod3oPage& page = open();
  runExperience(page);
  pressIn("dorod3o-another", "dorod3o-set-up-another");
  choose("dorod3o-group", "Potentially harmful");
  // A failed run leaves the previous report up, with other settings in the setup.
  brain.scriptNext(Brain::Route::simulate, {.status = 500});
  runExperience(page);
  ASSERT_EQ(page.phase(), Dorod3oPage::MicroPhase::report);
  // The test depends on this difference: the setup now names Influenza virus while the report is
  // about another entity. Were they the same, the scenario checks below could not tell which one
  // was sent.
  ASSERT_EQ(page.scenario().entityName(), "Influenza virus");

  // Unanswered, the question stays in its field for another try.
  brain.scriptNext(Brain::Route::query, {.status = 503});
  testing::typeInto(inRow<ui::MultilineTextField>("dorod3o-brain", "dorod3o-brain-question"), "What happened before?");
  pressIn("dorod3o-brain", "dorod3o-brain-send");
  ASSERT_TRUE(testing::pumpUntil([&] { return message(page) == "The Dorod 3O Brain is unavailable. Try again later."; },
                                 "the refusal"));
  testing::pumpFrame(window_);
  EXPECT_EQ(inRow<ui::MultilineTextField>("dorod3o-brain", "dorod3o-brain-question").controller().text(),
            "What happened before?");
  pressIn("dorod3o-brain", "dorod3o-brain-send");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.session().brainAnswer().has_value(); }, "the answer"));
  testing::pumpFrame(window_);
  // Index 0 is the question refused with 503, index 1 the one that was answered.
  const platform::Json asked = brain.requests(Brain::Route::query).at(1).json();
  EXPECT_EQ(asked["entity_id"], "white-blood-cell");
  EXPECT_EQ(asked["environment"], "Bloodstream");
  EXPECT_EQ(asked["question"], "What happened before?");
  EXPECT_TRUE(testing::maybeFind(row("dorod3o-brain"), "dorod3o-brain-answer"));
  EXPECT_EQ(inRow<ui::MultilineTextField>("dorod3o-brain", "dorod3o-brain-question").controller().text(), "")
      << "answered: the field is emptied";

  // A question that is too short is refused before anything is sent, and stays in the field.
  auto& interview = inRow<ui::MultilineTextField>("dorod3o-interview", "dorod3o-interview-question");
  testing::typeInto(interview, "?");
  pressIn("dorod3o-interview", "dorod3o-interview-send");
  testing::pump();
  // The refusal comes from the page's side, so the interview route has seen no request at all.
  EXPECT_TRUE(brain.requests(Brain::Route::interview).empty());
  EXPECT_EQ(inRow<ui::MultilineTextField>("dorod3o-interview", "dorod3o-interview-question").controller().text(), "?");
  EXPECT_EQ(inRow<Gtk::Label>("dorod3o-update", "dorod3o-error").get_text(), "Enter a longer question.");
}

TEST_F(Dorod3oPageTest, AnInterviewJoinsTheReportAndTheConnectionIsDescribed) {
  Dorod3oPage& page = open();
  runExperience(page);
  auto& field = inRow<ui::MultilineTextField>("dorod3o-interview", "dorod3o-interview-question");
  // Typed with spaces around it; the check below looks for the words without them.
  testing::typeInto(field, "  Why did it slow down?  ");
  pressIn("dorod3o-interview", "dorod3o-interview-send");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.session().interviews().size() == 1; }, "the interview"));
  testing::pumpFrame(window_);
  Gtk::Widget& interview = row("dorod3o-interview");
  EXPECT_TRUE(testing::showsText(interview, "Why did it slow down?"));
  EXPECT_TRUE(testing::maybeFind(interview, "dorod3o-interview-answer-0"));

  // Set before the check is pressed, so that the status lists just these two and the page adds its
  // note about response history.
  brain.setCapabilities({"simulate", "query"});
  pressIn("dorod3o-connection", "dorod3o-check-brain");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.session().status().has_value(); }, "the status"));
  testing::pumpFrame(window_);
  Gtk::Widget& connection = row("dorod3o-connection");
  EXPECT_TRUE(testing::showsText(connection, "Capabilities: simulate, query"));
  EXPECT_TRUE(testing::showsText(connection, "Full response history requires the matching backend update."));
}

// The setup and a report in each presentation, every text readable.
TEST(Dorod3oPageScreenshotTest, TheSetupAndAReportInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // TestBody is pure virtual in gtest, so the fixture needs this empty override to be created by
    // hand. Its setup is done in constructors, so no SetUp call is missing. A new window and
    // account are made for each look and destroyed before the next.
    struct Shown : Dorod3oPageTest {
      explicit Shown(const testing::PresentationCase& look) : Dorod3oPageTest(look) {}
      void TestBody() override {}
    } shown(look);
    Dorod3oPage& page = shown.open();
    testing::pumpFrame(shown.window_);
    testing::saveScreenshot(shown.window_.window(), look.screenshotName("dorod3o-setup-360x720"));
    shown.runExperience(page);
    (void)shown.row("dorod3o-report");
    // row() has just scrolled the report into view; a frame must be drawn before the picture is
    // taken.
    testing::pumpFrame(shown.window_);
    testing::saveScreenshot(shown.window_.window(), look.screenshotName("dorod3o-report-360x720"));
  }
}

}  // namespace
}  // namespace diro::university::test
