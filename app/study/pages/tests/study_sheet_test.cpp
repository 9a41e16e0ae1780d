/*
 * Drives the study sheet from its three ways in, a tapped word, a verse label and a search, and
 * checks what its lists, loads and passage cards then show. SetUp offers the library and opens the
 * Reader, so a test starts at Genesis 1 with its modules ready to download. Stored results are
 * read back by opening DizododavSaved over the same preference store, not from the screen. Tests
 * about timing hold back a library reply or the archive's write queue, act in between and then let
 * go.
 */
#include "study_screen_fixture.h"

#include <diro/platform/completer.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/study/dizododav_saved.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_input.h>
#include <diro/ui/editable_text.h>

#include <gtkmm/expander.h>

namespace diro::study::pages::testing {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

class StudySheetTest : public StudyScreenTest {
 protected:
  // The library is offered before the entry opens, so nothing the entry asks for on its way up can
  // miss a module.
  void SetUp() override {
    offerLibrary();
    open();
  }
  // Studies `text` from the Study view.
  void search(const std::string& text) {
    press(window, "nav-study");
    // Ctrl+A selects what an earlier search left in the field, so the typing replaces it. Without
    // this a second search in the same test would add to the first query.
    diro::testing::pressKey(find(window, "study-query-input"), GDK_KEY_a, GDK_CONTROL_MASK);
    typeInto(find(window, "study-query-input"), text);
    press(window, "study-search");
    waitFor("study-sheet");
  }
  Gtk::ComboBoxText& list(const std::string& key) { return find<Gtk::ComboBoxText>(window, key); }
  bool shows(const std::string& text) {
    // The result of sheet() is dereferenced on each try, so the sheet has to be open for as long
    // as this waits.
    return pumpUntil([&] { return showsText(*sheet(), text); }, text);
  }
  void waitUntilLoaded() {
    // The signal is that both indicators are absent, which is also true before there is a sheet.
    // Call this only after the sheet has appeared, or the wait ends at once.
    EXPECT_TRUE(pumpUntil([&] { return !maybeFind(window, "study-reference-loading") && !maybeFind(window, "study-searching"); },
                          "the study's loads"));
  }
  // The owner's archive writes wait until the returned gate is completed.
  platform::Completer<void> holdArchiveWrites() {
    // Tasks under one key run in turn, so a task that waits for the gate blocks the writes queued
    // behind it. Call this before the action whose write is to be held, and complete the gate
    // before the test ends, because the fixture's destructor waits for the queues to empty.
    platform::Completer<void> gate;
    auto held = platform::KeyedSerialQueues::shared().run(DizododavSaved::storageKey(signedIn.uid),
                                                          [gate]() -> platform::Task<void> { co_await gate; });
    platform::spawn(std::move(held));
    return gate;
  }
};

TEST_F(StudySheetTest, AWordTappedInAVerseStudiesItWithTheDictionaryAndTheLexicon) {
  showLeviticus3();
  tapWord(verseText("3:3:16"), "love");
  waitFor("study-sheet");
  waitUntilLoaded();
  EXPECT_EQ(find<Gtk::Label>(window, "study-sheet-title").get_text(), "love");
  EXPECT_EQ(maybeFind(window, "study-commentary-list"), nullptr) << "a concordance word offers sources, not commentaries";
  EXPECT_TRUE(pumpUntil([&] { return entriesOf(list("study-source-list")).size() == 2; }, "the two sources"));
  EXPECT_EQ(entriesOf(list("study-source-list")),
            (Entries{{"greek-lexicon", "Module greek-lexicon"}, {"bible-dictionary", "Module bible-dictionary"}}));
  EXPECT_EQ(list("study-source-list").get_active_id(), "bible-dictionary") << "the downloaded dictionary";
  // One download is enough: the dictionary comes from the library, while the lexicon is resident
  // in the repository.
  EXPECT_EQ(fake.moduleCalls(), 1u);
  EXPECT_TRUE(shows("Selected Elvar passage"));

  choose(window, "study-type-list", "Concordance");
  // The tapped word carries over to the concordance, so there is no need to choose it again.
  EXPECT_EQ(list("concordance-word-list").get_active_id(), "love");
}

TEST_F(StudySheetTest, TheVerseLabelStudiesTheCommentaryOfItsBook) {
  showLeviticus3();
  studyVerseLabel("3:3:16");
  waitUntilLoaded();
  EXPECT_EQ(find<Gtk::Label>(window, "study-sheet-title").get_text(), "Leviticus 3:16");
  // The id has no book ending: the module offered is elvar-notes-lev, but the list names the
  // commentary as a whole and the verse decides which book's module is loaded.
  EXPECT_EQ(list("study-commentary-list").get_active_id(), "elvar-notes");
  EXPECT_TRUE(shows("Notes on the gift of the Son."));
  EXPECT_TRUE(shows("Historical source reference: Leviticus 3:16 (standard numbering). It may differ from the selected "
                    "Elvar passage."));

  // Another commentary is loaded for the same verse and remembered for the next visit.
  choose(window, "study-commentary-list", "Classic Commentary");
  EXPECT_TRUE(shows("Classic words on the gift."));
  // Polled because the text may be on screen before the preference is written.
  EXPECT_TRUE(pumpUntil([&] { return preferences.getString(kDizododavCommentaryKey) == "classic-commentary"; },
                        "the remembered commentary"));
}

TEST_F(StudySheetTest, AnotherCommentaryDropsTheLoadStillUnderWay) {
  showLeviticus3();
  // The first commentary's load waits and then fails; the second one's goes through.
  fake.backend().holdNext("dizododavLibrary");
  // Hold and script both apply to the next library call, so the first load is kept back and also
  // bound to fail with 503. They must be set before the verse is pressed.
  fake.backend().scriptNext("dizododavLibrary", diro::testing::ScriptedResponse::text("unavailable", 503));
  studyVerseLabel("3:3:16");
  // Wait until the first load is really the one held. Choosing the other commentary sooner could
  // leave its load with the hold and the failure.
  EXPECT_TRUE(pumpUntil([&] { return fake.backend().heldCount("dizododavLibrary") == 1; }, "the held load"));
  choose(window, "study-commentary-list", "Classic Commentary");
  EXPECT_TRUE(shows("Classic words on the gift."));
  // Released only when the second commentary is on screen, so the failure of the first arrives
  // last, when it could do harm by replacing the newer text.
  fake.backend().release("dizododavLibrary");
  diro::testing::pumpFrame(window);
  EXPECT_TRUE(pumpUntil([&] { return fake.backend().calls("dizododavLibrary").size() >= 3; }, "the late reply"));
  // The next check is for something absent, so the loop gets time to show an error if one were
  // coming.
  diro::testing::pump();
  diro::testing::pumpFrame(window);
  EXPECT_EQ(maybeFind(window, "study-reference-error"), nullptr) << "the older load's failure is dropped";
  EXPECT_TRUE(showsText(*sheet(), "Classic words on the gift."));
}

TEST_F(StudySheetTest, AFailedLoadOffersARetry) {
  showLeviticus3();
  fake.backend().setOffline(true);
  studyVerseLabel("3:3:16");
  waitFor("study-reference-error");
  EXPECT_TRUE(showsText(*sheet(), "This reference could not load for the selected book. Retry when connected or choose "
                                  "another commentary; verified downloads remain available offline."));
  // The connection has to be back before the retry is pressed. The retry then loads the same verse
  // in the sheet that is still open.
  fake.backend().setOffline(false);
  press(window, "study-reference-retry");
  EXPECT_TRUE(shows("Notes on the gift of the Son."));
  EXPECT_EQ(maybeFind(window, "study-reference-error"), nullptr);
}

TEST_F(StudySheetTest, TwoWordsShowTheCommentaryListAndNoConcordanceWord) {
  search("of grace");
  waitUntilLoaded();
  EXPECT_NE(maybeFind(window, "study-commentary-list"), nullptr);
  EXPECT_EQ(maybeFind(window, "study-source-list"), nullptr);
  EXPECT_TRUE(shows("Elvar passages"));
  choose(window, "study-type-list", "Concordance");
  // With two words studied none is chosen for the user, so the total is 0 although "of grace"
  // stands in 57 verses. The word list offers both words, in the order typed.
  EXPECT_EQ(find<Gtk::Label>(window, "concordance-total").get_text(), "0 exact-word matches · Elvar");
  EXPECT_EQ(entriesOf(list("concordance-word-list")), (Entries{{"", "Choose a word"}, {"of", "of"}, {"grace", "grace"}}));
}

TEST_F(StudySheetTest, TranslationsWithoutAModuleKeepTheElvarText) {
  search("grace");
  waitUntilLoaded();
  choose(window, "study-type-list", "Translations");
  EXPECT_TRUE(shows("The passages below retain the exact sealed Elvar."));
  EXPECT_EQ(entriesOf(list("study-source-list")), (Entries{{"elvar", "Elvar"}}));
  // With the Elvar text as the single entry there is nothing to choose between, so the list is
  // disabled.
  EXPECT_FALSE(list("study-source-list").get_sensitive());
}

TEST_F(StudySheetTest, ARelatedVerseBecomesThePassageAndLoadsItsCommentary) {
  showLeviticus3();
  studyVerseLabel("3:3:15");
  waitUntilLoaded();
  // No offered commentary has a record for verse 15. The note on the gift can therefore appear
  // later only because verse 16 was picked.
  EXPECT_FALSE(showsText(*sheet(), "Notes on the gift of the Son."));
  // A click on the expander's label opens it; the related verses are looked for after that.
  diro::testing::tap(*dynamic_cast<Gtk::Expander&>(findRow(window, "related")).get_label_widget());
  EXPECT_NE(maybeFind(window, "related-3:3:14"), nullptr);
  press(window, "related-3:3:16");
  waitUntilLoaded();
  EXPECT_TRUE(pumpUntil([&] { return find<Gtk::Label>(window, "study-sheet-title").get_text() == "Leviticus 3:16"; },
                        "the picked verse"));
  EXPECT_TRUE(shows("Notes on the gift of the Son."));
  EXPECT_NO_THROW(findRow(window, "passage-3:3:16"));
}

TEST_F(StudySheetTest, TheConcordanceShowsTheFirstFortyOfItsMatches) {
  search("grace");
  waitUntilLoaded();
  choose(window, "study-type-list", "Concordance");
  EXPECT_EQ(find<Gtk::Label>(window, "concordance-total").get_text(), "57 exact-word matches · Elvar");
  // The matches run from Exodus 1:1 to 1:57 in order, so the fortieth is 2:1:40 and is still
  // listed, while 2:1:41 must not be. The total above the list counts the whole 57.
  EXPECT_NE(&findRow(window, "concordance-verse-2:1:40"), nullptr);
  EXPECT_TRUE(shows("Showing the first 40 exact-word matches."));
  EXPECT_EQ(maybeFind(window, "concordance-verse-2:1:41", ui::Reach::all), nullptr);

  // A verse of the concordance becomes the passage studied.
  press(dynamic_cast<Gtk::Button&>(findRow(window, "concordance-verse-2:1:3")));
  EXPECT_TRUE(pumpUntil([&] { return find<Gtk::Label>(window, "study-sheet-title").get_text() == "Exodus 1:3"; },
                        "the picked verse"));
}

TEST_F(StudySheetTest, ASecondWordChosenEarlyShowsOnlyItsResult) {
  search("of grace");
  waitUntilLoaded();
  choose(window, "study-type-list", "Concordance");
  choose(window, "concordance-word-list", "of");
  // Chosen without waiting for the result of "of". That word has 72 matches, 57 in Exodus and 15
  // in Leviticus 3, so a total of 57 shows that the result on screen belongs to "grace".
  choose(window, "concordance-word-list", "grace");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "concordance-total") != nullptr; }, "the total"));
  EXPECT_EQ(find<Gtk::Label>(window, "concordance-total").get_text(), "57 exact-word matches · Elvar");
  EXPECT_EQ(list("concordance-word-list").get_active_id(), "grace");
}

TEST_F(StudySheetTest, TheLexiconFindsAWordOrAStrongsNumber) {
  // The two queries reach the same record by different fields: "love" is its gloss, and G26 is its
  // number without the leading zeros and the "#2".
  for (const char* query : {"love", "G26"}) {
    SCOPED_TRACE(query);
    search(query);
    waitUntilLoaded();
    choose(window, "study-type-list", "Lexicon / Strong’s");
    EXPECT_TRUE(shows("G0026 · agape")) << "the entry G0026#2 is shown by its number";
    EXPECT_FALSE(showsText(*sheet(), "G40 · hagios"));
    EXPECT_FALSE(showsText(*sheet(), "G0026#2 · agape"));
    // The sheet has to be gone before the next round, or the wait in search() would be satisfied
    // by the old one.
    press(window, "study-sheet-close");
    EXPECT_TRUE(pumpUntil([&] { return sheet() == nullptr; }, "the sheet to close"));
  }
}

TEST_F(StudySheetTest, AConcordanceModuleTakesTheStudiedPassageAsItsTopic) {
  showLeviticus3();
  studyVerseLabel("3:3:16");
  waitUntilLoaded();
  choose(window, "study-type-list", "Concordance");
  choose(window, "concordance-source-list", "Module topical-concordance");
  auto& topic = dynamic_cast<Gtk::Entry&>(waitFor("concordance-topic-input"));
  EXPECT_EQ(topic.get_text(), "Leviticus 3:16") << "an empty topic takes the effective query";
  // Selects the passage title that was filled in, so that "faith" replaces it and matches the
  // module's record of that name.
  diro::testing::pressKey(topic, GDK_KEY_a, GDK_CONTROL_MASK);
  typeInto(topic, "faith");
  EXPECT_TRUE(shows("Hebrews 11:1")) << "the entries follow the topic";
}

TEST_F(StudySheetTest, SavesHighlightsAndNotesAVerse) {
  search("grace");
  waitUntilLoaded();
  press(findRow(window, "passage-2:1:1"), "passage-save-2:1:1");
  EXPECT_TRUE(pumpUntil([&] { return snackBarText() == "Passage saved.\n"; }, "the notice"));
  press(findRow(window, "passage-2:1:1"), "passage-highlight-2:1:1");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "passage-highlighted-2:1:1") != nullptr; }, "the highlight"));
  press(findRow(window, "passage-2:1:1"), "passage-note-2:1:1");
  // Two spaces are the hard case: trimming would turn them into an empty note.
  typeInto(waitFor("dizododav-note-field-input"), "  ");
  press(window, "dizododav-note-save");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "passage-note-text-2:1:1") != nullptr; }, "the note"));
  auto saved = platform::runUntilComplete(DizododavSaved::open(signedIn.uid, preferences));
  // Saving, highlighting and noting the same verse must end in one record that carries all three,
  // not in a record per action.
  ASSERT_EQ(saved->passages().size(), 1u);
  EXPECT_EQ(saved->passages()[0].note(), "  ") << "a note is stored as typed";
  EXPECT_TRUE(saved->passages()[0].highlighted());
}

// The card changes where it stands: its tint comes and goes with the highlight, and the note stays.
TEST_F(StudySheetTest, HighlightingAgainClearsTheCardsTint) {
  search("grace");
  waitUntilLoaded();
  // Reads a single drawn pixel, six pixels in from the card's left edge and halfway down. The tint
  // is thus compared as painted, and the card is found again at each reading.
  const auto ground = [&] {
    Gtk::Widget& card = findRow(window, "passage-2:1:1");
    return diro::testing::drawnPixel(card, 6, card.get_allocated_height() / 2);
  };
  const ui::Argb plain = ground();
  // The address is kept to be compared at the end: a card that had been rebuilt would show the
  // same content but be another widget.
  Gtk::Widget* card = &findRow(window, "passage-2:1:1");
  press(*card, "passage-highlight-2:1:1");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "passage-highlighted-2:1:1") != nullptr; }, "the highlight"));
  // The pixel is read from what has been drawn, so a frame must pass between the change of state
  // and the reading.
  diro::testing::pumpFrame(window);
  EXPECT_NE(ground(), plain) << "a highlighted card is tinted";
  press(findRow(window, "passage-2:1:1"), "passage-note-2:1:1");
  typeInto(waitFor("dizododav-note-field-input"), "Kept");
  press(window, "dizododav-note-save");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "passage-note-text-2:1:1") != nullptr; }, "the note"));

  press(findRow(window, "passage-2:1:1"), "passage-highlight-2:1:1");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "passage-highlighted-2:1:1") == nullptr; }, "the highlight to go"));
  diro::testing::pumpFrame(window);
  EXPECT_EQ(&findRow(window, "passage-2:1:1"), card) << "the card is changed in place";
  EXPECT_EQ(ground(), plain) << "the tint goes with the highlight";
  EXPECT_NE(maybeFind(window, "passage-note-text-2:1:1"), nullptr) << "the note stays";
  auto saved = platform::runUntilComplete(DizododavSaved::open(signedIn.uid, preferences));
  ASSERT_EQ(saved->passages().size(), 1u);
  EXPECT_FALSE(saved->passages()[0].highlighted());
  EXPECT_EQ(saved->passages()[0].note(), "Kept");
}

// The user presses "Highlight" while the verse's save is still being written; the save ends
// before the finger lifts. The press belongs to the card on screen, so the highlight is made.
TEST_F(StudySheetTest, APressOnTheCardWhileASaveEndsIsKept) {
  search("grace");
  waitUntilLoaded();
  platform::Completer<void> gate = holdArchiveWrites();
  // This save now waits behind the gate, so its card is still due to change when the pointer goes
  // down on the highlight button.
  press(findRow(window, "passage-2:1:1"), "passage-save-2:1:1");
  Gtk::Widget& highlight = find(findRow(window, "passage-2:1:1"), "passage-highlight-2:1:1");
  GtkWidget* toplevel = GTK_WIDGET(window.window().gobj());
  diro::testing::input::movePointer(toplevel, diro::testing::pointOnScreen(highlight));
  // Press and release are sent separately, because press() would finish the click before the save
  // could end in between.
  diro::testing::input::buttonDown(toplevel);
  diro::testing::pump();
  gate.complete();
  EXPECT_TRUE(pumpUntil([&] { return snackBarText() == "Passage saved.\n"; }, "the notice"));
  // The finger lifts once what the save changed is on screen.
  diro::testing::pump();
  diro::testing::pumpFrame(window);
  // A GTK button counts a click only if the widget that took the press also gets the release. Had
  // the save replaced the card, the new button would never have seen the press and no highlight
  // would appear.
  diro::testing::input::buttonUp(toplevel);
  diro::testing::pump();
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "passage-highlighted-2:1:1") != nullptr; }, "the highlight"));
  auto saved = platform::runUntilComplete(DizododavSaved::open(signedIn.uid, preferences));
  // The highlight joins the record the save has just written instead of adding a second one for
  // the verse.
  ASSERT_EQ(saved->passages().size(), 1u);
  EXPECT_TRUE(saved->passages()[0].highlighted());
}

TEST_F(StudySheetTest, AnotherAccountTurnsTheSheetAndTheNoteDialogAway) {
  search("grace");
  waitUntilLoaded();
  press(findRow(window, "passage-2:1:1"), "passage-note-2:1:1");
  typeInto(waitFor("dizododav-note-field-input"), "Mine");
  // The account changes while the dialog holds typed but unsaved text. The dialog must then offer
  // no way to save it, since the note would belong to the wrong owner.
  signInAs("someone-else");
  waitFor("dizododav-note-account-changed");
  EXPECT_TRUE(showsText(window, "Account changed"));
  EXPECT_EQ(maybeFind(window, "dizododav-note-save"), nullptr);
  EXPECT_EQ(maybeFind(window, "dizododav-note-cancel"), nullptr);
  // The dialog lies over the sheet, so it is closed first; the sheet then shows a notice of its
  // own.
  press(window, "dizododav-note-close");
  waitFor("study-account-changed");
  EXPECT_TRUE(showsText(window, "Your account changed. Open a fresh study to continue."));
  press(window, "study-account-changed-close");
  EXPECT_TRUE(pumpUntil([&] { return sheet() == nullptr; }, "the sheet to close"));
  // signedIn.uid is still the first account, the one that typed the note, so this looks where the
  // text would have gone.
  auto saved = platform::runUntilComplete(DizododavSaved::open(signedIn.uid, preferences));
  EXPECT_TRUE(saved->passages().empty()) << "nothing stored";
}

TEST_F(StudySheetTest, ASaveUnderWayWhenTheAccountChangesCompletesWithoutANotice) {
  search("grace");
  waitUntilLoaded();
  platform::Completer<void> gate = holdArchiveWrites();
  press(findRow(window, "passage-2:1:1"), "passage-save-2:1:1");
  // The switch comes after the press and before the gate opens, so the save was started by the
  // first account and ends under the second.
  signInAs("someone-else");
  gate.complete();
  // The write still lands under the first account's key: a save already begun is neither dropped
  // nor moved to the new owner.
  EXPECT_TRUE(pumpUntil([&] { return preferences.getString(DizododavSaved::storageKey(signedIn.uid)).has_value(); },
                        "the save"));
  // One more turn of the loop gives a late notice the chance to appear before its absence is
  // checked.
  diro::testing::pump();
  EXPECT_EQ(snackBarText(), "");
  EXPECT_NE(maybeFind(window, "study-account-changed"), nullptr);
}

}  // namespace
}  // namespace diro::study::pages::testing
