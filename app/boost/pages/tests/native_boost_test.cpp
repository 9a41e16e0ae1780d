// The Boost program as its user meets it: the plain and Ostrel menus, tools opened in place and
// kept alive off screen, and the system back gesture that returns to the menu or leaves.

#include "boost_pages_fixture.h"

#include <diro/boost/pages/native_boost.h>
#include <diro/boost/pages/native_controls.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/list_view.h>
#include <diro/ui/tinted_icon.h>

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;
using R = DiroNativeBoostRoute;

// The whole program on one page, with counting back and home actions that replace whatever the
// caller put in the options. Tests move through it by tile and by the back gesture, and read where
// they are from workspace().
struct BoostScreen {
  explicit BoostScreen(DiroNativeBoostOptions options = {}, PageLook look = {}) : harness(look) {
    options.onBack = [this] { ++backs; };
    options.onHome = [this] { ++homes; };
    program = &harness.open(std::make_unique<DiroNativeBoost>(std::move(options)));
  }
  Gtk::Widget& screen() { return harness.screen(); }
  // The system back gesture, as the home's navigator gets it.
  void back() {
    // The pop counts as handled even when the program leaves, because leaving only calls onBack,
    // which here adds one to `backs` and keeps the page.
    EXPECT_TRUE(harness.navigator().maybePop()) << "the program's page keeps its route";
    harness.settle();
  }
  void open(const std::string& id) {
    // Called for its effect on the list alone; the tile is then tapped by its key.
    findRow(screen(), "native-boost-open-" + id);
    harness.tapAndSettle("native-boost-open-" + id);
  }
  // The keys of the menu's tiles, in order.
  std::vector<std::string> tiles() {
    // Read from the list's model and not from its widgets, so tiles that are scrolled out of view
    // are counted too.
    auto& list = find<ui::ListView>(screen(), "native-boost-list");
    std::vector<std::string> keys;
    for (int i = 0; i < list.model().count(); ++i) {
      const std::string key = list.model().keyAt(i);
      // The prefix is 18 characters long, so "native-boost-open-raruz" gives "raruz". Rows with
      // other keys are passed over.
      if (key.rfind("native-boost-open-", 0) == 0) keys.push_back(key.substr(18));
    }
    return keys;
  }
  std::string iconOf(const std::string& id) {
    Gtk::Widget& tile = findRow(screen(), "native-boost-open-" + id);
    return iconUnder(tile);
  }
  // Searches depth first and returns the first icon name that is not empty, or an empty string
  // when the widget holds none.
  static std::string iconUnder(Gtk::Widget& widget) {
    if (auto* icon = dynamic_cast<ui::TintedIcon*>(&widget)) return icon->iconName();
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) {
        if (std::string name = iconUnder(*child); !name.empty()) return name;
      }
    }
    return "";
  }
  std::string fieldText(const std::string& key) {
    Gtk::Widget& field = find(screen(), key);
    if (auto* entry = dynamic_cast<Gtk::Entry*>(&field)) return entry->get_text();
    if (auto* view = dynamic_cast<Gtk::TextView*>(&field)) return view->get_buffer()->get_text();
    // Records a failure without stopping the test; the empty string then fails the caller's
    // comparison as well.
    ADD_FAILURE() << key << " is no field";
    return "";
  }

  // Declared before the harness so that it is destroyed after it, and the program has its home to
  // the end.
  TemporaryHome home;
  BoostPageHarness harness;
  DiroNativeBoost* program = nullptr;
  int backs = 0;
  int homes = 0;
};

// Back has two meanings, depending on the workspace: from a tool it returns to the menu and leaves
// `backs` at 0, and from the menu it calls onBack once.
TEST(NativeBoostTest, ThePlainMenuOpensBoost3dInPlaceAndBackReturnsThenLeaves) {
  BoostScreen boost;
  EXPECT_EQ(boost.tiles(), (std::vector<std::string>{"stress-management", "raruz", "davodazi", "action", "simulator",
                                                     "problem-solving", "truth-detector", "deep-thinking", "priority",
                                                     "boost-3d"}));
  EXPECT_TRUE(showsText(boost.screen(), "Boost"));
  EXPECT_TRUE(showsText(boost.screen(), "Choose the Productivity tool you need."));
  EXPECT_EQ(boost.iconOf("boost-3d"), kNativeTreeIcon);
  EXPECT_EQ(boost.iconOf("priority"), kNativeChevronIcon);

  boost.open("boost-3d");
  EXPECT_EQ(boost.program->workspace(), "boost-3d");
  ASSERT_NE(maybeFind(boost.screen(), "native-boost-route-boost-3d"), nullptr);
  EXPECT_TRUE(showsText(boost.screen(), "Boost 3D"));
  EXPECT_TRUE(boost.harness.route->isCurrent()) << "no page was pushed";

  boost.back();
  EXPECT_EQ(boost.program->workspace(), "menu");
  EXPECT_NE(maybeFind(boost.screen(), "diro-native-boost"), nullptr);
  EXPECT_EQ(boost.backs, 0);
  boost.back();
  EXPECT_EQ(boost.backs, 1) << "back on the menu leaves the program";
}

TEST(NativeBoostTest, AToolKeepsItsTypedTextWhileTheUserVisitsTheMenu) {
  BoostScreen boost;
  boost.open("priority");
  boost.harness.type("native-boost-input-priority-input", "Call the bank");
  boost.back();
  ASSERT_EQ(boost.program->workspace(), "menu");
  EXPECT_EQ(maybeFind(boost.screen(), "native-boost-route-priority"), nullptr) << "kept off screen";
  boost.open("priority");
  EXPECT_EQ(boost.fieldText("native-boost-input-priority-input"), "Call the bank");
  // visited() lists workspaces in the order they were first opened. The second visit to priority
  // adds no entry, which is why the typed text is still there.
  EXPECT_EQ(boost.program->visited(), (std::vector<std::string>{"menu", "priority"})) << "built once";
}

// A program started on a route has no menu to return to, so the first back already leaves, and the
// menu never enters visited().
TEST(NativeBoostTest, StartedOnARouteItShowsTheToolAtOnceAndBackLeaves) {
  BoostScreen boost({.initialRoute = R::raruz, .ostrel = true});
  EXPECT_EQ(boost.program->workspace(), "raruz");
  EXPECT_TRUE(showsText(boost.screen(), "Ostrel Legal"));
  EXPECT_EQ(maybeFind(boost.screen(), "diro-native-boost"), nullptr) << "the menu is never built";
  boost.back();
  EXPECT_EQ(boost.backs, 1);
  EXPECT_EQ(boost.program->visited(), (std::vector<std::string>{"raruz"}));
}

TEST(NativeBoostTest, TheOstrelMenuOpensTheMinistryReportAndComesBack) {
  BoostScreen boost({.ostrel = true});
  const std::vector<std::string> tiles = boost.tiles();
  // One more than the plain menu's ten tiles, with the ministry report last.
  ASSERT_EQ(tiles.size(), 11u);
  EXPECT_EQ(tiles.back(), "ministry");
  EXPECT_TRUE(showsText(boost.screen(), "Ostrel Boost"));
  EXPECT_TRUE(showsText(boost.screen(), "Choose the Ostrel tool you need."));
  EXPECT_EQ(boost.iconOf("ministry"), kNativeTreeIcon);
  boost.open("ministry");
  EXPECT_EQ(boost.program->workspace(), "ministry");
  EXPECT_NE(maybeFind(boost.screen(), "native-boost-route-ministry"), nullptr);
  EXPECT_TRUE(showsText(boost.screen(), "Ostrel Ministry"));
  boost.back();
  EXPECT_EQ(boost.program->workspace(), "menu");
  EXPECT_EQ(boost.backs, 0);
}

// The block closes the Ostrel program before the second is built. Zarizud has no tile in the plain
// menu, so it is reached here through initialRoute.
TEST(NativeBoostTest, Ostrel3dTellsItsPhasesAndZarizudOpensOutsideOstrelMode) {
  {
    BoostScreen boost({.initialRoute = R::boost3d, .ostrel = true});
    EXPECT_TRUE(showsText(boost.screen(), "Ostrel 3D"));
    boost.harness.tapAndSettle("native-boost-info-boost-3d");
    const std::string shown = textOf(boost.screen());
    EXPECT_NE(shown.find("What happens in each phase:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Review the final master report and save or refine it."), std::string::npos);
    // The phase list must take the place of the usual heading, not stand beside it.
    EXPECT_EQ(shown.find("What this module does:"), std::string::npos);
  }
  BoostScreen zarizud({.initialRoute = R::zarizud});
  EXPECT_EQ(zarizud.program->workspace(), "zarizud");
  EXPECT_NE(maybeFind(zarizud.screen(), "zarizud-heading"), nullptr) << "the teacher's conversation";
  EXPECT_NE(maybeFind(zarizud.screen(), "native-boost-route-zarizud"), nullptr);
}

// The plain menu in every look it follows, each screenshot held to the readable-text rule.
TEST(NativeBoostTest, ScreenshotsInEveryLook) {
  for (const ScreenshotLook& c : screenshotLooks()) {
    SCOPED_TRACE(c.name);
    BoostScreen boost({}, c.look);
    saveScreenshot(boost.screen(), "boost-menu" + c.name);
  }
}

}  // namespace
}  // namespace diro::boost
