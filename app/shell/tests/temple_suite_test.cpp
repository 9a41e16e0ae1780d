// The temple suite opened from the home, under Xvfb at 360 x 720, with the window system's own
// clicks: the catalogue and the installed apps, what taps count and how the FAVES view ranks
// them, the sections it never shows, the gaze rectangles and the gaze worker's life, and the
// dashboard form through the dashboard's temple hub. The rules the page shows sections and
// measures rectangles by are also checked on their own.

#include "real_home_fixture.h"

#include "../src/home/simple_suite_page.h"
#include "../src/home/suite_sections.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/dashboard/temple_hub.h>
#include <diro/messenger/pages/inbox_page.h>
#include <diro/university/dorod3o/diro_science_center_page.h>
#include <diro/platform/json.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/list_view.h>

#include <gtkmm/switch.h>

#include <csignal>
#include <fstream>

namespace diro::shell {
namespace {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::pumpUntil;
using platform::runUntilComplete;
using rings::DiroTempleUsage;

constexpr const char* kWorld = "World Giving";

class TempleSuiteTest : public home_testing::RealHomeFixture {
 protected:
  void openSuite() {
    const std::size_t before = routes();
    open("navigation/temple");
    ASSERT_TRUE(pumpUntil([&] { return routes() == before + 1 && maybeFind(window, "temple-suite"); }, "the suite"));
    diro::testing::pumpFrame(window.window());
  }
  void back(std::size_t to) {
    navigator.maybePop();
    ASSERT_TRUE(pumpUntil([&] { return routes() == to; }, "the page closed"));
    diro::testing::pumpFrame(window.window());
  }
  ui::ListView& list() { return find<ui::ListView>(window, "temple-suite-scroll"); }
  std::vector<std::string> rowKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < list().model().count(); ++i) keys.push_back(list().model().keyAt(i));
    return keys;
  }
  // Taps a tile as a user does: in a catalogue section by its counted name, in "Faves" and "Used
  // in past 3 days" by its tile id.
  void tapTile(const std::string& section, const std::string& name) {
    Gtk::Widget& row = findRow(window, "temple-row-" + section + ":" + name);
    diro::testing::press(*tileButton(row));
  }
  static ui::FinishedButton* tileButton(Gtk::Widget& root) {
    if (auto* button = dynamic_cast<ui::FinishedButton*>(&root)) return button;
    if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
      for (Gtk::Widget* child : container->get_children()) {
        if (ui::FinishedButton* found = tileButton(*child)) return found;
      }
    }
    return nullptr;
  }
  // The stored click count of (section, name).
  std::int64_t clicks(const std::string& section, const std::string& name) {
    const platform::Json table = platform::parseJson(suitePreferences.getString(DiroTempleUsage::kClicksKey).value_or("{}"));
    if (!table.contains(section) || !table[section].contains(name)) return 0;
    return table[section][name].get<std::int64_t>();
  }
  void waitForClicks(const std::string& section, const std::string& name, std::int64_t count) {
    ASSERT_TRUE(pumpUntil([&] { return clicks(section, name) == count; }, "the tap counted"));
  }
  void turnFavesOn() {
    diro::testing::tap(find<Gtk::Switch>(window, "temple-faves-toggle"));
    ASSERT_TRUE(pumpUntil([&] { return suitePreferences.getBool(DiroTempleUsage::kFavesKey) == true; }, "FAVES on"));
    diro::testing::pumpFrame(window.window());
  }
  // What names the tiles of a shown section, in order (as tapTile takes it).
  std::vector<std::string> tilesOf(const std::string& section) {
    std::vector<std::string> tiles;
    const std::string prefix = "temple-row-" + section + ":";
    for (const std::string& key : rowKeys()) {
      if (key.starts_with(prefix)) tiles.push_back(key.substr(prefix.size()));
    }
    return tiles;
  }
  void writeEyePreference() {
    const auto file = suiteHome.path() / ".local/share/diro/eye-tracking.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"enabled": true})";
  }
  void tick() {
    clock.advance(platform::Milliseconds(150));
    diro::testing::pump();
  }
};

// The catalogue in its order, with the installed apps last in "System & Apps"; the hidden
// entries and the section of only a hidden one never show; the route is "/temple".
TEST_F(TempleSuiteTest, TheCatalogueShowsInOrderWithTheInstalledAppsAndWithoutItsHiddenEntries) {
  flatpakListing = "org.example.Notes\tNotes\taarch64\n";
  openSuite();
  // Opening the suite reads the installed apps, and the suite shows them once they are read.
  ASSERT_TRUE(pumpUntil([&] { return list().model().count() > 0 && tilesOf("System & Apps").size() == 7u; },
                        "the installed app's tile"));
  EXPECT_EQ(ui::Route::maybeOf(find<Gtk::Widget>(window, "temple-suite"))->settings().name, "/temple");
  const std::vector<std::string> keys = rowKeys();
  std::vector<std::string> headings;
  for (const std::string& key : keys) {
    if (key.starts_with("temple-heading-")) headings.push_back(key.substr(15));
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Faith & Worship", "Markets", "Personal", "Local discovery", "Productivity",
                                                "Tools & Media", "System & Apps", "Kaelo Online", "Your Rewards"}));
  EXPECT_EQ(tilesOf("System & Apps"),
            (std::vector<std::string>{"Settings & Diagnostics", "Terminal", "Media Player", "YouTube", "Files", "Dara",
                                      "app:org.example.Notes"}));
  EXPECT_EQ(tilesOf("Tools & Media").at(2), "Flashlight") << "Lights is counted as Flashlight; Deze is hidden";
  for (const std::string& key : keys) {
    EXPECT_EQ(key.find("Walmart"), std::string::npos) << key;
    EXPECT_EQ(key.find("Deze"), std::string::npos) << key;
    EXPECT_EQ(key.find(kWorld), std::string::npos) << key;
  }
  // The phone form, read at the top and on screen.
  EXPECT_TRUE(diro::testing::showsText(window, "Rorade Zizer"));
  EXPECT_TRUE(diro::testing::showsText(window, "FAITH & WORSHIP"));
  diro::testing::saveScreenshot(window.window(), "temple-suite-360x720");

  // The installed app's tile opens its session screen and is counted as "app:" + its id.
  tapTile("System & Apps", "app:org.example.Notes");
  waitForClicks("System & Apps", "app:org.example.Notes", 1);
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the app's session screen"));
  back(2);

  // The Bible opens with a route sound of its own.
  tapTile("Faith & Worship", "Bible");
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the Bible"));
  EXPECT_EQ(navigator.history().back()->settings().name, "/temple/bible");
}

// Six used tiles give five Faves, most used first and ties in catalogue order (not in tap
// order); "Lights" counts as Flashlight in both lists; a tile used 73 hours ago is a Fave but not
// recent; hidden entries stay out of both even with counts stored for them.
TEST_F(TempleSuiteTest, TapsMakeAtMostFiveFavesTiesInCatalogueOrderAndOnlyRecentTilesAreRecent) {
  suitePreferences.setString(DiroTempleUsage::kClicksKey,
                             R"({"Local discovery": {"Walmart": 9}, "Tools & Media": {"Deze": 9}, "World Giving": {"Daza RA": 9}})");
  openSuite();
  turnFavesOn();
  EXPECT_EQ(rowKeys(), (std::vector<std::string>{"temple-heading-Faves", "temple-hint-Faves",
                                                 "temple-heading-Used in past 3 days", "temple-hint-Used in past 3 days"}))
      << "nothing used yet: the two headings and their hints";
  EXPECT_TRUE(diro::testing::showsText(window, "Your most-used destinations will appear here."));
  EXPECT_TRUE(diro::testing::showsText(window, "Open something from your regular tabs to see it here."));
  diro::testing::tap(find<Gtk::Switch>(window, "temple-faves-toggle"));
  ASSERT_TRUE(pumpUntil([&] { return suitePreferences.getBool(DiroTempleUsage::kFavesKey) == false; }, "FAVES off"));

  // Lights first, then 73 hours pass with the suite closed.
  diro::testing::pumpFrame(window.window());
  tapTile("Tools & Media", "Flashlight");
  waitForClicks("Tools & Media", "Flashlight", 1);
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the flashlight page"));
  back(2);
  back(1);
  clock.advance(std::chrono::hours(73));
  openSuite();
  const std::vector<std::pair<std::string, std::string>> taps = {
      {"Productivity", "Dodure"}, {"Productivity", "Dodure"}, {"Local discovery", "Craigslist"},
      {"Local discovery", "Craigslist"}, {"System & Apps", "Settings & Diagnostics"}, {"Productivity", "Dodure"}};
  for (const auto& [section, name] : taps) tapTile(section, name);
  waitForClicks("Productivity", "Dodure", 3);
  waitForClicks("Local discovery", "Craigslist", 2);
  tapTile("Productivity", "Calculator");
  waitForClicks("Productivity", "Calculator", 1);
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the calculator"));
  back(2);
  // Two more tiles with one use each, later in the catalogue than Calculator and Lights.
  tapTile("Kaelo Online", "Kaelo World");
  waitForClicks("Kaelo Online", "Kaelo World", 1);
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the community page"));
  back(2);

  turnFavesOn();
  EXPECT_EQ(tilesOf("Faves"), (std::vector<std::string>{"Productivity:Dodure", "Local discovery:Craigslist",
                                                        "Productivity:Calculator", "Tools & Media:Flashlight",
                                                        "System & Apps:Settings & Diagnostics"}))
      << "five of six; Calculator before Lights before Settings, as in the catalogue";
  const std::vector<std::string> recent = tilesOf("Used in past 3 days");
  EXPECT_EQ(recent.size(), 5u);
  EXPECT_EQ(std::ranges::count(recent, "Tools & Media:Flashlight"), 0) << "used 73 hours ago";
  for (const std::string& key : rowKeys()) {
    EXPECT_EQ(key.find("Walmart"), std::string::npos) << key;
    EXPECT_EQ(key.find("Deze"), std::string::npos) << key;
    EXPECT_EQ(key.find("Daza RA"), std::string::npos) << key;
  }
  // A tap on Lights among the Faves is counted under the same pair.
  tapTile("Faves", "Tools & Media:Flashlight");
  waitForClicks("Tools & Media", "Flashlight", 2);
  ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the flashlight page again"));
}

// The info button opens the entry's text with one Close button.
// The suite's own entries open their pages: the Science Center, and the community's Dropbox
// over the home's community connection.
TEST_F(TempleSuiteTest, TheScienceCenterAndTheDropboxOpenTheirPages) {
  const struct {
    const char* section;
    const char* name;
    std::function<bool(Gtk::Widget&)> opened;
  } cases[] = {
      {"Tools & Media", "Science Center",
       [](Gtk::Widget& page) { return dynamic_cast<university::DiroScienceCenterPage*>(&page) != nullptr; }},
      {"Kaelo Online", "Kaelo Online Dropbox",
       [](Gtk::Widget& page) { return dynamic_cast<messenger::DiroSocialInboxPage*>(&page) != nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openSuite();
    tapTile(c.section, c.name);
    ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the entry's page"));
    auto& frame = dynamic_cast<dashboard::DiroDashRouteFrame&>(find(*dynamic_cast<ui::PageRoute&>(*navigator.history().back()).page(), "diro-route-frame"));
    EXPECT_TRUE(c.opened(frame.page()));
    back(2);
    back(1);
  }
}

// The entries with no page of their own never do nothing: Craigslist opens its website in the
// computer's browser (saying so when the browser could not), the others say they are not
// available; each tap is still counted.
TEST_F(TempleSuiteTest, EntriesWithoutAPageOpenTheirWebsiteOrSayWhyNot) {
  const struct {
    const char* section;
    const char* name;
    bool browserOpens;
    std::vector<std::string> links;
    std::optional<std::string> notice;
  } cases[] = {
      {"Local discovery", "Craigslist", true, {"https://www.craigslist.org/"}, std::nullopt},
      {"Local discovery", "Craigslist", false, {"https://www.craigslist.org/"},
       "The computer browser could not open this link."},
      {"Productivity", "Dodure", true, {}, "Dodure is not available on this device yet."},
      {"System & Apps", "Settings & Diagnostics", true, {}, "Settings & Diagnostics is not available on this device yet."},
  };
  openSuite();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.browserOpens ? "" : ", browser failing"));
    linksOpen = c.browserOpens;
    openedLinks.clear();
    const std::int64_t before = clicks(c.section, c.name);
    tapTile(c.section, c.name);
    waitForClicks(c.section, c.name, before + 1);
    diro::testing::pump();
    EXPECT_EQ(openedLinks, c.links);
    EXPECT_EQ(routes(), 2u) << "no page opened";
    if (c.notice) {
      ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-suite-notice") != nullptr; }, "the notice"));
      EXPECT_TRUE(diro::testing::showsText(window, *c.notice));
      clock.advance(std::chrono::milliseconds(4000));
      ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-suite-notice") == nullptr; }, "the notice gone"));
    } else {
      EXPECT_EQ(maybeFind(window, "temple-suite-notice"), nullptr);
    }
  }
}

TEST_F(TempleSuiteTest, AnInfoButtonShowsTheEntrysTextAndCloses) {
  openSuite();
  Gtk::Widget& row = findRow(window, "temple-row-Local discovery:Craigslist");
  diro::testing::press(row, "ostrel-info-craigslist");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-info-dialog") != nullptr; }, "the info dialog"));
  EXPECT_TRUE(diro::testing::showsText(window, "Find local listings with simple search controls and saved searches. "
                                               "Opens the live website through your browser."));
  diro::testing::press(window, "temple-info-close");
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-info-dialog") == nullptr; }, "the dialog closed"));
  EXPECT_EQ(clicks("Local discovery", "Craigslist"), 0) << "the info button is not a tap on the tile";
}

// With tracking on, each tick reports the sections' rectangles below the top 100 points: a
// section scrolled above them has none, one cut by them starts there. The worker runs while the
// page is shown, a tap stops it until the next tick, and it is gone with the page, before the
// controller is.
TEST_F(TempleSuiteTest, TheGazeTickReportsSectionsBelowTheTopBandAndTheWorkerGoesWithThePage) {
  writeEyePreference();
  const auto diro = suiteHome.path() / ".local/share/diro";
  std::filesystem::create_directories(diro / "eye-tracking-venv/bin");
  std::filesystem::create_symlink("/usr/bin/python3", diro / "eye-tracking-venv/bin/python");
  std::ofstream(diro / "eye-tracking-worker.py")
      << "import sys, time\nprint('gaze worker ready', file=sys.stderr, flush=True)\ntime.sleep(60)\n";
  openSuite();
  ASSERT_TRUE(pumpUntil([&] { return eyeTracking.loaded(); }, "the gaze preference"));

  // The last verse tile just above the Markets tile, which sits at the top of the list, under the
  // bar and across the top band.
  Gtk::Widget* markets = &findRow(window, "temple-row-Markets:zu-vaderezuz", 0);
  auto topOf = [&](Gtk::Widget& row) {
    int x = 0;
    int y = 0;
    row.translate_coordinates(window.window(), 0, 0, x, y);
    return y;
  };
  // The wheel, a notch at a time, until the Markets tile lies across the top band.
  for (int notch = 0; notch < 30 && !(topOf(*markets) < 100 && topOf(*markets) + markets->get_allocated_height() > 100);
       ++notch) {
    diro::testing::scroll(list(), topOf(*markets) >= 100 ? 1 : -1);
    diro::testing::pumpFrame(window.window());
    markets = &find<Gtk::Widget>(window, "temple-row-Markets:zu-vaderezuz");
  }
  ASSERT_LT(topOf(*markets), 100);
  ASSERT_GT(topOf(*markets) + markets->get_allocated_height(), 100);
  Gtk::Widget* verse = maybeFind(window, "temple-row-Faith & Worship:Vezozoru Dari Viriv");
  ASSERT_TRUE(verse && verse->get_mapped()) << "built and on screen, above the list's top";
  tick();
  auto target = [&](const std::string& section) -> std::optional<devices::DiroEyeRect> {
    for (const auto& [title, rect] : eyeTracking.targets()) {
      if (title == section) return rect;
    }
    return std::nullopt;
  };
  EXPECT_FALSE(target("Faith & Worship")) << "its tiles are above the top band";
  ASSERT_TRUE(target("Markets"));
  EXPECT_DOUBLE_EQ(target("Markets")->top, 100.0 / 720.0) << "cut at the top band";
  EXPECT_DOUBLE_EQ(target("Markets")->left, 16.0 / 360.0);
  ASSERT_TRUE(target("Personal"));
  EXPECT_GT(target("Personal")->top, target("Markets")->bottom);

  ASSERT_TRUE(pumpUntil([&] { return eyeTracking.status() == "gaze worker ready"; }, "the worker started"));
  const auto& page = find<SimpleSuitePage>(window, "temple-suite");
  ASSERT_TRUE(page.eyeWorker() && page.eyeWorker()->workerPid());
  // A tap stops the worker (the user looked where they tapped); the next tick starts it again.
  tapTile("Local discovery", "Craigslist");
  EXPECT_TRUE(pumpUntil([&] { return !page.eyeWorker()->running(); }, "the worker stopped by the tap"));
  tick();
  ASSERT_TRUE(pumpUntil([&] { return page.eyeWorker()->running() && eyeTracking.status() == "gaze worker ready"; },
                        "the worker started again"));
  const pid_t worker = *page.eyeWorker()->workerPid();
  back(1);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-suite", ui::Reach::all) == nullptr; }, "the page gone"));
  EXPECT_TRUE(pumpUntil([&] { return ::kill(worker, 0) != 0; }, "the worker gone with the page"));
  tick();
  EXPECT_EQ(eyeTracking.status(), "gaze worker ready") << "the worker's end reached nobody";
}

// ---- The dashboard form

class TempleSuiteDashboardTest : public TempleSuiteTest {
 protected:
  TempleSuiteDashboardTest() : attachment(presentation.attachTo(window.host())) {}
  dashboard::DiroDashPresentation presentation{{.night = true}};
  ui::ScopeAttachment attachment;
};

// Under the presentation the hub shows the suite; a tile on a face counts as the phone form's do.
TEST_F(TempleSuiteDashboardTest, TheHubShowsTheSuiteAndItsTapsCount) {
  openSuite();
  EXPECT_EQ(maybeFind(window, "temple-suite-scroll"), nullptr) << "no phone list";
  diro::testing::saveScreenshot(window.window(), "temple-suite-dash-360x720");
  for (int step = 0; step < 2; ++step) {
    diro::testing::press(window, "temple-next");
    diro::testing::pumpFrame(window.window());
  }
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-group-life") != nullptr; }, "the third cover"));
  diro::testing::press(window, "temple-group-life");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "temple-suite-riduzoviv") != nullptr; }, "the face's tiles"));
  diro::testing::press(window, "temple-suite-riduzoviv");
  waitForClicks("Productivity", "Riduzoviv", 1);
  // Signed out, Riduzoviv answers with its sign-in notice instead of a page.
  EXPECT_TRUE(pumpUntil([&] { return maybeFind(window, "diro-home-tool-notice") != nullptr; }, "Riduzoviv's notice"));
  EXPECT_EQ(routes(), 2u);
}

// ---- The rules on their own

std::vector<std::string> titlesOf(const std::vector<SuiteSection>& sections) {
  std::vector<std::string> titles;
  for (const SuiteSection& section : sections) titles.push_back(section.title);
  return titles;
}

TEST(SuiteSectionsTest, ACategoryShowsItsSectionWhateverTheFavesFlagUnlessIgnored) {
  diro::testing::TemporaryDirectory home;
  platform::PreferenceStore store(home.path() / "preferences.json");
  store.setBool(DiroTempleUsage::kFavesKey, true);
  DiroTempleUsage usage({.store = [&]() -> platform::PreferenceStore& { return store; }});
  runUntilComplete(usage.load());
  const std::vector<SuiteSection> catalogue = {{"Markets", {{.label = "zu-vaderezuz"}}},
                                               {kWorld, {{.visible = false, .label = "Daza RA"}}},
                                               {"Personal", {{.label = "Fitness"}}}};
  const std::vector<devices::DiroLinuxApp> apps;
  SuiteShowing showing{.sections = &catalogue, .apps = &apps, .openApp = {}, .usage = &usage, .category = "Personal"};
  EXPECT_EQ(titlesOf(displaySuiteSections(showing)), std::vector<std::string>{"Personal"});
  EXPECT_EQ(titlesOf(displaySuiteSections(showing, true)), (std::vector<std::string>{kSuiteFavesSection, kSuiteRecentSection}));
  showing.category = kWorld;
  EXPECT_TRUE(displaySuiteSections(showing).empty()) << "a section of only hidden entries is never shown";
  usage.dispose();
}

TEST(SuiteSectionsTest, ASectionsRectangleHoldsItsTilesBelowTheTopBandOnly) {
  const struct {
    const char* what;
    std::vector<SuiteTileBox> tiles;
    devices::DiroEyeTargets expected;
  } cases[] = {
      {"above the band", {{"A", 0, 20, 360, 76}}, {}},
      {"ending at the band", {{"A", 0, 24, 360, 76}}, {}},
      {"cut by the band", {{"A", 0, 60, 360, 76}}, {{"A", {0, 100.0 / 720, 1, 136.0 / 720}}}},
      {"grown by a second tile, the first above adding nothing",
       {{"A", 36, 0, 90, 76}, {"A", 0, 200, 180, 76}, {"A", 180, 300, 180, 76}},
       {{"A", {0, 200.0 / 720, 1, 376.0 / 720}}}},
      {"clipped at the screen's edges", {{"B", -10, 700, 400, 76}}, {{"B", {0, 700.0 / 720, 1, 1}}}},
      {"sections in the order they first appear",
       {{"B", 0, 400, 360, 76}, {"A", 0, 200, 360, 76}},
       {{"B", {0, 400.0 / 720, 1, 476.0 / 720}}, {"A", {0, 200.0 / 720, 1, 276.0 / 720}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(suiteSectionTargets(c.tiles, 360, 720), c.expected);
  }
}

}  // namespace
}  // namespace diro::shell
