/*
 * Drives the reader, the saved view and the study sheet through their widgets. Saved material is
 * placed in the preferences before the page opens, and results are read from the visible texts,
 * the notices or the stored archive itself. Owners have separate archives, with the empty owner
 * standing for the signed-out device. Some cases hold back a read, store data the page cannot open
 * or block the store's folder, to see what the page does when storage is slow or fails.
 */
#include <diro/testing/preference_written.h>
#include "study_screen_fixture.h"

#include <diro/platform/completer.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/study/dizododav_saved.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/editable_text.h>

#include <gtkmm/togglebutton.h>

#include <filesystem>
#include <fstream>

namespace diro::study::pages::testing {
namespace {

using platform::OrderedJson;

class DizododavPageTest : public StudyScreenTest {
 protected:
  // The page reads the archive after it opens, so the cases call this before open(). A failed
  // assertion ends this helper and not the test that called it.
  void storeArchive(const std::string& owner, const OrderedJson& passages, const OrderedJson& studies = OrderedJson::array()) {
    ASSERT_TRUE(diro::testing::written(preferences.setString(DizododavSaved::storageKey(owner),
                                      OrderedJson{{"schema", 1}, {"passages", passages}, {"studies", studies}}.dump())));
  }
  static OrderedJson passage(const std::string& reference, const std::string& label, const std::string& text) {
    return OrderedJson{{"reference", reference}, {"label", label}, {"text", text}, {"note", ""}, {"highlighted", false}};
  }
  bool waitForNotice(const std::string& text) {
    return pumpUntil([&] { return snackBarText() == text + "\n"; }, text);
  }
  // Opens the archive afresh from the preferences, so the count shows what was stored and not what
  // the page holds in memory.
  std::size_t savedPassages(const std::string& owner) {
    return platform::runUntilComplete(DizododavSaved::open(owner, preferences))->passages().size();
  }
};

TEST_F(DizododavPageTest, ReaderStepsThroughTheChaptersOfOneBook) {
  open();
  EXPECT_TRUE(showsText(window, "Elvar · Sealed edition"));
  EXPECT_FALSE(find<Gtk::Button>(window, "reader-previous").get_sensitive());
  EXPECT_TRUE(find<Gtk::Button>(window, "reader-next").get_sensitive());
  press(window, "reader-next");
  waitFor("verse-1:2:1");
  EXPECT_TRUE(find<Gtk::Button>(window, "reader-previous").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(window, "reader-next").get_sensitive()) << "the last chapter of the book";
  EXPECT_NE(maybeFind(window, "chapter-1-2"), nullptr);
  showLeviticus3();
  EXPECT_NE(maybeFind(window, "chapter-3-3"), nullptr);
  EXPECT_TRUE(find<Gtk::Button>(window, "reader-previous").get_sensitive());
}

TEST_F(DizododavPageTest, SavingAVerseTwiceKeepsOnePassageAndListsItInTheSavedView) {
  open();
  for (int time = 0; time < 2; ++time) {
    press(findRow(window, "verse-1:1:2"), "save-1:1:2");
    EXPECT_TRUE(waitForNotice("Passage saved."));
    // waitForNotice compares the whole notice text, so the first round's notice would satisfy the
    // second round at once if it stayed.
    window.host().clearSnackBars();
  }
  EXPECT_EQ(savedPassages(signedIn.uid), 1u);
  press(window, "nav-saved");
  EXPECT_TRUE(pumpUntil([&] { return showsText(window, "Saved passages · 1"); }, "the saved passage"));
  EXPECT_TRUE(showsText(window, "And the earth was without form, and void."));
  EXPECT_TRUE(showsText(window, "Private to the current account on this device."));

  press(findRow(window, "saved-1:1:2"), "saved-remove-1:1:2");
  EXPECT_TRUE(pumpUntil([&] {
    return showsText(window, "Save a passage, highlight, idea note or generated study to return to it here.");
  }, "the empty archive"));
  EXPECT_EQ(savedPassages(signedIn.uid), 0u);
}

TEST_F(DizododavPageTest, RevisitingAPassageMissingFromTheBibleOpensNothing) {
  // A reference reads book:chapter:verse, so 1:1:3 is Genesis 1:3, while 9:9:9 is absent from the
  // test Bible; its archive entry is listed all the same.
  storeArchive(signedIn.uid, OrderedJson::array({passage("9:9:9", "Nowhere 9:9", "Not a verse of this Bible."),
                                                 passage("1:1:3", "Genesis 1:3", "And God said, Let there be light.")}));
  open();
  press(window, "nav-saved");
  press(findRow(window, "saved-9:9:9"), "saved-revisit-9:9:9");
  // A sheet can open later than the press, so the loop is pumped before its absence is checked.
  // The second press shows that revisiting does open a sheet for a verse that exists.
  diro::testing::pump();
  EXPECT_EQ(sheet(), nullptr);
  press(findRow(window, "saved-1:1:3"), "saved-revisit-1:1:3");
  waitFor("study-sheet");
  EXPECT_EQ(find<Gtk::Label>(window, "study-sheet-title").get_text(), "Genesis 1:3");
}

TEST_F(DizododavPageTest, SignedOutTheSavedViewStartsAfreshOnTheDeviceArchive) {
  storeArchive(signedIn.uid, OrderedJson::array({passage("1:1:3", "Genesis 1:3", "And God said, Let there be light.")}));
  storeArchive("", OrderedJson::array({passage("1:1:1", "Genesis 1:1", "In the beginning.")}));
  open();
  press(window, "nav-saved");
  // The query and the filter are both changed before signing out, so that their reset can be seen:
  // one account's search must not carry over to the device's archive.
  typeInto(find(window, "saved-query-input"), "zzz");
  EXPECT_TRUE(pumpUntil([&] { return showsText(window, "No saved material matches this search."); }, "no match"));
  press(window, "saved-filter-passages");
  signInAs(std::nullopt);
  EXPECT_TRUE(pumpUntil([&] { return showsText(window, "Private to this device’s signed-out profile."); }, "the device"));
  EXPECT_EQ(ui::EditableText::maybeOf(find(window, "saved-query-input"))->controller().text(), "");
  EXPECT_TRUE(find<Gtk::ToggleButton>(window, "saved-filter-all").get_active());
  EXPECT_FALSE(find<Gtk::ToggleButton>(window, "saved-filter-passages").get_active());
  EXPECT_NO_THROW(findRow(window, "saved-1:1:1"));
}

TEST_F(DizododavPageTest, StudiesWithoutPassagesCountOnlyForTheMessages) {
  const OrderedJson study{{"id", "s1"},         {"query", "light of the world"}, {"bibleStudy", "About light."},
                          {"codexStudy", ""},    {"citations", OrderedJson::array()}, {"createdAt", "2026-03-01T09:30:00Z"}};
  storeArchive(signedIn.uid, OrderedJson::array(), OrderedJson::array({study}));
  open();
  press(window, "nav-saved");
  // A missing message proves something only once the archive has loaded, so this waits for a
  // widget that comes with it.
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "saved-privacy") != nullptr; }, "the archive"));
  EXPECT_FALSE(showsText(window, "Save a passage, highlight, idea note or generated study to return to it here."));
  // The word occurs in the study's query and text, so something matches while no filter is set.
  // The passages filter leaves studies out, and the same query then finds nothing.
  typeInto(find(window, "saved-query-input"), "light");
  diro::testing::pumpFrame(window);
  EXPECT_FALSE(showsText(window, "No saved material matches this search.")) << "the study matches";
  press(window, "saved-filter-passages");
  EXPECT_TRUE(pumpUntil([&] { return showsText(window, "No saved material matches this search."); }, "no passage"));
}

TEST_F(DizododavPageTest, AStudyOpenedWhileTheCommentaryIsReadStartsWithTheRememberedOne) {
  offerLibrary();
  ASSERT_TRUE(diro::testing::written(preferences.setString(kDizododavCommentaryKey, "classic-commentary")));
  // The commentary's key is busy: its read waits behind this step.
  platform::Completer<void> gate;
  // This step must enter the queue before open(), so that the read of the remembered commentary
  // lines up behind it and the study can be seen waiting.
  platform::spawn(platform::KeyedSerialQueues::shared().run(kDizododavCommentaryKey,
                                                            [gate]() -> platform::Task<void> { co_await gate; }));
  open();
  press(findRow(window, "verse-1:1:3"), "study-1:1:3");
  diro::testing::pump();
  EXPECT_EQ(sheet(), nullptr) << "the study waits for the remembered commentary";
  gate.complete();
  waitFor("study-sheet");
  EXPECT_EQ(find<Gtk::ComboBoxText>(window, "study-commentary-list").get_active_id(), "classic-commentary");
}

TEST_F(DizododavPageTest, ALibraryThatFailedToOpenIsTriedAgain) {
  std::shared_ptr<StudyRepository> kept = repository;
  repository = nullptr;  // the load fails
  std::unique_ptr<DizododavEntry> made = makeEntry();
  // The route takes ownership in the next statement, so the raw pointer is taken first; kept holds
  // the repository meanwhile for the retry.
  entry = made.get();
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"dizododav"}));
  waitFor("dizododav-retry");
  EXPECT_TRUE(showsText(window, "Divizivir could not open its library."));
  repository = kept;
  press(window, "dizododav-retry");
  waitFor("verse-1:1:1");
  // One failed load and one retry: the page did not load again by itself.
  EXPECT_EQ(repositoryLoads, 2);
}

TEST_F(DizododavPageTest, AnUnreadableArchiveIsKeptAndSavingWaitsForIt) {
  // Schema 2 differs from the 1 that storeArchive writes, and the archive fails to open. The last
  // check compares the raw string, which shows that the refused save wrote nothing over it.
  ASSERT_TRUE(diro::testing::written(preferences.setString(DizododavSaved::storageKey(signedIn.uid), "{\"schema\":2}")));
  open();
  press(window, "nav-saved");
  EXPECT_TRUE(pumpUntil([&] {
    return showsText(window, "Saved material could not be opened. Existing data has been preserved.");
  }, "the failure"));
  press(window, "nav-reader");
  press(findRow(window, "verse-1:1:2"), "save-1:1:2");
  EXPECT_TRUE(waitForNotice("Saved material is still opening."));
  EXPECT_EQ(preferences.getString(DizododavSaved::storageKey(signedIn.uid)), "{\"schema\":2}");
}

TEST_F(DizododavPageTest, WritesTheStoreRefusesAreReported) {
  offerLibrary();
  storeArchive(signedIn.uid, OrderedJson::array({passage("1:1:3", "Genesis 1:3", "And God said, Let there be light.")}));
  open();
  // From now on the store's file cannot be replaced: its directory gives way to a file.
  const std::filesystem::path folder = directory.path();
  std::filesystem::path moved = folder.string() + "-kept";
  // The folder is moved aside and a plain file takes its path, so creating anything beneath that
  // path fails, even for a user whom permission bits would not stop.
  std::filesystem::rename(folder, moved);
  std::ofstream(folder) << "x";
  press(findRow(window, "verse-1:1:2"), "save-1:1:2");
  EXPECT_TRUE(waitForNotice("Could not save. Check available storage or archive limits."));
  window.host().clearSnackBars();
  press(window, "nav-saved");
  press(findRow(window, "saved-1:1:3"), "saved-remove-1:1:3");
  EXPECT_TRUE(waitForNotice("Could not remove saved passage."));
  window.host().clearSnackBars();
  // The refused removal leaves the passage in the list, so it can still be revisited to reach the
  // commentary choice.
  press(findRow(window, "saved-1:1:3"), "saved-revisit-1:1:3");
  waitFor("study-sheet");
  choose(window, "study-commentary-list", "Classic Commentary");
  EXPECT_TRUE(waitForNotice("Your commentary choice is active. It could not be saved for the next visit."));
  // The file has to go first, since a directory cannot be renamed onto a plain file; the folder is
  // then back in place before the test ends.
  std::filesystem::remove(folder);
  std::filesystem::rename(moved, folder);
}

TEST_F(DizododavPageTest, BlankQueriesOpenNoStudy) {
  open();
  press(window, "nav-study");
  typeInto(find(window, "study-query-input"), "   ");
  press(window, "study-search");
  diro::testing::pump();
  EXPECT_EQ(sheet(), nullptr);
  // The line break submits the query from the field, without the search button.
  typeInto(find(window, "study-query-input"), "light\n");
  waitFor("study-sheet");
}

}  // namespace
}  // namespace diro::study::pages::testing
