// The native OS hub as a user meets it: its rows in catalogue order, programs opened by taps in
// their builder's page, a native page or the workspace, with the route sounds the OS sound
// observer hears.

#include "desktop_pages_fixture.h"

#include <diro/desktop/pages/native_os_hub.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/focus.h>
#include <diro/ui/media_query.h>
#include <diro/testing/presentations.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::desktop {
namespace {

using namespace diro::desktop::testing;
using page_services::infoOf;
using P = DiroNativeProgram;

// Opens the hub in a harness and follows what a tap on a program tile leads to: a builder's page,
// a native page inside the hub's scaffold, or the workspace when neither map names the program.
// The small labelled widgets made here stand in for program pages, and their keys tell which map
// was used. Navigation is judged by the harness's route: when it is current again, the opened page
// is gone. Further tests cover the draft field under an on-screen keyboard, the recorded route
// sounds and the removal of a route.
std::unique_ptr<Gtk::Widget> labelled(const std::string& text, const std::string& key) {
  auto label = std::make_unique<Gtk::Label>(text);
  ui::setKey(*label, key);
  return label;
}

// Opens a hub with the given options and counts its home and back calls. A test fills the page
// maps before it constructs this, since the options are moved into the hub.
struct HubScreen {
  explicit HubScreen(DiroNativeOsHub::Options options = {}) {
    // Both callbacks are set here and replace whatever the caller put into the options, so the
    // counters below see each call.
    options.onHome = [this] { ++homes; };
    options.onBack = [this] { ++backs; };
    hub = &harness.open(std::make_unique<DiroNativeOsHub>(std::move(options)));
  }
  Gtk::Widget& root() { return harness.root(); }
  void openTile(P program) {
    const std::string key = "native-os-program-" + std::string(infoOf(program).id);
    // The key is built from the catalogue's id, such as "native-os-program-journal". The row is
    // looked up with findRow, the helper for list rows, and the cast throws if the row found is
    // not a button.
    press(dynamic_cast<Gtk::Button&>(findRow(root(), key)));
    harness.settle();
  }

  DesktopPageHarness harness;
  DiroNativeOsHub* hub = nullptr;
  int homes = 0;
  int backs = 0;
};

TEST(NativeOsHubTest, ListsEveryCategoryWithItsProgramsInCatalogueOrder) {
  HubScreen screen;
  const std::vector<DiroNativeOsHub::Item> items = screen.hub->items();
  // The 34 items are 8 category headings and 26 programs in one flat list. ASSERT stops the test
  // here, because front and back below need a list that is not empty.
  ASSERT_EQ(items.size(), 34u);
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& item) { return item.category.has_value(); }), 8);
  EXPECT_EQ(items.front().category, DiroNativeOsCategory::account);
  std::vector<std::string> productivity;
  bool inProductivity = false;
  // A heading carries a category and the rows after it carry programs. The flag is set again at
  // each heading, so titles are collected from the productivity heading up to the next one. A
  // program is dereferenced only where category is empty.
  for (const auto& item : items) {
    if (item.category) inProductivity = *item.category == DiroNativeOsCategory::productivity;
    else if (inProductivity) productivity.emplace_back(infoOf(*item.program).title);
  }
  // Comparing whole vectors checks the order too: the same nine titles in another order would
  // fail.
  EXPECT_EQ(productivity, (std::vector<std::string>{"Accent", "Zozada Vivo", "Orvonix Maps", "Boost", "Counselor",
                                                    "Guide", "Healing", "University", "Jobs"}));
  EXPECT_EQ(items.back().program, P::diagnosticsSettings);
  // The screen shows the same rows.
  EXPECT_TRUE(showsText(findRow(screen.root(), "native-os-category-productivity"), "PRODUCTIVITY"));
  EXPECT_TRUE(showsText(screen.root(), "Temple Profile"));
}

TEST(NativeOsHubTest, AProgramInBothMapsOpensItsBuildersPage) {
  DiroNativeOsHub::Options options;
  // The journal is entered in both maps with differently keyed labels, so the key found after the
  // tap shows which entry won.
  options.nativePages[P::journal] = [](const Gtk::Widget&) { return labelled("plain journal", "journal-native"); };
  // Declared before the screen, so it outlives the hub whose builder writes to it through a
  // reference. It is empty until the tile is opened, and calling it before then would throw.
  std::function<void()> builderBack;
  options.programBuilders[P::journal] = [&](const Gtk::Widget&, std::function<void()> back, std::function<void()>) {
    builderBack = back;
    return labelled("framed journal", "journal-framed");
  };
  HubScreen screen(std::move(options));
  EXPECT_EQ(find(findRow(screen.root(), "native-os-program-journal"), "native-os-program-journal-status").get_tooltip_text(), "Journal native page connected");
  screen.openTile(P::journal);
  EXPECT_NE(maybeFind(screen.root(), "journal-framed"), nullptr);
  EXPECT_EQ(maybeFind(screen.root(), "journal-native"), nullptr);
  EXPECT_EQ(maybeFind(screen.root(), "native-os-route-journal"), nullptr) << "the hub adds no frame";
  // The route has its usual name even though the hub puts no frame of its own around a builder's
  // page.
  EXPECT_EQ(screen.harness.navigator().currentRoute()->settings().name, "/native-os/journal");
  builderBack();
  screen.harness.settle();
  EXPECT_TRUE(screen.harness.route->isCurrent()) << "the builder's back removes its page";
}

TEST(NativeOsHubTest, ANativePageOpensInTheHubsScaffoldWhoseHomeRunsTheHubsHome) {
  DiroNativeOsHub::Options options;
  options.nativePages[P::news] = [](const Gtk::Widget&) { return labelled("news page", "news-native"); };
  HubScreen screen(std::move(options));
  screen.openTile(P::news);
  EXPECT_NE(maybeFind(screen.root(), "native-os-route-news"), nullptr);
  EXPECT_NE(maybeFind(screen.root(), "news-native"), nullptr);
  // The home button belongs to the hub's scaffold, not to the label that stands for the page. One
  // press both runs onHome and leaves the page, as the two checks below show.
  press(screen.root(), "diro-phone-home");
  screen.harness.settle();
  EXPECT_EQ(screen.homes, 1);
  EXPECT_TRUE(screen.harness.route->isCurrent());
}

TEST(NativeOsHubTest, AProgramInNeitherMapOpensTheWorkspaceWhoseDraftStaysAsTyped) {
  HubScreen screen;
  EXPECT_EQ(find(findRow(screen.root(), "native-os-program-chef"), "native-os-program-chef-status").get_tooltip_text(), "Chef local preview available");
  screen.openTile(P::chef);
  // The steps below work on the workspace's widgets, so the test stops here if the page did not
  // open.
  ASSERT_NE(maybeFind(screen.root(), "native-os-route-chef"), nullptr);
  ASSERT_NE(maybeFind(screen.root(), "native-os-workspace-chef"), nullptr);

  // Empty twice: refused both times, and the field takes the focus.
  for (int i = 0; i < 2; ++i) {
    press(screen.root(), "native-os-keep-draft-chef");
    screen.harness.settle();
    EXPECT_EQ(find<Gtk::Label>(screen.root(), "native-os-draft-status").get_text(),
              "Write a note first. Nothing was saved or sent.");
    Gtk::Widget& input = find(screen.root(), "native-os-draft-chef-input");
    EXPECT_TRUE(pumpUntil([&] { return input.has_focus(); }, "the draft field has the focus"));
    input.get_toplevel()->unset_focus_chain();
    // Focus is taken away at the end of each turn. Without this the field would still have it from
    // the first refusal, and the second turn would prove nothing.
    static_cast<Gtk::Window*>(input.get_toplevel())->unset_focus();
    screen.harness.settle();
  }
  // Typed on a keyboard of the window system, the draft's sentences start with capitals.
  typeInto(find(screen.root(), "native-os-draft-chef-input"), " word. and more ");
  press(screen.root(), "native-os-keep-draft-chef");
  screen.harness.settle();
  EXPECT_EQ(find<Gtk::Label>(screen.root(), "native-os-draft-status").get_text(),
            "Draft kept locally for this open session. It was not uploaded or synchronized.");
  // Only the capitals differ from what was typed: the outer spaces remain, and keeping the draft
  // does not empty the field.
  EXPECT_EQ(find<ui::MultilineTextField>(screen.root(), "native-os-draft-chef").controller().text(),
            " Word. And more ");

  // Back removes the page; opened again, the draft is gone.
  EXPECT_TRUE(screen.harness.navigator().maybePop());
  screen.harness.settle();
  EXPECT_TRUE(screen.harness.route->isCurrent());
  screen.openTile(P::chef);
  EXPECT_EQ(find<ui::MultilineTextField>(screen.root(), "native-os-draft-chef").controller().text(), "");
}

// When the on-screen keyboard comes up over the workspace, the draft field being written is
// scrolled up until it stands whole with 100 px free above the keyboard.
TEST(NativeOsHubTest, TheDraftFieldKeeps100PixelsFreeAboveTheKeyboard) {
  constexpr int kHeight = 720;
  for (const int keyboard : {300, 380}) {
    SCOPED_TRACE(keyboard);
    DesktopPageHarness harness;
    // The media query is attached to the root before the hub opens, so the page finds it above
    // itself from the start and later follows its updates.
    ui::MediaQuery media({.width = 360, .height = kHeight});
    ui::ScopeAttachment scope = media.attachTo(harness.root());
    harness.open(std::make_unique<DiroNativeOsHub>(DiroNativeOsHub::Options{}));
    press(dynamic_cast<Gtk::Button&>(findRow(harness.root(), "native-os-program-chef")));
    harness.settle();
    Gtk::Widget& field = find(harness.root(), "native-os-draft-chef");
    typeInto(find(harness.root(), "native-os-draft-chef-input"), "menu");
    // The lowest place for the field's bottom edge. With a window 720 high it is 720 - 300 - 100 =
    // 320 for the first keyboard and 240 for the second.
    harness.settle();
    // The window's own height: a page that asks for more than 720 makes it taller.
    const int limit = field.get_toplevel()->get_allocated_height() - keyboard - 100;
    // Returns the field's top and bottom in window coordinates. It measures anew on each call,
    // since scrolling moves the field.
    auto place = [&] {
      int x = 0, top = 0;
      field.translate_coordinates(*field.get_toplevel(), 0, 0, x, top);
      return std::pair{top, top + field.get_allocated_height()};
    };
    // The field has to start too low. If it already stood above the limit, the checks below would
    // pass without a scroll.
    ASSERT_GT(place().second, limit) << "the keyboard would cover the field or its room";

    media.update({.width = 360, .height = kHeight, .viewInsets = {.bottom = static_cast<double>(keyboard)}});
    // As far up as asked, or as far as the list scrolls (the rows below the field give it
    // some 90 px), never just to the keyboard's edge.
    Gtk::ScrolledWindow* list = nullptr;
    // Walks up from the field to the nearest scrolled window around it. The loop also ends at the
    // top of the tree, which leaves list null for the check below.
    for (Gtk::Widget* at = field.get_parent(); at && !list; at = at->get_parent())
      list = dynamic_cast<Gtk::ScrolledWindow*>(at);
    ASSERT_NE(list, nullptr);
    auto atEnd = [&] {
      Glib::RefPtr<Gtk::Adjustment> a = list->get_vadjustment();
      // An adjustment's largest value is its upper bound less the page size: with 1000 and 700 the
      // end is 300. The half pixel allows for fractions, so 299.5 already counts as the end.
      return a->get_value() >= a->get_upper() - a->get_page_size() - 0.5;
    };
    EXPECT_TRUE(pumpUntil([&] { return place().second <= limit || atEnd(); }, "the field stands above its room"));
    harness.settle();
    // Asked again after settling, because the wait above ends at the first moment the condition
    // holds and the field could still move on.
    EXPECT_TRUE(place().second <= limit || atEnd()) << place().second << " over " << limit;
    // The limit leaves 100 px free, so adding 20 leaves 80. With 720 and a keyboard of 300 the
    // bottom may be at 340 at most, while the keyboard begins at 420.
    EXPECT_LE(place().second, limit + 100 - 80) << "at least 80 px free above the keyboard";
    EXPECT_GE(place().first, 0) << "its top stays in view";
  }
}

TEST(NativeOsHubTest, DiagnosticsAndSettingsOpensAndClosesWithoutARouteSound) {
  using sound::DiroOsSoundEvent;
  struct Case {
    P program;
    std::vector<DiroOsSoundEvent> heard;
  };
  for (const Case& c : {Case{P::diagnosticsSettings, {}},
                        Case{P::wallet, {DiroOsSoundEvent::routeOpened, DiroOsSoundEvent::routeClosed}}}) {
    SCOPED_TRACE(toString(c.program));
    HubScreen screen;
    // Drops what was recorded while the hub itself opened, so the list holds only the sounds of
    // this one visit.
    screen.harness.routeSounds.clear();
    screen.openTile(c.program);
    // Shows that the page did open. Otherwise the empty list expected for diagnosticsSettings
    // could also come from a tap that did nothing.
    EXPECT_EQ(screen.harness.navigator().currentRoute()->settings().name,
              "/native-os/" + std::string(infoOf(c.program).id));
    // A pop past the scaffold's guard, as the shell's own back does.
    screen.harness.navigator().pop();
    screen.harness.settle();
    // The comparison is exact, so for the wallet the opening sound must come first and neither
    // sound may be heard twice.
    EXPECT_EQ(screen.harness.routeSounds, c.heard);
  }
}

TEST(NativeOsHubTest, RemovingTheFirstRouteDoesNothing) {
  testing::TestWindow window;
  ui::Navigator navigator;
  window.show(navigator);
  // The test keeps its own shared pointer to the route, so it can still ask for its state after
  // the attempt to remove it.
  auto only = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("first"), ui::RouteSettings{"first"});
  (void)navigator.push(only);
  pumpFrame(navigator);
  DiroNativeOsHub::removeCurrentRoute(*only->page());
  EXPECT_TRUE(only->isCurrent());
  Gtk::Label outside("no route");
  // This label is in no navigator, so there is no route to find. Returning normally is the whole
  // check.
  DiroNativeOsHub::removeCurrentRoute(outside);
}

TEST(NativeOsHubTest, Screenshot) {
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    DesktopPageHarness harness({.presentation = &look});
    // Empty page maps, so the picture shows the hub with no program connected to a page. Only the
    // presentation is set; the size is the harness's default.
    harness.open(std::make_unique<DiroNativeOsHub>(DiroNativeOsHub::Options{}));
    harness.settle();
    saveScreenshot(harness.window().window(), look.screenshotName("native-os-hub-360x720"));
  }
}

}  // namespace
}  // namespace diro::desktop
