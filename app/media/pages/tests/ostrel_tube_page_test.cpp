// The lesson screen as a user meets it: searching a topic, choosing a reading length, reading
// the lesson, asking Ostrel, saving the lesson and opening it again, against the loopback
// backend through a signed-in account, with the notes on real files.

#include "ostrel_tube_page_fixture.h"
#include "tube_selectable_text.h"

#include <diro/media/ostrel_tube_note_text.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/text_helpers.h>
#include <diro/testing/readable_text.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtkmm/label.h>

#include <filesystem>
#include <fstream>

namespace diro::media::testing {
namespace {

using diro::testing::FakeFirebaseBackend;
namespace fs = std::filesystem;

// The texts of the document's rows in list order (each row scrolled to in turn).
std::vector<std::string> documentTexts(Gtk::Widget& window, DiroOstrelTubePage& page) {
  // Positions in this vector count document rows only, so they differ from model indices whenever
  // other rows stand before them.
  std::vector<std::string> texts;
  ui::ListModel& model = page.list().model();
  for (int i = 0; i < model.count(); ++i) {
    const std::string key = model.keyAt(i);
    // rfind with a start of 0 can match only at the very beginning, so this is a prefix test: rows
    // of the search view or the conversation are passed over.
    if (key.rfind("tube-document-", 0) != 0) continue;
    texts.push_back(screen::textOf(screen::findRow(window, key)));
  }
  return texts;
}

// Index of the first row that contains the text anywhere in it. A missing text marks the test as
// failed without stopping it; that matters because the returned -1 would otherwise satisfy an
// EXPECT_LT as its left side.
std::ptrdiff_t positionOf(const std::vector<std::string>& texts, const std::string& text) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].find(text) != std::string::npos) return static_cast<std::ptrdiff_t>(i);
  }
  ADD_FAILURE() << "No row shows " << text;
  return -1;
}

// Reads the field's controller, so the result is the question as the page holds it, whatever part
// of the list is in view.
std::string questionText(Gtk::Widget& window) {
  return screen::find<ui::MultilineTextField>(window, "ostrel-tube-question-field", ui::Reach::all).controller().text();
}

// Adds the two lesson actions that several tests repeat. Neither waits for its outcome, so a
// caller follows up with waitForText or pumpUntil.
class OstrelTubeLessonTest : public OstrelTubePageTest {
 protected:
  void askInPanel(const std::string& question) {
    Gtk::Widget& panel = screen::findRow(window_, "ostrel-tube/conversation", 1);
    screen::typeInto(screen::find(panel, "ostrel-tube-question-field-input"), question);
    // Lets the main loop handle the typed text before the button is pressed, so the press meets
    // the question already entered.
    screen::pump();
    pressInRow("ostrel-tube/conversation", "ostrel-tube-ask");
  }
  // The number in the key is the row's place in the list, so this holds for the document made from
  // the fixture's lesson. A row added above the save button shifts it.
  void saveLesson() { pressInRow("tube-document-1/4", "ostrel-tube-save"); }
};

// One continuous visit: each stage starts from what the one before left on screen. The ASSERT
// lines therefore guard the waits and the sizes that later lines depend on, while EXPECT covers
// details that can fail alone.
TEST_F(OstrelTubeLessonTest, SearchesReadsAsksSavesAndOpensTheSavedLesson) {
  DiroOstrelTubePage& page = open();
  ASSERT_TRUE(waitForText("What would you like to understand?"));
  // open() gives the client no selector by default, which is what brings up this line. The sign-in
  // line stays away because an account is present.
  EXPECT_TRUE(shows("UL personalization is unavailable in this session."));
  EXPECT_FALSE(shows("Sign in to use OstrelTube and view your local tube notes."));

  readLesson();
  ASSERT_EQ(requestsOf("search").size(), 1u);
  EXPECT_EQ(requestsOf("search")[0]["query"], "leaves");
  const std::vector<Json> lessons = requestsOf("lesson");
  ASSERT_EQ(lessons.size(), 1u);
  EXPECT_EQ(lessons[0]["videoId"], kVideoId);
  EXPECT_EQ(lessons[0]["topic"], "leaves");
  EXPECT_EQ(lessons[0]["version"], "short");
  // Without a selector the context is an empty object, yet the owner still names the signed-in
  // account.
  EXPECT_EQ(lessons[0]["ul"], Json({{"owner", "firebase:" + account_.uid}, {"context", Json::object()}}));

  page.list().jumpToOffset(0);
  screen::pumpFrame(window_);
  screen::saveScreenshot(window_.window(), "ostrel-tube-lesson-360x720");

  // The quote section stands after the recall questions; the other section keeps its place.
  const std::vector<std::string> texts = documentTexts(window_, page);
  // Neighbours are compared in pairs, so a new row between two of them does no harm; only a change
  // of order does. documentTexts has to scroll through the whole list to collect these, which
  // moves the view.
  EXPECT_LT(positionOf(texts, "How leaves make sugar"), positionOf(texts, "Catching light"));
  EXPECT_LT(positionOf(texts, "Catching light"), positionOf(texts, "Carry these ideas with you"));
  EXPECT_LT(positionOf(texts, "Carry these ideas with you"), positionOf(texts, "Recall and reflect"));
  EXPECT_LT(positionOf(texts, "Recall and reflect"), positionOf(texts, "Greatest quotes"));
  EXPECT_LT(positionOf(texts, "Greatest quotes"), positionOf(texts, "Inspired by How leaves catch light"));
  // Only the presence of the transcript row is checked here, not its place among the others.
  EXPECT_GE(positionOf(texts, "Full transcript"), 0);

  // Has to come before the question is sent. With the reply held, the list can be moved to its top
  // first, so the later scroll to the end can only come from the answer.
  account_.backend.holdNext("ostrelTube");
  askInPanel("Which pigment?");
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.heldCount("ostrelTube") == 1; }, "the answer is held"));
  // The answer scrolls the screen to its end, wherever the reader was.
  page.list().jumpToOffset(0);
  account_.backend.release("ostrelTube");
  ASSERT_TRUE(waitForText("Chlorophyll does."));
  // An adjustment's value can go no higher than upper minus page size. With an upper of 2000 and a
  // page of 720 that is 1280, and the slack of 34 accepts anything from 1246 on. The check is
  // polled because the scroll may take several frames.
  const Glib::RefPtr<Gtk::Adjustment> scrolled = page.list().get_vadjustment();
  // (The list's bottom padding may stay below.)
  EXPECT_TRUE(screen::pumpUntil([&] { return scrolled->get_value() >= scrolled->get_upper() - scrolled->get_page_size() - 34; },
                                "the end of the conversation in view"))
      << scrolled->get_value() << " of " << scrolled->get_upper() << " - " << scrolled->get_page_size();
  EXPECT_TRUE(shows("You"));
  EXPECT_TRUE(shows("Ostrel"));
  const std::vector<Json> asks = requestsOf("followup");
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0]["question"], "Which pigment?");
  // The first question has no earlier exchange, so its history is just the continuity turn taken
  // from the lesson, in the assistant's role. The question itself travels in its own field and is
  // not repeated in the history.
  ASSERT_EQ(asks[0]["history"].size(), 1u);
  EXPECT_EQ(asks[0]["history"][0]["role"], "assistant");
  EXPECT_EQ(asks[0]["history"][0]["content"], page.continuityTurn()->content);
  EXPECT_EQ(page.continuityTurn()->content.rfind("How leaves make sugar\nPlants turn sunlight", 0), 0u);
  // A question that was answered leaves the field; one that failed stays there, as
  // AFailureKeepsWhatItsOperationDidNotClear checks.
  EXPECT_EQ(questionText(window_), "");

  saveLesson();
  ASSERT_TRUE(waitForText("Saved on this device"));
  EXPECT_FALSE(sensitive("ostrel-tube-save"));
  // The notes are loaded through a newly made store rather than the one the page used, so the
  // check doesn't lean on anything the page's store keeps in memory.
  const std::vector<DiroProductivityNote> notes = platform::runUntilComplete(makeStore(client_)->loadAll());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "How leaves make sugar");
  // The expected text comes from tubeNoteText itself, so this proves that the page passed the
  // right lesson, version and topic. The opening lines of the format are checked further down, on
  // the opened note.
  EXPECT_EQ(notes[0].text, tubeNoteText(*page.lesson(), "short", "leaves"));

  press("ostrel-tube-saved");
  ASSERT_TRUE(waitForText("Text notes saved on this device."));
  EXPECT_EQ(screen::find<Gtk::Button>(window_, "ostrel-tube-results").get_tooltip_text(), "Back");
  // The note's id is part of both keys and is known only once the note is saved, so it is taken
  // from the loaded note.
  pressInRow("saved-tubes/note:" + notes[0].id, "ostrel-tube-note-" + notes[0].id);
  ASSERT_TRUE(waitForText("Back to saved tubes"));
  EXPECT_EQ(screen::find<Gtk::Label>(window_, "ostrel-tube-saved-note-heading").get_text(), "How leaves make sugar");
  EXPECT_EQ(std::string(screen::find<Gtk::Label>(window_, "ostrel-tube-saved-note-body").get_text()).rfind("Short tube\nTopic: leaves", 0),
            0u);

  // Back from the note shows the list again; Back from the list, the last search's results.
  press("ostrel-tube-saved-back");
  ASSERT_TRUE(waitForText("Text notes saved on this device."));
  press("ostrel-tube-results");
  ASSERT_TRUE(waitForText("Choose a reading"));
  // The results view is where the way back ends, so the button must be absent, not merely
  // insensitive.
  EXPECT_EQ(screen::maybeFind(window_, "ostrel-tube-results"), nullptr);
}

TEST_F(OstrelTubeLessonTest, ClosingTheReadingLengthDialogSendsNothing) {
  open();
  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  ASSERT_TRUE(waitForText("Choose a reading"));
  const std::string card = "ostrel-tube-video-" + std::string(kVideoId);
  const std::string row = "tube-results/" + std::string(kVideoId);

  pressInRow(row, card);
  ASSERT_TRUE(waitForText("How would you like to read?"));
  EXPECT_TRUE(shows("A focused reading of the central ideas and takeaways."));
  EXPECT_TRUE(shows("A fuller reading with explanations, examples and connections."));
  // The page counts as busy while the dialog is open. That is why waiting for readiness after each
  // way of closing shows that the page has dealt with the choice.
  EXPECT_FALSE(page_->ready());
  press("ostrel-tube-reading-cancel");
  ASSERT_TRUE(waitUntilReady());

  // Tapping beside the dialog closes it the same way.
  pressInRow(row, card);
  ASSERT_TRUE(waitForText("How would you like to read?"));
  // In the 360 by 720 window this point lies 4 pixels from the left edge and 10 above the bottom,
  // beside the dialog.
  screen::clickAt(window_, {4, 710});
  ASSERT_TRUE(waitUntilReady());
  EXPECT_FALSE(shows("How would you like to read?"));

  // Checked once after both closings: no lesson was requested, and the results are still there
  // with a card that can be pressed again.
  EXPECT_TRUE(requestsOf("lesson").empty());
  EXPECT_TRUE(shows("Choose a reading"));
  EXPECT_TRUE(sensitive(card));
}

TEST_F(OstrelTubeLessonTest, AnotherAccountSignedInWhileALessonIsPreparedEndsTheScreen) {
  DiroOstrelTubePage& page = open();
  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  ASSERT_TRUE(waitForText("Choose a reading"));
  // Set only after the results have arrived, because the search goes through the same function and
  // would otherwise be the call that is held.
  account_.backend.holdNext("ostrelTube");
  pressInRow("tube-results/" + std::string(kVideoId), "ostrel-tube-video-" + std::string(kVideoId));
  press("ostrel-tube-long-version");
  ASSERT_TRUE(waitForText("Preparing your long reading…"));
  // The account may change only once the request has reached the backend; otherwise the test would
  // not cover a reply that is already on its way.
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.heldCount("ostrelTube") == 1; }, "the lesson is held"));

  signInAsAnother();
  ASSERT_TRUE(waitForText("This OstrelTube session has ended. Reopen it to continue."));
  EXPECT_TRUE(page.ended());
  EXPECT_FALSE(shows("Preparing your long reading…"));
  EXPECT_FALSE(client_->isCurrent());

  // The lesson that arrives late is dropped.
  account_.backend.release("ostrelTube");
  // Something that must not happen gives no event to wait for, so the loop runs for a fixed time
  // in which a late lesson could wrongly appear.
  settleFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(page.lesson());
  EXPECT_FALSE(shows("A READING WITH OSTREL"));
  EXPECT_EQ(page.notice(), "This OstrelTube session has ended. Reopen it to continue.");
  // Shown although another account is signed in: the page belongs to the session it was opened
  // with and does not pass to the new account.
  EXPECT_TRUE(shows("Sign in to use OstrelTube and view your local tube notes."));

  // Only About still does anything.
  EXPECT_FALSE(sensitive("ostrel-tube-search"));
  EXPECT_FALSE(sensitive("ostrel-tube-saved"));
  EXPECT_FALSE(sensitive("ostrel-tube-search-field"));
  press("ostrel-tube-info");
  ASSERT_TRUE(waitForText("Video knowledge, in your language"));
  press("ostrel-tube-about-close");
  // The one request is the lesson that was held. The page did not ask again on behalf of the new
  // account.
  EXPECT_EQ(requestsOf("lesson").size(), 1u);
}

TEST_F(OstrelTubeLessonTest, AFailureKeepsWhatItsOperationDidNotClear) {
  open();
  // An empty topic reaches the client, whose refusal is the notice.
  press("ostrel-tube-search");
  ASSERT_TRUE(waitForText("Enter a topic from 1 to 100 characters."));
  // The refusal comes before anything is sent, so the backend has seen no request at all.
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(shows("Choose a reading"));

  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  ASSERT_TRUE(waitForText("Choose a reading"));
  EXPECT_FALSE(shows("Enter a topic from 1 to 100 characters."));
  // Applies to the next call only, so the second attempt at the same lesson further down gets the
  // normal reply.
  account_.backend.scriptNext("ostrelTube", FakeFirebaseBackend::callableError("NOT_FOUND", "gone"));
  pressInRow("tube-results/" + std::string(kVideoId), "ostrel-tube-video-" + std::string(kVideoId));
  press("ostrel-tube-short-version");
  ASSERT_TRUE(waitForText("This transcript is no longer available. Choose another title or try again."));
  // A failed lesson leaves the search results in place, so the user can choose again without
  // searching.
  EXPECT_TRUE(shows("Choose a reading"));
  ASSERT_TRUE(waitUntilReady());

  chooseShortReading();
  // Starting the next operation clears the notice left by the failed one.
  EXPECT_FALSE(shows("This transcript is no longer available. Choose another title or try again."));
  account_.backend.scriptNext("ostrelTube", FakeFirebaseBackend::callableError("RESOURCE_EXHAUSTED", "slow down"));
  askInPanel("Why green?");
  ASSERT_TRUE(waitForText("OstrelTube is temporarily at its limit. Please try again later."));
  // A refused question stays in the field and adds no turn to the conversation, so the user can
  // press Ask again without retyping.
  EXPECT_EQ(questionText(window_), "Why green?");
  EXPECT_TRUE(page_->conversation().empty());
  EXPECT_TRUE(sensitive("ostrel-tube-ask"));
  // While a lesson is shown, notices stand in the conversation panel, not above the lesson.
  EXPECT_EQ(page_->list().model().indexOfKey("ostrel-tube/notice"), std::nullopt);
}

TEST_F(OstrelTubeLessonTest, ASaveThatFailsKeepsTheNotebookAndTheButton) {
  open();
  readLesson();
  // A notebook that is not private is refused, and left as it was.
  const fs::path notebook = store_->notebook();
  // No note has been saved yet, so the test makes the directory itself instead of counting on the
  // store to have done so.
  fs::create_directories(notebook.parent_path());
  { std::ofstream(notebook) << "{}"; }
  // Replaces the whole mode with 0644, whatever the umask gave the new file. The read bits for
  // group and others are what make the notebook not private.
  fs::permissions(notebook, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  saveLesson();
  ASSERT_TRUE(waitForText("This tube could not be saved. Your existing notes were kept. Try again."));
  ASSERT_TRUE(waitUntilReady());
  EXPECT_TRUE(shows("Save tube"));
  EXPECT_TRUE(sensitive("ostrel-tube-save"));
  // Reads the raw file instead of going through the store, so the comparison covers its exact
  // content.
  std::ifstream kept(notebook);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{}");
}

TEST_F(OstrelTubeLessonTest, TheSourceAndTheStudiesOpenOutsideAndAFailureIsANotice) {
  // The opener captures this by reference, so changing it later switches the behaviour of the
  // opener the page already holds.
  bool failing = false;
  Opening opening;
  // The co_return makes this a coroutine, so the exception goes to the task's promise instead of
  // straight out of the call. The address is taken by value, which gives the coroutine its own
  // copy.
  opening.opener = [this, &failing](std::string address) -> platform::Task<void> {
    if (failing) throw StateError("No browser.");
    opened_.push_back(address);
    co_return;
  };
  open(opening);
  readLesson();
  // The source button is in the last document row, just before the conversation row that ends the
  // list. With 15 rows in the model the key ends in 13. Counting from the end keeps this right
  // when the document's length changes.
  pressInRow("tube-document-1/" + std::to_string(page_->list().model().count() - 2), "ostrel-tube-open-source");
  ASSERT_TRUE(screen::pumpUntil([&] { return opened_.size() == 1; }, "the source opens"));
  EXPECT_EQ(opened_[0], "https://www.youtube.com/watch?v=" + std::string(kVideoId));

  failing = true;
  pressInRow("tube-document-1/" + std::to_string(page_->list().model().count() - 2), "ostrel-tube-open-source");
  ASSERT_TRUE(waitForText("The source could not be opened. Please try again."));
  EXPECT_TRUE(screen::showsText(screen::findRow(window_, "ostrel-tube/conversation"),
                                "The source could not be opened. Please try again."));

  failing = false;
  press("ostrel-tube-info");
  ASSERT_TRUE(waitForText("Video knowledge, in your language"));
  press("ostrel-tube-study-retrieval");
  press("ostrel-tube-study-spacing");
  // Both studies are pressed without a wait in between, so the checks below also rely on the
  // openings being recorded in the order of the presses.
  ASSERT_TRUE(screen::pumpUntil([&] { return opened_.size() == 3; }, "both studies open"));
  EXPECT_EQ(opened_[1], "https://pubmed.ncbi.nlm.nih.gov/21252317/");
  EXPECT_EQ(opened_[2], "https://pubmed.ncbi.nlm.nih.gov/21574747/");
  EXPECT_TRUE(shows("Video knowledge, in your language"));
}

// A missing opener ends in the same notice as one that throws, and the page is ready again
// afterwards.
TEST_F(OstrelTubeLessonTest, WithoutASourceOpenerTheSourceIsANotice) {
  Opening opening;
  opening.withOpener = false;
  open(opening);
  readLesson();
  pressInRow("tube-document-1/" + std::to_string(page_->list().model().count() - 2), "ostrel-tube-open-source");
  ASSERT_TRUE(waitForText("The source could not be opened. Please try again."));
  EXPECT_TRUE(page_->ready());
}

TEST_F(OstrelTubeLessonTest, TheConversationShowsTheLastTwentyEntriesAndTheClientTheLastTenTurns) {
  open();
  readLesson();
  for (int i = 1; i <= 11; ++i) {
    const std::string question = "Question " + std::to_string(i);
    // Captures the round by value, since the backend calls this later. Each answer carries its own
    // number, which makes the dropped and kept turns recognisable below.
    answer_ = [i](const Json&) { return FakeFirebaseBackend::result(chatReply("Answer " + std::to_string(i))); };
    askInPanel(question);
    // Each round adds a question and an answer, up to the limit: 2 after the first, 20 after the
    // tenth and still 20 after the eleventh. In that last round the size no longer changes, so
    // readiness has to mark the end.
    ASSERT_TRUE(screen::pumpUntil([&] { return page_->conversation().size() == std::min(2u * i, 20u) && page_->ready(); },
                                  question));
  }
  const std::vector<DiroOstrelTubeTurn> shownTurns = page_->conversation();
  ASSERT_EQ(shownTurns.size(), 20u);
  // Eleven rounds make 22 entries, so the oldest two, Question 1 and Answer 1, have gone.
  EXPECT_EQ(shownTurns.front().content, "Question 2");
  EXPECT_EQ(shownTurns.back().content, "Answer 11");
  Gtk::Widget& panel = screen::findRow(window_, "ostrel-tube/conversation");
  // Entry keys count from 0, so twenty entries end at 19.
  EXPECT_NE(screen::maybeFind(panel, "ostrel-tube-entry-19"), nullptr);
  EXPECT_EQ(screen::maybeFind(panel, "ostrel-tube-entry-20"), nullptr);

  // The eleventh question's history held the continuity turn and all twenty entries; the client
  // sent the last ten of them.
  const Json history = requestsOf("followup").back()["history"];
  // Of those 21 turns the last ten are five pairs, Question 6 to Answer 10. The continuity turn is
  // the oldest, so it is among those left out.
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history.front()["content"], "Question 6");
  EXPECT_EQ(history.back()["content"], "Answer 10");
}

TEST_F(OstrelTubeLessonTest, AnInitialQueryIsSearchedOnlyWhenItFits) {
  struct Case {
    const char* name;
    std::string query;
    bool searched;
  };
  // Length is counted in UTF-16 units after trimming. The emoji takes two, so 98 letters and the
  // emoji make exactly 100, while 100 letters and the accented letter make 101.
  const Case cases[] = {
      {"100 units after trimming", "  " + std::string(98, 'a') + "\U0001F600  ", true},
      {"101 units", std::string(100, 'a') + "\u00E9", false},
      {"blanks only", "   ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The backend keeps the requests of earlier cases, so each case looks only at what was added
    // since this count.
    const std::size_t before = requestsOf("search").size();
    Opening opening;
    opening.initialQuery = c.query;
    open(opening);
    // When a search is expected, the wait ends as soon as it arrives, within 5 seconds. When none
    // is expected, the full 400 milliseconds pass to give a wrong one time to show.
    platform::pumpMainLoopUntil([&] { return requestsOf("search").size() > before; },
                                std::chrono::milliseconds(c.searched ? 5000 : 400));
    EXPECT_EQ(requestsOf("search").size() - before, c.searched ? 1u : 0u);
    if (c.searched) {
      ASSERT_TRUE(waitForText("Choose a reading"));
      EXPECT_EQ(requestsOf("search").back()["query"], platform::diroTrimmedText(c.query));
    }
    const std::string field = screen::find<ui::TextField>(window_, "ostrel-tube-search-field").controller().text();
    // A query that does not fit is dropped altogether: it is not left in the field for the user to
    // shorten.
    EXPECT_EQ(field, c.searched ? platform::diroTrimmedText(c.query) : "");
    closePage();
  }
}

TEST_F(OstrelTubeLessonTest, WithoutAnAccountOrAStoreTheGatedControlsStayOff) {
  Opening signedOut;
  signedOut.signedIn = false;
  open(signedOut);
  ASSERT_TRUE(waitForText("Sign in to use OstrelTube and view your local tube notes."));
  EXPECT_FALSE(sensitive("ostrel-tube-search"));
  EXPECT_FALSE(sensitive("ostrel-tube-saved"));
  EXPECT_TRUE(sensitive("ostrel-tube-info"));
  closePage();

  // With a local corpus, lessons carry its selection and the search view says nothing of it.
  Opening personal;
  personal.withSelector = true;
  open(personal);
  ASSERT_TRUE(waitForText("What would you like to understand?"));
  EXPECT_FALSE(shows("UL personalization is unavailable in this session."));
  readLesson();
  // The count comes from the selector that makeClient adds on request; without it the context is
  // empty, as the first test shows.
  EXPECT_EQ(requestsOf("lesson").back()["ul"]["context"]["personal_ul_word_count"], 4);
  closePage();

  Opening noStore;
  noStore.withStore = false;
  open(noStore);
  // Without a store the button can still be pressed; it answers with a notice and the search view
  // stays. Saving a lesson, by contrast, is switched off.
  press("ostrel-tube-saved");
  ASSERT_TRUE(waitForText("Local tube notes are unavailable in this session."));
  EXPECT_TRUE(shows("What would you like to understand?"));
  readLesson();
  EXPECT_FALSE(sensitive("ostrel-tube-save"));
}

// The selectable piece in a row of the page's list, when the row is built.
TubeSelectableText* pieceIn(DiroOstrelTubePage& page, const std::string& rowKey) {
  // The key must be in the model, because the optional is dereferenced unchecked. A row that is in
  // the model but not built gives null, and so does a row without a selectable piece.
  Gtk::Widget* row = page.list().builtRow(*page.list().model().indexOfKey(rowKey));
  // A lambda cannot call itself by name unless its type is already known, hence the std::function.
  // The search goes depth first and stops at the first piece.
  std::function<TubeSelectableText*(Gtk::Widget&)> search = [&](Gtk::Widget& widget) -> TubeSelectableText* {
    if (auto* piece = dynamic_cast<TubeSelectableText*>(&widget)) return piece;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) {
        if (TubeSelectableText* found = search(*child)) return found;
      }
    }
    return nullptr;
  };
  return row ? search(*row) : nullptr;
}

TEST_F(OstrelTubeLessonTest, TheSelectionKeepsTheRowOfThePieceThatOwnsIt) {
  DiroOstrelTubePage& page = open();
  readLesson();
  const std::string introduction = "tube-document-1/6";
  const std::string takeaway = "tube-document-1/10";  // after the section and the takeaways' heading
  GtkWidget* window = GTK_WIDGET(window_.window().gobj());
  // A drag of the pointer across the start of the piece's text selects it; a click, a caret.
  auto dragAcross = [&](const std::string& rowKey) {
    screen::findRow(window_, rowKey, 0.3);
    // Looked up again on each use instead of being kept, since the list may drop or rebuild a
    // row's widgets while it scrolls.
    TubeSelectableText& piece = *pieceIn(page, rowKey);
    const screen::WindowPoint middle = screen::pointOnScreen(piece);
    // The point given is the middle of the piece, so half its size leads back to its top left
    // corner. A piece 300 wide with its middle at 180 starts at 30, and the drag then runs from 32
    // to 120, 10 pixels below the top edge.
    const double left = middle.x - piece.get_allocated_width() / 2.0;
    const double y = middle.y - piece.get_allocated_height() / 2.0 + 10;
    screen::input::movePointer(window, {left + 2, y});
    screen::input::buttonDown(window);
    screen::input::movePointer(window, {left + 40, y});
    screen::input::movePointer(window, {left + 90, y});
    screen::input::buttonUp(window);
    screen::pump();
  };
  auto clickInto = [&](const std::string& rowKey) {
    screen::findRow(window_, rowKey, 0.3);
    // Press and release fall on the same point, so this places a caret and leaves no text
    // selected.
    screen::clickAt(window_, screen::pointOnScreen(*pieceIn(page, rowKey)));
    screen::pump();
  };

  dragAcross(introduction);
  ASSERT_TRUE(pieceIn(page, introduction)->ownsSelection());
  // At the end of the document the introduction's row is still there, with its selection.
  screen::findRow(window_, "ostrel-tube/conversation");
  ASSERT_NE(pieceIn(page, introduction), nullptr);
  EXPECT_TRUE(pieceIn(page, introduction)->ownsSelection());

  // Words selected in a takeaway make it the owner.
  dragAcross(takeaway);
  EXPECT_TRUE(pieceIn(page, takeaway)->ownsSelection());
  // Once it no longer owns the selection, the introduction's row may be dropped by the list, so
  // null is accepted here. If it is still built, it must have given the selection up.
  TubeSelectableText* former = pieceIn(page, introduction);
  if (former) EXPECT_FALSE(former->ownsSelection());

  // A caret in the takeaway gives the ownership up.
  clickInto(takeaway);
  EXPECT_FALSE(pieceIn(page, takeaway)->ownsSelection());
}

TEST_F(OstrelTubeLessonTest, TheFieldsCountTheirCharactersAndGiveUpTheKeyboard) {
  open();
  type("ostrel-tube-search-field", "leaves");
  EXPECT_EQ(screen::find<Gtk::Label>(window_, "ostrel-tube-search-field-counter").get_text(), "6/100");
  Gtk::Widget& search = screen::find(window_, "ostrel-tube-search-field-input");
  ASSERT_TRUE(search.has_focus());
  // A tap beside the field takes the focus (and the keyboard) away.
  screen::tap(screen::find(screen::findRow(window_, "ostrel-tube/search"), "ostrel-tube-search-headline"));
  // Checks the input widget itself, which stays valid because the tap neither scrolls the list nor
  // changes the view.
  EXPECT_FALSE(search.has_focus());

  press("ostrel-tube-search");
  chooseShortReading();
  Gtk::Widget& panel = screen::findRow(window_, "ostrel-tube/conversation", 1);
  screen::typeInto(screen::find(panel, "ostrel-tube-question-field-input"), "Why?");
  EXPECT_EQ(screen::find<Gtk::Label>(panel, "ostrel-tube-question-field-counter").get_text(), "4/4000");
  Gtk::Widget& question = screen::find(panel, "ostrel-tube-question-field-input");
  ASSERT_TRUE(question.has_focus());
  // A finger dragging the screen puts the keyboard away.
  Gtk::Widget& list = page_->list();
  const screen::WindowPoint middle = screen::pointOnScreen(list);
  // The finger moves down by 200 pixels, from 150 above the middle to 50 below it. The panel is at
  // the end of the list, so this is the direction in which the list still has room to move.
  screen::swipe(list, 1, {middle.x, middle.y - 150}, {middle.x, middle.y + 50}, 1000, 300);
  screen::pump();
  EXPECT_FALSE(question.has_focus());
  // Losing the focus must not cost the user the draft.
  EXPECT_EQ(questionText(window_), "Why?");
}

TEST_F(OstrelTubeLessonTest, OtherInputsCloseTheOldClientAndStartOver) {
  DiroOstrelTubePage& page = open();
  readLesson();
  // This shared pointer keeps the former client alive after the page lets go of it, so its state
  // can still be asked for below.
  std::shared_ptr<DiroOstrelTubeClient> old = client_;
  std::shared_ptr<DiroOstrelTubeClient> fresh = makeClient();
  // The new store is bound to the new client; a store tied to the old one would belong to a
  // session the page is about to close.
  page.replaceInputs({.client = fresh, .noteStore = makeStore(fresh), .accountController = account_.controller});
  ASSERT_TRUE(waitForText("What would you like to understand?"));
  EXPECT_FALSE(old->isCurrent());
  EXPECT_TRUE(page.ready());
  EXPECT_FALSE(page.lesson());
  // The topic outlives the change of inputs, while the results and the lesson found with the old
  // client are gone.
  EXPECT_EQ(page.topic(), "leaves");
  EXPECT_FALSE(shows("Choose a reading"));
}

TEST_F(OstrelTubeLessonTest, AReplyAfterOtherInputsOrAfterTheScreenWentIsDropped) {
  DiroOstrelTubePage& page = open();
  account_.backend.holdNext("ostrelTube");
  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.heldCount("ostrelTube") == 1; }, "the search is held"));
  std::shared_ptr<DiroOstrelTubeClient> fresh = makeClient();
  page.replaceInputs({.client = fresh, .noteStore = makeStore(fresh), .accountController = account_.controller});
  account_.backend.release("ostrelTube");
  settleFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(shows("Choose a reading"));
  // The late reply is dropped quietly, with no results and no error, and the replaced search does
  // not leave the page busy.
  EXPECT_FALSE(page.notice());
  EXPECT_TRUE(page.ready());

  // A screen closed while its lesson is being built is gone when the lesson arrives.
  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  ASSERT_TRUE(waitForText("Choose a reading"));
  account_.backend.holdNext("ostrelTube");
  pressInRow("tube-results/" + std::string(kVideoId), "ostrel-tube-video-" + std::string(kVideoId));
  press("ostrel-tube-short-version");
  ASSERT_TRUE(screen::pumpUntil([&] { return account_.backend.heldCount("ostrelTube") == 1; }, "the lesson is held"));
  // The page reference taken at the top must not be used from here on; the checks that follow go
  // through the client only.
  closePage();
  EXPECT_FALSE(fresh->isCurrent());
  account_.backend.release("ostrelTube");
  // No expectation follows, because the run itself is the check: a reply that still reached for
  // the closed screen would do so during this time.
  settleFor(std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace diro::media::testing
