/*
 * Checks the judah, treasury and developer workspaces by pushing each onto a navigator, pressing
 * keyed buttons and reading the status sentence that appears. Draft actions must answer without
 * losing the text, and launches must answer without opening a route. Tests that loop over cases
 * empty the navigator between them, so a case starts without routes or statuses from the one
 * before. The screenshot test at the end builds its own windows, with and without a presentation.
 */
#include <diro/desktop/pages/throne_workspaces.h>

#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>

namespace diro::desktop {
namespace {

using testing::find;
using testing::maybeFind;

class WorkspacesTest : public ::testing::Test {
 protected:
  void SetUp() override { window_.show(navigator_); }
  // Also called by the tests themselves between cases. The framework's own call at the end then
  // finds the history empty and has nothing to remove. Routes leave from the top down.
  void TearDown() override {
    while (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().back());
    settle();
  }
  // Pumps on both sides of the frame, so work that the frame itself queues is done before a test
  // looks at the screen.
  void settle() {
    testing::pump();
    testing::pumpFrame(navigator_);
    testing::pump();
  }
  void push(std::unique_ptr<Gtk::Widget> page, const std::string& name) {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name}));
    settle();
  }
  void press(const std::string& key) {
    testing::press(navigator_, key);
    settle();
  }
  // Gives an empty string when no status text is on show, which lets a test check "nothing said
  // yet" without knowing whether the widget exists.
  std::string statusOf(const std::string& key) {
    Gtk::Widget* shown = maybeFind(navigator_, key + "-text");
    return shown ? find<Gtk::Label>(navigator_, key + "-text").get_text() : "";
  }
  ui::MultilineTextField& field(const std::string& key) { return find<ui::MultilineTextField>(navigator_, key); }

  testing::TestWindow window_;
  ui::Navigator navigator_;
};

// The two strings are shown by the page, and the boundaries test looks for them there.
std::unique_ptr<Gtk::Widget> developer() {
  return std::make_unique<DiroLiteDeveloper>("linux", "Native Linux bridge boundary");
}

// Each case goes through the same three presses: with an untouched field, with a blank draft and
// with real text. The first two must give the same refusal.
TEST_F(WorkspacesTest, EveryDraftActionSaysItsSentenceAndKeepsTheText) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Gtk::Widget>()> workspace;
    std::string opener;  // a tile that leads to the page, or none
    std::string field, button, status, filled, empty;
  };
  // A row reads: name, workspace, opener, field, button, status, then the sentence for a filled
  // draft and the one for an empty draft. The two sentences are both plain strings, so swapping
  // them would still compile.
  const std::vector<Case> cases = {
      {"judah", [] { return std::make_unique<DiroLiteJudah>(); }, "", "judah-reflection", "judah-hold-reflection",
       "judah-status", "Reflection held for this session.", "Write a reflection before holding it."},
      {"developer", developer, "", "developer-note", "developer-hold-note", "developer-status",
       "Development note held for this session.", "Write a development note first."},
      {"developer ai", developer, "developer-open-ai", "developer-ai-question", "developer-ai-send",
       "developer-ai-screen-status", "Developer AI adapter is not connected. Nothing was sent.",
       "Write a Developer AI question first."},
      {"developer notes", developer, "developer-open-notes", "developer-notes-input", "developer-notes-save",
       "developer-notes-screen-status", "Note writer is not connected. The draft remains on this screen.",
       "Write a developer note first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    push(c.workspace(), c.name);
    if (!c.opener.empty()) press(c.opener);
    EXPECT_EQ(statusOf(c.status), "");
    press(c.button);
    EXPECT_EQ(statusOf(c.status), c.empty);
    // Holds a line break as well as spaces, so a check that strips spaces alone would take it for
    // text.
    testing::typeInto(field(c.field), " \n ");
    press(c.button);
    EXPECT_EQ(statusOf(c.status), c.empty) << "blank counts as empty";
    EXPECT_EQ(field(c.field).controller().text(), " \n ") << "the blank draft stays";
    // The widget to tap has the field's key plus "-input", so "developer-notes-input" becomes
    // "developer-notes-input-input". The tap puts the user in the field, which gives the focus
    // check below something to prove.
    testing::tap(find<Gtk::Widget>(navigator_, c.field + "-input"));
    // Without selecting all, the sentence would join the blank draft still in the field and the
    // exact comparison below would fail.
    testing::pressKey(field(c.field), GDK_KEY_a, GDK_CONTROL_MASK);
    testing::typeInto(field(c.field), "Check the dock.");
    press(c.button);
    EXPECT_EQ(statusOf(c.status), c.filled);
    EXPECT_EQ(field(c.field).controller().text(), "Check the dock.");
    EXPECT_FALSE(field(c.field).has_focus()) << "the keyboard goes";
    // Clears the routes so that the next case does not find this one's widgets. Both plain
    // developer cases and those with an opener start from the same workspace.
    TearDown();
  }
}

TEST_F(WorkspacesTest, LaunchesSayTheirAdapterIsMissingAndOpenNothing) {
  struct Case {
    std::function<std::unique_ptr<Gtk::Widget>()> workspace;
    std::string tile, launch, status, sentence;
  };
  const std::vector<Case> cases = {
      {[] { return std::make_unique<DiroLiteJudah>(); }, "judah-open-vega", "judah-launch-vega", "judah-status-vega",
       "Vega — The Light Loom host adapter is not connected. Nothing was started."},
      {[] { return std::make_unique<DiroLiteTreasury>(); }, "treasury-open-alphabet", "treasury-launch-alphabet",
       "treasury-status-alphabet", "Alphabet launch adapter is not connected. Nothing was opened."},
      {[] { return std::make_unique<DiroLiteTreasury>(); }, "treasury-open-brimolo", "treasury-launch-brimolo",
       "treasury-status-brimolo", "Brimolo launch adapter is not connected. Nothing was opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    push(c.workspace(), "workspace");
    press(c.tile);
    // The workspace and the page behind the tile. Going on without that page would leave no launch
    // button to press.
    ASSERT_EQ(navigator_.history().size(), 2u);
    // The second press shows that a launch can be repeated: the sentence stays the same and still
    // no route is added.
    for (int time = 0; time < 2; ++time) {
      press(c.launch);
      EXPECT_EQ(statusOf(c.status), c.sentence);
      EXPECT_EQ(navigator_.history().size(), 2u);
    }
    TearDown();
  }
}

TEST_F(WorkspacesTest, TheTreasuryListsEightGamesAndEachTapOpensAPage) {
  push(std::make_unique<DiroLiteTreasury>(), "treasury");
  const std::vector<std::string> ids = {"brimolo", "quivern", "alphabet", "words-weapons",
                                        "splanvo", "tovanti", "tessaluna", "verelle"};
  // One shared column for all the tiles, as their tops are compared with each other.
  Gtk::Widget& column = *find<ui::ListView>(navigator_, "treasury-screen-list").header();
  int lastTop = -1;
  for (const std::string& id : ids) {
    int x = 0, top = 0;
    ASSERT_TRUE(find<Gtk::Button>(navigator_, "treasury-open-" + id).translate_coordinates(column, 0, 0, x, top));
    EXPECT_GT(top, lastTop) << id;
    lastTop = top;
  }
  int tiles = 0;
  // Held in a std::function because the lambda calls itself for each child, which it could not do
  // through an auto variable.
  std::function<void(Gtk::Widget&)> count = [&](Gtk::Widget& widget) {
    // The prefix alone is not enough: a tile's subtitle label, such as
    // "treasury-open-words-weapons-subtitle", starts the same way. Requiring a button keeps it out
    // of the count.
    if (widget.get_name().rfind("treasury-open-", 0) == 0 && dynamic_cast<Gtk::Button*>(&widget)) ++tiles;
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) count(*child);
    }
  };
  count(column);
  // The loop above finds the eight expected ids but would not notice a ninth tile, which this
  // count does.
  EXPECT_EQ(tiles, 8);
  EXPECT_EQ(find<Gtk::Label>(navigator_, "treasury-open-words-weapons-subtitle").get_text(), "Turn language into power");

  press("treasury-open-quivern");
  EXPECT_NE(maybeFind(navigator_, "treasury-game-quivern"), nullptr);
  EXPECT_EQ(find<Gtk::Label>(navigator_, "workspace-title").get_text(), "Quivern");
  navigator_.maybePop();  // the system's back runs the scaffold's back
  settle();
  // Pressing the tile again shows that back really returned to the list and that a game can be
  // opened more than once.
  press("treasury-open-quivern");
  EXPECT_EQ(navigator_.history().size(), 2u);
  testing::press(navigator_, "diro-phone-home");
  settle();
  // The treasury was pushed first, so home stops there and does not empty the navigator.
  EXPECT_EQ(navigator_.history().size(), 1u);
}

TEST_F(WorkspacesTest, AReopenedWorkspaceStartsEmpty) {
  // Each entry holds a factory, not a page, because the test needs two separate instances of the
  // same workspace.
  for (const auto& [make, fieldKey, button, status] :
       std::vector<std::tuple<std::function<std::unique_ptr<Gtk::Widget>()>, std::string, std::string, std::string>>{
           {[] { return std::make_unique<DiroLiteJudah>(); }, "judah-reflection", "judah-hold-reflection",
            "judah-status"},
           {developer, "developer-note", "developer-hold-note", "developer-status"}}) {
    SCOPED_TRACE(fieldKey);
    push(make(), "first");
    testing::typeInto(field(fieldKey), "Kept for now.");
    press(button);
    // Takes the first instance off the navigator before the second is pushed, so the field found
    // afterwards can only be the new one.
    navigator_.removeRoute(navigator_.history().back());
    settle();
    push(make(), "again");
    EXPECT_EQ(field(fieldKey).controller().text(), "");
    // The status has to start afresh too, not just the draft.
    EXPECT_EQ(statusOf(status), "");
    TearDown();
  }
}

TEST_F(WorkspacesTest, DestinationAndCorpusPagesShowTheirBoundaries) {
  push(std::make_unique<DiroLiteJudah>(), "judah");
  press("judah-open-live-sky");
  EXPECT_EQ(find<Gtk::Label>(navigator_, "judah-adapter-live-sky-1-value").get_text(),
            "Location: GeoClue device-location boundary");
  EXPECT_EQ(find<Gtk::Label>(navigator_, "judah-adapter-live-sky-3-label").get_text(), "Boundary");
  EXPECT_EQ(find<Gtk::Label>(navigator_, "boundary-step-4").get_text(),
            "Select a catalog star before opening its local experience.");
  // Finding step 4 but no step 5 fixes the length of the list at its end.
  EXPECT_EQ(maybeFind(navigator_, "boundary-step-5"), nullptr);
  // Removes the judah pages, so the lookups that follow see the developer workspace alone.
  TearDown();

  push(developer(), "developer");
  EXPECT_TRUE(testing::showsText(navigator_, "linux"));
  EXPECT_TRUE(testing::showsText(navigator_, "Native Linux bridge boundary"));
  press("developer-open-corpus");
  EXPECT_NE(maybeFind(navigator_, "developer-corpus-screen"), nullptr);
  EXPECT_EQ(find<Gtk::Label>(navigator_, "developer-corpus-service-value").get_text(),
            "OsService.developer through OsAiProxy");
  EXPECT_TRUE(testing::showsText(navigator_, "assets/unified.json"));
}

}  // namespace
}  // namespace diro::desktop

namespace diro::desktop {
namespace {

TEST(WorkspaceScreenshots, JudahAndTheTreasuryInEveryPresentationAndWithout) {
  struct Page {
    // Serves as route name and as part of the screenshot's name. The size in it is text only and
    // has to be kept in step with the window below.
    std::string name;
    std::function<std::unique_ptr<Gtk::Widget>()> make;
  };
  const std::vector<Page> pages = {{"judah-360x720", [] { return std::make_unique<DiroLiteJudah>(); }},
                                   {"treasury-360x720", [] { return std::make_unique<DiroLiteTreasury>(); }}};
  for (const Page& page : pages) {
    for (const testing::PresentationCase& look : testing::allPresentations()) {
      SCOPED_TRACE(page.name + " " + look.name);
      testing::TestWindow window(360, 720);
      Gtk::Box root;
      testing::Presented presented(root, look);
      ui::Navigator navigator;
      root.pack_start(navigator);
      window.show(root);
      (void)navigator.push(std::make_shared<ui::PageRoute>(page.make(), ui::RouteSettings{page.name}));
      testing::pumpFrame(navigator);
      testing::saveScreenshot(window.window(), look.screenshotName(page.name));
    }
    SCOPED_TRACE(page.name + " without a presentation");
    // The navigator goes straight into the window here, with no box between, as there is no
    // presentation to attach.
    testing::TestWindow window(360, 720);
    ui::Navigator navigator;
    window.show(navigator);
    (void)navigator.push(std::make_shared<ui::PageRoute>(page.make(), ui::RouteSettings{page.name}));
    testing::pumpFrame(navigator);
    // The prefix keeps these images apart, as in "plain-judah-360x720".
    testing::saveScreenshot(window.window(), "plain-" + page.name);
  }
}

}  // namespace
}  // namespace diro::desktop
