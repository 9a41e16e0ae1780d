/*
 * Drives the file search sheet as a user would, against a real temporary folder tree. The fixture
 * puts a page in a window and opens the sheet above it, and the tests type a query and wait for
 * the outcome to appear. A chosen result comes back through the sheet's callback into a holder the
 * tests can read.
 */
#include <diro/files/pages/file_intelligence_sheet.h>

#include "files_pages_fixture.h"

#include <diro/testing/fixture_tree.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/text_field.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

namespace diro::files {
namespace {

using diro::testing::FixtureTree;
using diro::testing::TemporaryDirectory;
using test::PageWindow;

namespace fs = std::filesystem;

class FileIntelligenceSheetTest : public ::testing::Test {
 protected:
  // Two names contain "report" in different letter case, one a file and one a folder, and
  // notes.txt is there to be left out.
  FileIntelligenceSheetTest() {
    tree_.writeFile("docs/annual-report.pdf", "");
    tree_.makeDirectory("docs/Reports");
    tree_.writeFile("docs/notes.txt", "");
    window_.open(std::make_unique<Gtk::Box>(), "opener");
  }
  // Results are compared as whole path strings, so links in the temporary folder's own path are
  // resolved first.
  std::string root() const { return fs::canonical(folder_.path()).string(); }
  void openSheet(const std::string& folder) {
    // The callback holds its own share of the result holder, so writing to it stays valid however
    // long the sheet keeps the callback.
    showDiroFileIntelligenceSheet(window_.navigator(), folder, [result = chosen_](const DiroFileSearchResult& found) {
      *result = found;
    });
    testing::pumpFrame(window_.navigator());
    ASSERT_TRUE(window_.shows("orbs-intelligence"));
  }
  Gtk::Widget& query() { return testing::find<Gtk::Widget>(window_.window(), "orbs-intelligence-query"); }
  Gtk::Entry& entry() { return dynamic_cast<Gtk::Entry&>(dynamic_cast<ui::TextField&>(query()).editingWidget()); }

  // The folder must be declared before the tree, whose initializer asks for its path.
  TemporaryDirectory folder_;
  FixtureTree tree_{folder_.path()};
  PageWindow window_;
  std::shared_ptr<std::optional<DiroFileSearchResult>> chosen_ = std::make_shared<std::optional<DiroFileSearchResult>>();
};

TEST_F(FileIntelligenceSheetTest, FindsByNameAndHandsTheChosenResultBackAfterClosing) {
  openSheet(root());
  EXPECT_TRUE(testing::pumpUntil([&] { return entry().has_focus(); }, "the query takes the focus"));
  EXPECT_EQ(window_.shownText("orbs-intelligence-title"), "Ask Vezov");
  EXPECT_EQ(window_.shownText("orbs-intelligence-idle"), "Search stays inside this Orbit.");

  // The spaces and capitals check that the query is trimmed and matched without regard to case.
  // The newline submits it.
  testing::typeInto(query(), " REPORT \n");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("orbs-intelligence-results"); }, "the results"));
  auto& results = testing::find<ui::ListView>(window_.window(), "orbs-intelligence-results");
  std::vector<std::string> keys;
  for (int i = 0; i < results.model().count(); ++i) keys.push_back(results.model().keyAt(i));
  // Compared without order, since the order in which a folder yields its entries is not fixed.
  EXPECT_THAT(keys, ::testing::UnorderedElementsAre("orbs-intelligence-result-" + root() + "/docs/annual-report.pdf",
                                                    "orbs-intelligence-result-" + root() + "/docs/Reports"));

  testing::pumpFrame(window_.navigator());
  testing::saveScreenshot(window_.window().window(), "files-search-sheet-360x720");
  testing::tap(testing::findRow(window_.window(), "orbs-intelligence-result-" + root() + "/docs/Reports"));
  ASSERT_TRUE(testing::pumpUntil([&] { return chosen_->has_value(); }, "the choice"));
  EXPECT_EQ(**chosen_, (DiroFileSearchResult{root() + "/docs/Reports", true}));
  EXPECT_TRUE(testing::pumpUntil([&] { return !window_.shows("orbs-intelligence"); }, "the sheet closes"));
}

TEST_F(FileIntelligenceSheetTest, SaysWhenNothingMatchesAndWhenTheSearchFails) {
  openSheet(root());
  testing::typeInto(query(), "psalter");
  testing::press(window_.window(), "orbs-intelligence-search");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("orbs-intelligence-none"); }, "no match"));
  EXPECT_EQ(window_.shownText("orbs-intelligence-none"), "No matching files found.");
  // Control+A selects the old query, so the blank one replaces it instead of being added to
  // "psalter".
  testing::pressKey(query(), GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(query(), "  \n");
  EXPECT_TRUE(testing::pumpUntil([&] { return window_.shows("orbs-intelligence-none"); }, "a blank query"));
  // Neither a search without matches nor a blank query may hand back a choice.
  EXPECT_FALSE(chosen_->has_value());
}

TEST_F(FileIntelligenceSheetTest, AMissingFolderFailsTheSearchAndTheSheetStaysAboveTheKeyboard) {
  ui::MediaQuery media({.width = 360, .height = 720});
  ui::ScopeAttachment mediaScope = media.attachTo(window_.navigator());
  // This folder was never created, so the search itself has to fail rather than find nothing.
  openSheet(root() + "/gone");
  testing::typeInto(query(), "report\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return window_.shows("orbs-intelligence-failure"); }, "the failure"));
  EXPECT_EQ(window_.shownText("orbs-intelligence-failure"), "Search could not be completed.");

  Gtk::Widget& content = testing::find<Gtk::Widget>(window_.window(), "orbs-intelligence-content");
  EXPECT_EQ(content.get_margin_bottom(), 18);
  media.update({.width = 360, .height = 720, .viewInsets = {.bottom = 280}});
  // The keyboard's inset is added to the sheet's own margin: 18 + 280 = 298.
  EXPECT_EQ(content.get_margin_bottom(), 298);
}

}  // namespace
}  // namespace diro::files
