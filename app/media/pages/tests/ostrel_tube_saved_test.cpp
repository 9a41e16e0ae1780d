// The saved lessons of the lesson screen: the list in pages of 25, a note opened and split for
// reading, and the notices when the notebook cannot be read or a note is gone, over notes on
// real files.

#include "ostrel_tube_page_fixture.h"

#include <diro/platform/timer.h>
#include <diro/ui/list_view.h>

#include <gtkmm/label.h>

#include <filesystem>
#include <fstream>

namespace diro::media::testing {
namespace {

namespace fs = std::filesystem;

// Notes go into the account's notebook through a store of the test's own before the page opens,
// and are then looked for in the page's list by row key.
class OstrelTubeSavedTest : public OstrelTubePageTest {
 protected:
  // A store of the account that is not bound to a screen's client, for putting notes in.
  DiroOstrelTubeNoteStore seeder(platform::Clock* clock = nullptr) {
    return DiroOstrelTubeNoteStore::onDevice([] { return true; }, account_.uid, {}, clock);
  }
  DiroProductivityNote seed(const std::string& title, const std::string& text, platform::Clock* clock = nullptr) {
    // Waits until the note is saved, so its id can be used at once in row and button keys. save()
    // takes the text before the title, the other way round from seed().
    return platform::runUntilComplete(seeder(clock).save(diroNewTubeNoteId(), text, title));
  }
  int noteRows() {
    int rows = 0;
    ui::ListModel& model = page_->list().model();
    for (int i = 0; i < model.count(); ++i) {
      // rfind() with position 0 tests for a prefix, which leaves the rows for more, retry and
      // empty out of the count.
      if (model.keyAt(i).rfind("saved-tubes/note:", 0) == 0) ++rows;
    }
    return rows;
  }
  bool hasRow(const std::string& key) { return page_->list().model().indexOfKey(key).has_value(); }
  void openSaved() {
    press("ostrel-tube-saved");
    // An ASSERT in a helper leaves the helper alone: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(waitForText("Text notes saved on this device."));
    ASSERT_TRUE(waitUntilReady());
  }
};

// Twenty-six is the smallest number that does not fit on the first page: 25 rows show, 26 - 25 = 1
// is left, and after one press the row for more must be gone.
TEST_F(OstrelTubeSavedTest, TwentySixNotesShowTwentyFiveUntilLoadMore) {
  for (int i = 0; i < 26; ++i) seed("Lesson " + std::to_string(i), "Lesson " + std::to_string(i) + "\n\nBody");
  open();
  openSaved();
  EXPECT_EQ(noteRows(), 25);
  EXPECT_EQ(page_->visibleCount(), 25);
  ASSERT_TRUE(hasRow("saved-tubes/more"));
  EXPECT_FALSE(shows("No saved tubes yet. Open a reading and choose Save tube."));
  pressInRow("saved-tubes/more", "ostrel-tube-notes-more");
  ASSERT_TRUE(screen::pumpUntil([&] { return noteRows() == 26; }, "all 26 notes"));
  EXPECT_FALSE(hasRow("saved-tubes/more"));
}

TEST_F(OstrelTubeSavedTest, AnEmptyNotebookSaysHowToSaveOne) {
  open();
  // The search view's own button opens the same list.
  screen::press(screen::find<Gtk::Button>(screen::findRow(window_, "ostrel-tube/search"), "ostrel-tube-saved-on-device"));
  ASSERT_TRUE(waitForText("No saved tubes yet. Open a reading and choose Save tube."));
  EXPECT_EQ(noteRows(), 0);
  EXPECT_FALSE(hasRow("saved-tubes/more"));
  EXPECT_FALSE(hasRow("saved-tubes/retry"));
}

// Only the first blank line splits: the body of the first case keeps its second one, before
// "Topic: roots". A single line break is no split, so the second case shows the stored title over
// the whole text.
TEST_F(OstrelTubeSavedTest, ANoteIsSplitAtItsFirstBlankLine) {
  struct Case {
    const char* name;
    std::string title;
    std::string text;
    std::string heading;
    std::string body;
  };
  const Case cases[] = {
      {"a lesson's note", "How roots drink", "How roots drink\n\nShort tube\n\nTopic: roots", "How roots drink",
       "Short tube\n\nTopic: roots"},
      {"no blank line", "Stored title", "One paragraph\nand its second line", "Stored title",
       "One paragraph\nand its second line"},
  };
  std::vector<DiroProductivityNote> notes;
  for (const Case& c : cases) notes.push_back(seed(c.title, c.text));
  open();
  openSaved();
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    pressInRow("saved-tubes/note:" + notes[i].id, "ostrel-tube-note-" + notes[i].id);
    ASSERT_TRUE(waitForText("Back to saved tubes"));
    EXPECT_EQ(screen::find<Gtk::Label>(window_, "ostrel-tube-saved-note-heading").get_text(), cases[i].heading);
    EXPECT_EQ(screen::find<Gtk::Label>(window_, "ostrel-tube-saved-note-body").get_text(), cases[i].body);
    press("ostrel-tube-saved-back");
    ASSERT_TRUE(waitForText("Text notes saved on this device."));
    ASSERT_TRUE(waitUntilReady());
  }
}

TEST_F(OstrelTubeSavedTest, ANoteSavedInTheEveningShowsThatEveningsLocalDate) {
  // 02:30 on 1 January in UTC is still 31 December five hours behind it.
  platform::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1767225600 + 9000)));
  // The clock goes to the seeding store alone. 02:30 less five hours is 21:30 on the day before,
  // the date the row must show once the page has its zone.
  const DiroProductivityNote note = seed("Evening lesson", "Evening lesson\n\nBody", &clock);
  Opening opening;
  opening.zone = platform::DiroLocalTimeZone("-05:00");
  open(opening);
  openSaved();
  EXPECT_TRUE(screen::showsText(screen::findRow(window_, "saved-tubes/note:" + note.id), "2025-12-31"));
}

TEST_F(OstrelTubeSavedTest, AnUnreadableNotebookAndAMissingNoteAreNoticesWithRetry) {
  const DiroProductivityNote kept = seed("Kept lesson", "Kept lesson\n\nBody");
  const fs::path notebook = seeder().notebook();
  // The owner may still read the file; it is the added read bits for group and others that make
  // the store refuse it. Taking the owner's read bit away would not stop a test run as root.
  fs::permissions(notebook, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  open();
  press("ostrel-tube-saved");
  ASSERT_TRUE(waitForText("Your saved tubes could not be read. They were kept unchanged. Try again."));
  ASSERT_TRUE(waitUntilReady());
  EXPECT_EQ(noteRows(), 0);
  EXPECT_FALSE(hasRow("saved-tubes/empty"));

  fs::permissions(notebook, fs::perms::owner_read | fs::perms::owner_write);
  pressInRow("saved-tubes/retry", "ostrel-tube-notes-retry");
  ASSERT_TRUE(screen::pumpUntil([&] { return noteRows() == 1 && page_->ready(); }, "the kept note"));
  EXPECT_FALSE(page_->notice());

  // The note goes from the file while the list shows it.
  { std::ofstream(notebook, std::ios::trunc) << R"({"schemaVersion":1,"ownerUid":")" << account_.uid << R"(","notes":[]})"; }
  // The block above closes the stream, so the new content is in the file before the press. It is a
  // readable notebook with no notes: what fails is finding the one note, not reading the file.
  pressInRow("saved-tubes/note:" + kept.id, "ostrel-tube-note-" + kept.id);
  ASSERT_TRUE(waitForText("This saved tube could not be opened. Try again."));
  ASSERT_TRUE(waitUntilReady());
  // A failed opening does not take the row out of the list; the retry row stands beside it.
  EXPECT_EQ(noteRows(), 1);
  EXPECT_TRUE(hasRow("saved-tubes/retry"));
}

}  // namespace
}  // namespace diro::media::testing
