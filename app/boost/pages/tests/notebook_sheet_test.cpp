// The notebook sheet as a user meets it: one tool's notes newest first with their UTC dates,
// a note opened to its text, deleted at one press; a notebook that cannot be read left as it is.

#include "boost_pages_fixture.h"
#include "native_boost_tool.h"
#include "productivity_notebook_sheet.h"

#include <diro/testing/list_rows.h>
#include <diro/testing/read_file.h>

#include <gtest/gtest.h>
#include <gtkmm/expander.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;

using diro::testing::readFile;

// A zone well ahead of UTC for as long as it lives, so a date read in local time shows.
class TokyoTime {
 public:
  // The old value is copied before the variable is changed, since the pointer from getenv may not
  // survive setenv. tzset makes the C library take up the new zone.
  TokyoTime() {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
  }
  ~TokyoTime() {
    // An unset variable and an empty one are different states, so the destructor removes TZ when
    // there was none and otherwise puts the old text back.
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// One record of the notebook file. The fields go into the JSON as they stand, without escaping, so
// a test has to write a line break as \\n and cannot use a bare quotation mark.
struct Note {
  const char* id;
  const char* toolId;
  const char* title;
  const char* text;
  const char* createdAt;
};

// Shows the notebook sheet over a plain label that stands in as the calling page. `home` is
// declared before `harness`, so the temporary home exists before the window opens and is removed
// after the window has gone.
struct SheetScreen {
  SheetScreen() { page = &harness.open(std::make_unique<Gtk::Label>("A tool")); }

  void write(const std::vector<Note>& notes) {
    std::string json = R"({"schemaVersion":1,"notes":[)";
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const Note& n = notes[i];
      // A comma goes before each note but the first, so two notes give {...},{...} and an empty
      // list gives a valid empty array.
      json += std::string(i ? "," : "") + R"({"id":")" + n.id + R"(","toolId":")" + n.toolId + R"(","title":")" + n.title +
              R"(","text":")" + n.text + R"(","createdAt":")" + n.createdAt + R"("})";
    }
    writeRaw(json + "]}");
  }
  void writeRaw(const std::string& content) {
    // The notebook's folder may not exist yet in a new home, and opening the stream would not
    // create it.
    std::filesystem::create_directories(home.notebookFile().parent_path());
    // The stream is a temporary, closed at the end of this statement, so the whole content is in
    // the file before a sheet reads it. Earlier content is replaced, not added to.
    std::ofstream(home.notebookFile(), std::ios::binary | std::ios::trunc) << content;
  }
  void open(const std::string& toolId, const std::string& heading) {
    (void)showProductivityNotebook(*page, DiroProductivityNotebookStore::onDevice(), heading, toolId);
    settleLoad();
  }
  void close() {
    harness.navigator().pop();
    // The wider reach is used so that a sheet still in the tree, though out of view, counts as not
    // yet closed. A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(pumpUntil([&] { return !maybeFind(screen(), "productivity-notebook", ui::Reach::all); }, "closed"));
  }
  // Waits until the sheet shows what its load found.
  void settleLoad() {
    // Loading can end in three ways, a list, an empty notice or an error, and the wait accepts
    // each of them. The tests then check which one came.
    ASSERT_TRUE(pumpUntil(
        [&] {
          return maybeFind(screen(), "productivity-notebook-list") || maybeFind(screen(), "productivity-notebook-empty") ||
                 maybeFind(screen(), "productivity-notebook-error");
        },
        "the sheet's notes"));
    harness.settle();
  }
  Gtk::Widget& screen() { return harness.screen(); }
  bool shows(const std::string& key) { return maybeFind(screen(), key) != nullptr; }

  TemporaryHome home;
  BoostPageHarness harness;
  Gtk::Label* page = nullptr;
};

TEST(NotebookSheetTest, OneToolsNotesNewestFirstWithTheirUtcDates) {
  // Set before the sheet is made, so the zone holds for the load as well as for drawing the dates.
  TokyoTime tokyo;
  SheetScreen sheet;
  // 23:59 UTC on the sixth is 08:59 on the seventh in Tokyo, so a date read in local time would
  // show 5/7/2024. The newest of the tool's notes is written last, so showing them in file order
  // would fail the check of positions.
  sheet.write({{"note-a", "priority", "Monday", "Call the bank\\nthen the school", "2024-05-06T23:59:00.000Z"},
               {"note-b", "raruz", "Hearing", "Not this tool's", "2024-05-08T09:00:00.000Z"},
               {"note-c", "priority", "Tuesday", "The garden", "2024-05-07T10:00:00.000Z"}});
  sheet.open("priority", "Priority Notebook");
  EXPECT_TRUE(showsText(sheet.screen(), "Priority Notebook"));
  EXPECT_EQ(sheet.harness.labelText("productivity-note-note-a-date"), "5/6/2024")
      << "a minute before midnight UTC is still the sixth, though the seventh in Tokyo";
  EXPECT_EQ(sheet.harness.labelText("productivity-note-note-c-date"), "5/7/2024");
  EXPECT_EQ(maybeFind(sheet.screen(), "productivity-note-note-b", ui::Reach::all), nullptr) << "another tool's note";
  Gtk::Widget& newest = findRow(sheet.screen(), "productivity-note-note-c");
  Gtk::Widget& older = findRow(sheet.screen(), "productivity-note-note-a");
  // Both rows are found before either is measured, since finding a row may scroll the list and
  // shift the other. `x` is there because the call needs it.
  int x = 0;
  int newestY = 0;
  int olderY = 0;
  newest.translate_coordinates(sheet.screen(), 0, 0, x, newestY);
  older.translate_coordinates(sheet.screen(), 0, 0, x, olderY);
  EXPECT_LT(newestY, olderY) << "newest first";
  EXPECT_EQ(find<Gtk::Button>(sheet.screen(), "productivity-note-note-a-delete").get_tooltip_text(), "Delete Monday");

  // The text lies inside a note that is still closed, so the ordinary search would not do and the
  // wider reach is needed.
  auto& text = find<Gtk::Label>(sheet.screen(), "productivity-note-note-a-text", ui::Reach::all);
  auto& note = find<Gtk::Expander>(sheet.screen(), "productivity-note-note-a-open");
  EXPECT_FALSE(note.get_expanded()) << "a note starts closed";
  tap(find(sheet.screen(), "productivity-note-note-a-title"));
  sheet.harness.settle();
  EXPECT_TRUE(note.get_expanded());
  EXPECT_TRUE(pumpUntil([&] { return text.get_mapped(); }, "the note's text"));
  EXPECT_TRUE(text.get_selectable());
  // The \n escape in the file has become a real line break.
  EXPECT_EQ(text.get_text(), "Call the bank\nthen the school");
}

TEST(NotebookSheetTest, AnUnreadableNotebookIsSaidAndLeftAsItIs) {
  SheetScreen sheet;
  // This is well-formed JSON whose version alone differs from the one `write` uses, so the refusal
  // comes from the version. The file is later compared with this string to show that it was not
  // rewritten.
  const std::string broken = R"({"schemaVersion":2,"notes":[]})";
  sheet.writeRaw(broken);
  sheet.open("priority", "Priority Notebook");
  EXPECT_TRUE(sheet.shows("productivity-notebook-error"));
  EXPECT_TRUE(showsText(sheet.screen(), "This notebook could not be opened. Existing notes were not changed."));
  EXPECT_EQ(readFile(sheet.home.notebookFile()), broken);

  sheet.close();
  // A readable notebook now replaces the refused one, and the same page opens it again, so an
  // earlier failure must not be remembered.
  sheet.write({{"note-a", "priority", "Monday", "Call the bank", "2024-05-06T08:00:00.000Z"}});
  sheet.open("priority", "Priority Notebook");
  EXPECT_TRUE(sheet.shows("productivity-note-note-a")) << "reopening tries again";
}

TEST(NotebookSheetTest, DeletingAToolsLastNoteLeavesNoNotesAndTheOthersAlone) {
  SheetScreen sheet;
  sheet.write({{"note-a", "priority", "Monday", "Call the bank", "2024-05-06T08:00:00.000Z"},
               {"note-b", "raruz", "Hearing", "Facts", "2024-05-06T09:00:00.000Z"}});
  sheet.open("priority", "Priority Notebook");
  const int sounded = sheet.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress);
  sheet.harness.tapAndSettle("productivity-note-note-a-delete");
  ASSERT_TRUE(pumpUntil([&] { return sheet.shows("productivity-notebook-empty"); }, "the empty notebook"));
  EXPECT_TRUE(showsText(sheet.screen(), "No saved notes yet."));
  EXPECT_TRUE(showsText(sheet.screen(), "Priority Notebook")) << "the heading stays above";
  EXPECT_TRUE(pumpUntil([&] { return sheet.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress) > sounded; },
                        "the press sound after the deletion"));
  // Reads the file again through a new store, so the check is on what was saved and not on what
  // the sheet shows. The size is asserted first because `left[0]` needs an element.
  const auto left = platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().loadAll());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, "note-b");
}

TEST(NotebookSheetTest, AFailedDeletionLeavesTheSheetAsItWas) {
  SheetScreen sheet;
  sheet.write({{"note-a", "priority", "Monday", "Call the bank", "2024-05-06T08:00:00.000Z"}});
  sheet.open("priority", "Priority Notebook");
  // The file is spoilt after the sheet has loaded, so the note is still on screen while the
  // deletion meets content it cannot read.
  sheet.writeRaw("not a notebook");
  const int sounded = sheet.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress);
  sheet.harness.tapAndSettle("productivity-note-note-a-delete");
  // Silence cannot be waited for, so the events get one more chance to run before the sound count
  // is compared.
  sheet.harness.settle();
  EXPECT_TRUE(sheet.shows("productivity-note-note-a"));
  EXPECT_FALSE(sheet.shows("productivity-notebook-error")) << "the sheet shows nothing of the failure";
  EXPECT_EQ(sheet.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress), sounded) << "a failed press is silent";
  EXPECT_EQ(readFile(sheet.home.notebookFile()), "not a notebook");
}

TEST(NotebookSheetTest, AToolPageOpensItsOwnNotebook) {
  TemporaryHome home;
  BoostPageHarness harness;
  harness.open(std::make_unique<DiroNativeBoostTool>(DiroNativeBoostToolOptions{
      .route = DiroNativeBoostRoute::deepThinking, .onBack = [] {}, .onHome = [] {},
      .notebook = DiroProductivityNotebookStore::onDevice()}));
  (void)platform::runUntilComplete(DiroProductivityNotebookStore::onDevice().save("deep-thinking", "Why", "Because"));
  harness.tapAndSettle("native-boost-notebook-deep-thinking");
  // This waits for the list alone, so the heading is checked first and the saved note gets its own
  // wait below.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(harness.screen(), "productivity-notebook-list") != nullptr; }, "the notes"));
  EXPECT_TRUE(showsText(harness.screen(), "Deep Thinking Notebook"));
  // The list stands before the notebook's read ends.
  EXPECT_TRUE(pumpUntil([&] { return showsText(harness.screen(), "Why"); }, "the saved note"));
  // Taken last, once the note's title has appeared, so the picture shows a filled notebook.
  saveScreenshot(harness.window().window(), "boost-notebook-sheet-360x720");
}

}  // namespace
}  // namespace diro::boost
