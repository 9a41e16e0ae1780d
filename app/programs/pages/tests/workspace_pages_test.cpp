// The Accénts, Zidire Dare and news pages as their user meets them: the cleanup and its
// revisions, what each refuses, the views and back chain of the news reader, and that none of
// them sends or stores anything.

#include "programs_pages_fixture.h"
#include "program_choices.h"

#include <diro/programs/pages/native_accent_page.h>
#include <diro/programs/pages/native_chef_page.h>
#include <diro/programs/pages/native_news_page.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/comboboxtext.h>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;


// Gives the words of the active row, so a choice made by position is checked by what the user
// reads.
std::string comboChoice(ProgramScreen& screen, const std::string& key) {
  auto& combo = find<Gtk::ComboBoxText>(screen.screen(), key);
  return combo.get_active_text();
}

class AccentScreen : public PageScreen<DiroNativeAccentPage> {
 public:
  using PageScreen::PageScreen;
  std::string status() { return text("accent-status-text"); }
  std::string document() {
    return dynamic_cast<ui::EditableText&>(find(screen(), "accent-document")).controller().text();
  }
  // The document pasted over whatever the field holds, as a user brings a text with tabs in it
  // (the Tab key itself moves to the next control).
  void write(const std::string& text) {
    // The text goes through the clipboard. The tap puts the focus in the field, Ctrl+A selects
    // what is there and Ctrl+V replaces it; without the selection the paste would land inside the
    // old text. GTK delivers a paste through a callback, so settle() comes last, before anything
    // reads the field.
    Gtk::Clipboard::get()->set_text(text);
    diro::testing::tap(find(screen(), "accent-document-input"));
    pressKey(screen(), GDK_KEY_a, GDK_CONTROL_MASK);
    pressKey(screen(), GDK_KEY_v, GDK_CONTROL_MASK);
    settle();
  }
  // Replaces the field before applying, so each result depends on this text alone and not on what
  // an earlier call left behind.
  void cleanup(const std::string& text) {
    write(text);
    tap("accent-apply");
  }
};

TEST(AccentPageTest, TheCleanupJoinsBlanksThenLineFeeds) {
  AccentScreen screen;
  struct Case {
    const char* name;
    std::string typed;
    std::string cleaned;
  };
  // Blanks are joined before line feeds, which decides the last case: "\n   \n" first becomes "\n
  // \n", and the space that is left keeps the two feeds apart, so no run reaches three and nothing
  // more is joined. In the first case two spaces and a tab count as one run and give one space.
  const Case cases[] = {
      {"two spaces and a tab", "Dear  \tfriend", "Dear friend"},
      {"four line feeds", "First.\n\n\n\nSecond.", "First.\n\nSecond."},
      {"three line feeds", "First.\n\n\nSecond.", "First.\n\nSecond."},
      {"two line feeds", "First.\n\nSecond.", "First.\n\nSecond."},
      {"a line of spaces between two line feeds", "First.\n   \nSecond.", "First.\n \nSecond."},
  };
  for (const Case& c : cases) {
    screen.cleanup(c.typed);
    EXPECT_EQ(screen.document(), c.cleaned) << c.name;
    EXPECT_EQ(screen.status(), DiroNativeAccentPage::kCleaned) << c.name;
  }
  // Five cleanups gave five revisions, the one whose text came out unchanged ("two line feeds")
  // included.
  EXPECT_EQ(screen.text("accent-history-label"), "Edition History (5)");

  // Spaces and line feeds alone are refused and add no revision.
  screen.write("   \n\n  ");
  screen.tap("accent-apply");
  EXPECT_EQ(screen.status(), "Add document text before revising it.");
  EXPECT_EQ(screen.document(), "   \n\n  ") << "the field keeps what was typed";
  EXPECT_EQ(screen.text("accent-history-label"), "Edition History (5)");
}

TEST(AccentPageTest, ACleanupAfterUndoingDropsTheLaterRevisions) {
  // Declared before the screen and so destroyed after it, which keeps the page's own teardown
  // within its lifetime.
  NothingStored nothingStored;
  AccentScreen screen;
  // Without a revision both ends answer at once.
  screen.tap("accent-undo");
  EXPECT_EQ(screen.status(), "No earlier local revision is available.");
  screen.tap("accent-redo");
  EXPECT_EQ(screen.status(), "No later local revision is available.");
  EXPECT_EQ(screen.text("accent-history-label"), "Edition History (0)");
  screen.tap("accent-history");
  EXPECT_EQ(screen.text("accent-history-section-text"), "No local revisions yet.");
  screen.tap("accent-history");
  EXPECT_FALSE(screen.hasKey("accent-history-section")) << "the button hides the history again";

  // Each text has a double blank, so finding "one 1" later shows that the cleaned text was
  // recorded and not the typed one. The three revisions take indexes 0 to 2, with 2 as the current
  // one.
  screen.cleanup("one  1");
  screen.cleanup("two  2");
  screen.cleanup("three  3");
  // The first two undos move from index 2 to 1 and then to 0; the third finds nothing earlier and
  // must leave both index and field alone.
  screen.tap("accent-undo");
  EXPECT_EQ(screen.status(), "Moved to the previous local revision.");
  screen.tap("accent-undo");
  EXPECT_EQ(screen.document(), "one 1");
  screen.tap("accent-undo");
  EXPECT_EQ(screen.status(), "No earlier local revision is available.");
  EXPECT_EQ(screen.document(), "one 1") << "nothing moved";
  // Recorded while index 0 is current, so "two 2" and "three 3" are cut and "four 4" takes index
  // 1. That leaves two revisions and no row 2.
  screen.cleanup("four  4");
  // The history was hidden again above, so this tap opens it before its rows are read.
  screen.tap("accent-history");
  EXPECT_EQ(screen.text("accent-history-label"), "Edition History (2)");
  EXPECT_EQ(screen.text("accent-history-0-text"), "one 1");
  // Row keys count from 0 and titles from 1, so the row with key 1 reads "Revision 2".
  EXPECT_EQ(screen.text("accent-history-1-title"), "Revision 2");
  EXPECT_EQ(screen.text("accent-history-1-text"), "four 4");
  EXPECT_TRUE(screen.hasKey("accent-history-1-current"));
  EXPECT_TRUE(screen.hasKey("accent-history-0-other"));
  EXPECT_FALSE(screen.hasKey("accent-history-2"));
  // The new revision is the last one, so redo is refused. The refusal also sets the status that
  // choosing a row must leave in place.
  screen.tap("accent-redo");
  EXPECT_EQ(screen.status(), "No later local revision is available.");

  // A history row replaces the field and leaves the status as it was.
  screen.write("edited since");
  // The text written just before was never recorded, so choosing the row discards it; the count of
  // 4 further down leaves no place for it.
  tap(find(screen.screen(), "accent-history-0"));
  screen.settle();
  EXPECT_EQ(screen.document(), "one 1");
  EXPECT_EQ(screen.status(), "No later local revision is available.");
  EXPECT_TRUE(screen.hasKey("accent-history-0-current"));
  screen.tap("accent-redo");
  EXPECT_EQ(screen.document(), "four 4");
  EXPECT_EQ(screen.status(), "Moved to the next local revision.");

  // The same text twice is two revisions.
  screen.tap("accent-apply");
  // Redo made the last revision current, so both presses append and cut nothing: 2 + 2 = 4, even
  // though the text no longer changes.
  screen.tap("accent-apply");
  EXPECT_EQ(screen.text("accent-history-label"), "Edition History (4)");

  screen.tap("accent-export");
  EXPECT_EQ(screen.status(), "No file was written. Export waits for a verified Linux file chooser and document encoder.");
}

TEST(AccentPageTest, CalibrationsAndModeChangeOnlyTheEditorsWords) {
  AccentScreen screen;
  EXPECT_EQ(screen.title("accent"), "Accénts");
  // No status is shown before there is something to report. The same check near the end shows that
  // choosing and switching modes report nothing.
  EXPECT_FALSE(screen.hasKey("accent-status"));
  EXPECT_EQ(screen.text("accent-editor-detail"), "Fine letter · Graceful · create");
  EXPECT_EQ(screen.text("accent-document-label"), "Describe or begin your document");
  screen.type("accent-title", "Quarterly");
  // The double blank is deliberate: if a choice or a mode switch ran the cleanup, it would shrink
  // to one and the later comparison would fail.
  screen.write("Kept  as typed");
  // Items are chosen by position, so the words expected below depend on the order of both lists: 1
  // gives "Report" and 3 gives "Warm".
  chooseItem(screen.screen(), "accent-document-type", 1);
  chooseItem(screen.screen(), "accent-writing-accent", 3);
  screen.tap("accent-mode-improve");
  EXPECT_EQ(comboChoice(screen, "accent-document-type"), "Report");
  EXPECT_EQ(comboChoice(screen, "accent-writing-accent"), "Warm");
  EXPECT_EQ(screen.text("accent-editor-detail"), "Report · Warm · improve");
  // A lower bound, one sound for each of the two combo choices; a further one from the mode button
  // would not fail it.
  EXPECT_GE(screen.harness.sounds.count(sound::DiroOsSoundEvent::selectionChanged), 2) << "each choice sounds";
  EXPECT_EQ(screen.text("accent-document-label"), "Paste or type your document");
  EXPECT_EQ(screen.document(), "Kept  as typed") << "the document is untouched";
  EXPECT_EQ(dynamic_cast<ui::EditableText&>(find(screen.screen(), "accent-title")).controller().text(), "Quarterly");
  EXPECT_FALSE(screen.hasKey("accent-status"));
  screen.tap("accent-mode-create");
  EXPECT_EQ(screen.text("accent-editor-detail"), "Report · Warm · create");
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1);
}

TEST(ChefPageTest, SpacesAreRefusedAndARequestMakesNoMeal) {
  NothingStored nothingStored;
  PageScreen<DiroNativeChefPage> screen;
  EXPECT_EQ(screen.title("chef"), "Zidire Dare");
  EXPECT_FALSE(screen.hasKey("chef-status"));
  // Finds the field anew on each call, so no reference is held across taps that may change the
  // page.
  auto request = [&] { return dynamic_cast<ui::EditableText&>(find(screen.screen(), "chef-request")).controller().text(); };
  screen.type("chef-request", "   ");
  // Taken after the typing and just before the tap, so the difference of one belongs to the
  // refused press alone.
  const int sounds = screen.pressSounds();
  screen.tap("chef-create-meal");
  EXPECT_EQ(screen.text("chef-status-text"), "Describe the meal you want to prepare.");
  EXPECT_EQ(request(), "   ") << "the spaces stay in the field";
  screen.settle();
  EXPECT_EQ(screen.pressSounds(), sounds + 1);

  // Typing adds to the field, unlike AccentScreen::write, which replaces it. The three spaces
  // therefore stay in front, as the final check expects.
  screen.type("chef-request", "a warm lentil supper");
  screen.tap("chef-create-meal");
  screen.tap("chef-create-meal");
  EXPECT_EQ(screen.text("chef-status-text"), DiroNativeChefPage::kNotConnected);
  EXPECT_EQ(screen.count("chef-status"), 1) << "one report, nothing accumulates";
  EXPECT_EQ(request(), "   a warm lentil supper");
}

TEST(NewsPageTest, RefreshLoadsNothingAndTheInformationStepsBack) {
  NothingStored nothingStored;
  PageScreen<DiroNativeNewsPage> screen;
  EXPECT_EQ(screen.title("news"), "Orvonix Times");
  auto& category = find<Gtk::ComboBoxText>(screen.screen(), "news-category");
  // The model holds a single row, so "All" is the only category on offer.
  EXPECT_EQ(category.get_model()->children().size(), 1u);
  EXPECT_EQ(category.get_active_text(), "All");
  EXPECT_EQ(screen.text("news-empty-feed-title"), "NO ARTICLES");
  EXPECT_EQ(screen.text("news-empty-feed-text"), "No verified Orvonix Times articles are currently loaded.");
  EXPECT_FALSE(screen.hasKey("news-status"));

  // Pressed twice so that a status added on each press, instead of replaced, would show up as a
  // count of 2.
  screen.tap("news-refresh");
  screen.tap("news-refresh");
  EXPECT_EQ(screen.text("news-status-text"), DiroNativeNewsPage::kNotConnected);
  EXPECT_EQ(screen.count("news-status"), 1);
  EXPECT_TRUE(screen.hasKey("news-empty-feed"));

  screen.tap("news-open-info");
  // Feed and information share one title key, so the words tell which view is showing.
  EXPECT_EQ(screen.title("news"), "News Information");
  EXPECT_EQ(screen.text("news-info-times-title"), "ORVONIX TIMES");
  EXPECT_EQ(screen.text("news-info-refresh-title"), "REFRESH BOUNDARY");
  EXPECT_FALSE(screen.hasKey("news-status")) << "the status belongs to the feed";
  // Back has two levels. From the information it only returns to the feed, so the back action is
  // not called yet (0); the next one, from the feed, calls it (1).
  screen.systemBack();
  EXPECT_EQ(screen.backs, 0);
  EXPECT_EQ(screen.title("news"), "Orvonix Times");
  EXPECT_EQ(screen.text("news-status-text"), DiroNativeNewsPage::kNotConnected) << "the earlier status stays";
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1) << "from the feed back leaves";
}

// Home does not unwind the views as back does: one tap from the information calls the home action
// once and the back action not at all.
TEST(NewsPageTest, HomeLeavesFromAnInnerView) {
  PageScreen<DiroNativeNewsPage> screen;
  screen.tap("news-open-info");
  screen.tap("diro-phone-home");
  EXPECT_EQ(screen.homes, 1);
  EXPECT_EQ(screen.backs, 0);
  EXPECT_FALSE(screen.pageShown());
}

TEST(WorkspacePagesTest, ScreenshotsInEveryLook) {
  // Each page has its own block, so its screen is destroyed before the next one is built. The
  // pictures are saved and not compared here; the trace names the look if a step fails.
  for (const auto& [name, look] : programLooks()) {
    SCOPED_TRACE(name);
    {
      AccentScreen accent(look);
      // The double blank and the four line feeds give both steps of the cleanup something to join
      // before the history is opened for the picture.
      accent.cleanup("Dear  Ada,\n\n\n\nThe long table is ready for Sunday.");
      accent.tap("accent-history");
      // Looks wider than 360 are pictured from the top of the list; the others keep whatever
      // position the taps left.
      if (look.width > 360) scrollListToTop(accent.screen(), "accent-list");
      saveScreenshot(accent.harness.window().window(), "accent" + name);
    }
    {
      PageScreen<DiroNativeChefPage> chef(look);
      chef.type("chef-request", "A warm lentil supper for six");
      chef.tap("chef-create-meal");
      if (look.width > 360) scrollListToTop(chef.screen(), "chef-list");
      saveScreenshot(chef.harness.window().window(), "chef" + name);
    }
    {
      PageScreen<DiroNativeNewsPage> news(look);
      news.tap("news-refresh");
      saveScreenshot(news.harness.window().window(), "news" + name);
    }
  }
}

}  // namespace
}  // namespace diro::programs
