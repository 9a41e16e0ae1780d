/*
 * Drives the tab host inside a 360 by 720 test window and checks which tab is shown, how many are
 * kept and when a page's opener gets its result. A page is pushed through the host, or through the
 * navigator of the page before it, and becomes a tab after the one that opened it. Back and
 * forward, sent by calls, keys, swipes or mouse buttons, then move between the tabs. The fixture
 * shares one manual clock, one fake session and one host, so tabs age by advancing the clock and
 * not by waiting. Opening finishes on the main loop, which is why the tests pump before they use a
 * new page.
 */
#include <diro/shell/ring_press_tab_host.h>

#include <diro/page_services/appearance.h>
#include <diro/sample_subsystem/sample_page.h>

#include <diro/platform/timer.h>
#include <diro/testing/screen.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::shell {
namespace {

using page_services::DiroRingPressBinding;
using page_services::DiroRingPressScope;
using testing::pumpUntil;

// Stands in for the signed-in user. The host listens to it for changes and reads the user through
// the currentUid callback.
class FakeSession : public platform::ChangeNotifier {
 public:
  std::optional<std::string> uid = std::string("user-a");
  void changeUser(std::optional<std::string> next) {
    // Set before the listeners run, because they ask for the uid from inside the notification.
    // Listeners are told even when the value is the same, which the user test relies on.
    uid = std::move(next);
    notifyListeners();
  }
};

// A page with a text field (its state), a plain touch area and an area without edge swipes.
class TestPage : public Gtk::Box {
 public:
  explicit TestPage(int number) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    ui::setKey(*this, "page-" + std::to_string(number));
    ui::setKey(entry, "entry-" + std::to_string(number));
    pack_start(entry, Gtk::PACK_SHRINK);
    touchArea.set_visible_window(true);
    touchArea.set_size_request(-1, 300);
    ui::setKey(touchArea, "touch-area");
    pack_start(touchArea, Gtk::PACK_EXPAND_WIDGET);
    // Packed last at its requested height of 100, so it lies along the bottom of the page; the
    // swipe table reaches it at y 650.
    excludedArea.set_visible_window(true);
    excludedArea.set_size_request(-1, 100);
    // Wrapping the area is what marks it: a touch that starts in here must not move between tabs.
    exclusion.add(excludedArea);
    pack_start(exclusion, Gtk::PACK_SHRINK);
  }
  Gtk::Entry entry;
  Gtk::EventBox touchArea;
  page_services::DiroShellGestureExclusion exclusion;
  Gtk::EventBox excludedArea;
};

// Builds a route whose name equals its page's key, such as "page-3". The route owns the page; the
// pointer handed out through page is only borrowed and is valid while the route keeps the page.
std::shared_ptr<ui::PageRoute> pageRoute(int number, TestPage** page = nullptr) {
  auto widget = std::make_unique<TestPage>(number);
  // Taken before the move below, which leaves widget empty.
  if (page) *page = widget.get();
  return std::make_shared<ui::PageRoute>(std::move(widget),
                                         ui::RouteSettings{"page-" + std::to_string(number), {}});
}

// Shows a host with a labelled home view and a signed-in user. Its helpers use the host member, so
// a test that moves the host away has to push its routes itself.
class TabHostTest : public ::testing::Test {
 protected:
  TabHostTest() : window(360, 720, clock) {
    DiroRingPressTabHost::Configuration configuration;
    configuration.homeBuilder = [] {
      auto home = std::make_unique<Gtk::Label>("Home");
      ui::setKey(*home, "home-view");
      return home;
    };
    configuration.session = &session;
    // Reads the session at the time of the call, so a changed user is seen without configuring the
    // host again.
    configuration.currentUid = [this] { return session.uid; };
    configuration.clock = &clock;
    host = std::make_unique<DiroRingPressTabHost>(std::move(configuration));
    window.show(*host);
  }

  // Opens a page from the active page's navigator (or from the host for the first one) and
  // waits until it shows.
  ui::RouteResult open(int number, TestPage* from, TestPage** opened) {
    auto route = pageRoute(number, opened);
    // A push on a page's own navigator is turned into a new tab by the host. The result stays
    // pending until the page is popped or its tab is dropped.
    ui::RouteResult result = from ? ui::Navigator::of(*from).push(route) : host->openRoute(route);
    pumpUntil([&] { return route->isActive(); }, "the page is pushed on its tab");
    testing::pump();
    return result;
  }

  // True for what the user can see, not for what exists: a hidden tab's page is kept but is not
  // found here.
  bool shown(const std::string& key) { return testing::maybeFind(*host, key) != nullptr; }

  // The order matters. The window is built with the clock, and the host holds pointers to the
  // clock and the session, so it is declared last and destroyed first.
  platform::ManualClock clock;
  FakeSession session;
  testing::TestWindow window;
  std::unique_ptr<DiroRingPressTabHost> host;
};

TEST_F(TabHostTest, TwelveChainedPagesKeepTheHomeTabAndTenMore) {
  // Indexed by page number with slot 0 unused, while openers starts at 0: page 12 is pages[12],
  // and its opener is openers[11].
  std::vector<TestPage*> pages(13, nullptr);
  std::vector<ui::RouteResult> openers;
  for (int number = 1; number <= 12; ++number) {
    openers.push_back(open(number, number == 1 ? nullptr : pages[number - 1], &pages[number]));
  }
  // The home and twelve pages would make 13 tabs; the bound of 11 drops pages 1 and 2 and keeps
  // the home, so the newest page is at index 10.
  EXPECT_EQ(host->tabCount(), 11u);
  EXPECT_EQ(host->activeIndex(), 10u);
  EXPECT_TRUE(shown("page-12"));
  EXPECT_FALSE(shown("home-view"));
  // The two oldest pages were retired; their openers received nothing.
  for (int retired : {0, 1}) {
    ASSERT_TRUE(openers[retired].isCompleted()) << retired;
    EXPECT_FALSE(openers[retired].value().has_value());
  }
  for (std::size_t kept = 2; kept < openers.size(); ++kept) {
    EXPECT_FALSE(openers[kept].isCompleted()) << kept;
  }

  // Back delivers the page's pop result to its opener; forward returns to the same page.
  testing::typeInto(pages[12]->entry, "kept state");
  // Popping does not destroy the page. Its tab stays behind as forward history, which is why the
  // typed text is still there after going forward.
  ui::Navigator::of(*pages[12]).pop(std::string("done"));
  testing::pump();
  EXPECT_EQ(host->activeIndex(), 9u);
  EXPECT_TRUE(shown("page-11"));
  ASSERT_TRUE(openers[11].isCompleted());
  EXPECT_EQ(ui::resultAs<std::string>(openers[11].value()), "done");
  host->desktopForward();
  testing::pump();
  EXPECT_TRUE(shown("page-12"));
  EXPECT_EQ(pages[12]->entry.get_text(), "kept state");

  // Hidden tabs are retired 600 s after they stopped being active; revisiting cancels that.
  host->requestDesktopBack();
  testing::pump();
  // One second short of the limit, so no tab is gone yet.
  clock.advance(std::chrono::seconds(599));
  EXPECT_EQ(host->tabCount(), 11u);
  host->desktopForward();
  // The clock now stands at 609 s. Pages hidden since the start are past their 600 s, while page
  // 12 was shown again at 599 s and must survive.
  clock.advance(std::chrono::seconds(10));
  testing::pump();
  // Compared with the count and not with a fixed index, since retired tabs in front of page 12
  // shift its position.
  EXPECT_EQ(host->activeIndex(), host->tabCount() - 1);
  EXPECT_TRUE(shown("page-12"));
  host->requestDesktopBack();
  // Page 12 was hidden just before this, so it reaches exactly 600 s and is retired as well.
  clock.advance(std::chrono::seconds(600));
  testing::pump();
  // Every hidden page tab is gone; the home tab and the shown page stay.
  EXPECT_EQ(host->tabCount(), 2u);
  EXPECT_TRUE(shown("page-11"));
  // Page 12 is no longer there to go forward to, so the index stays at page 11.
  host->desktopForward();
  EXPECT_EQ(host->activeIndex(), 1u);
}

TEST_F(TabHostTest, OpeningFromHomeDiscardsForwardTabsAndBackGoesHome) {
  TestPage* first = nullptr;
  TestPage* second = nullptr;
  ui::RouteResult firstOpener = open(1, nullptr, &first);
  // Leaves page 1 in place as a forward tab, which the next opening has to discard.
  host->showHome();
  EXPECT_TRUE(shown("home-view"));
  ui::RouteResult secondOpener = open(2, nullptr, &second);
  // The home and page 2: page 1 was replaced, not kept beside it.
  EXPECT_EQ(host->tabCount(), 2u);
  EXPECT_TRUE(firstOpener.isCompleted());
  host->requestDesktopBack();
  testing::pump();
  EXPECT_EQ(host->activeIndex(), 0u);
  EXPECT_TRUE(shown("home-view"));
  EXPECT_TRUE(secondOpener.isCompleted());
  // A page's opener that is no longer active is dropped at once.
  auto late = pageRoute(3);
  // Page 2 is hidden but still kept as forward history, so its navigator can be used. The push is
  // refused because the page is not the active one: its result completes at once and no tab is
  // added.
  ui::RouteResult dropped = ui::Navigator::of(*second).push(late);
  EXPECT_TRUE(dropped.isCompleted());
  EXPECT_TRUE(late->isDisposed());
  EXPECT_EQ(host->tabCount(), 2u);
}

TEST_F(TabHostTest, TheBackKeyPopsTheShownPage) {
  // On the home tab there is nothing to go back to, and false tells the caller that the key was
  // not used.
  EXPECT_FALSE(host->handleSystemBack());
  TestPage* page = nullptr;
  ui::RouteResult opener = open(1, nullptr, &page);
  testing::pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(host->activeIndex(), 0u);
  EXPECT_TRUE(opener.isCompleted());
}

// As the application holds it: the host is the first route of the root navigator, on which a
// page's dialogs show, over the host.
TEST_F(TabHostTest, TheBackKeyClosesADialogOverThePageBeforeThePage) {
  // The host has to leave the window before the root navigator can take it in, as a widget has one
  // parent.
  window.host().remove();
  ui::Navigator root;
  auto held = std::move(host);
  // Taken before the move below. The fixture's host is empty from here on, so this test goes
  // through tabs.
  DiroRingPressTabHost& tabs = *held;
  root.push(std::make_shared<ui::PageRoute>(std::move(held), ui::RouteSettings{"/", {}}));
  window.show(root);
  TestPage* page = nullptr;
  auto route = pageRoute(1, &page);
  ui::RouteResult opener = tabs.openRoute(route);
  ASSERT_TRUE(pumpUntil([&] { return route->isActive(); }, "the page is pushed on its tab"));
  ui::RouteResult dialog = ui::showAlertDialog(*page, {.title = "Leave?", .actions = {{.label = "Stay"}}},
                                               {.key = "page-dialog"});
  ASSERT_TRUE(pumpUntil([&] { return testing::maybeFind(window, "page-dialog") != nullptr; }, "the dialog"));

  // The first key press ends the dialog alone: the page keeps its tab at index 1 and its opener
  // keeps waiting. The second press then leaves the page.
  testing::pressKey(window.window(), GDK_KEY_Back);
  EXPECT_TRUE(pumpUntil([&] { return dialog.isCompleted(); }, "the dialog closed"));
  EXPECT_EQ(tabs.activeIndex(), 1u);
  EXPECT_FALSE(opener.isCompleted());
  EXPECT_NE(testing::maybeFind(window, "page-1"), nullptr);

  testing::pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(tabs.activeIndex(), 0u);
  EXPECT_TRUE(opener.isCompleted());
}

// A sheet a page opens is a tab of its own; back leaves it as forward history, hidden with its
// tab, and forward shows it again.
TEST_F(TabHostTest, ASheetOfAHiddenTabIsNotShown) {
  TestPage* page = nullptr;
  ui::RouteResult opener = open(1, nullptr, &page);
  ui::RouteResult sheet = ui::showModalBottomSheet(*page, std::make_unique<Gtk::Label>("Colours"), {.key = "page-sheet"});
  ASSERT_TRUE(pumpUntil([&] { return window.host().topModal() != nullptr; }, "the sheet"));
  // The home is 0, the page 1 and the sheet 2.
  EXPECT_EQ(host->activeIndex(), 2u);

  testing::pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(host->activeIndex(), 1u);
  // The sheet's tab still exists, but its modal must leave the window with it, or it would cover
  // page 1.
  EXPECT_EQ(window.host().topModal(), nullptr);
  EXPECT_EQ(testing::maybeFind(window, "page-sheet"), nullptr);
  EXPECT_TRUE(shown("page-1"));
  testing::pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(host->activeIndex(), 0u);
  EXPECT_EQ(window.host().topModal(), nullptr);

  // Two steps, from the home to the page and from the page to the sheet.
  host->desktopForward();
  host->desktopForward();
  EXPECT_EQ(host->activeIndex(), 2u);
  EXPECT_NE(testing::maybeFind(window, "page-sheet"), nullptr);
}

TEST_F(TabHostTest, AnotherUserClosesEveryTab) {
  TestPage* page = nullptr;
  ui::RouteResult opener = open(1, nullptr, &page);
  // A notification with the same uid must close nothing; the host compares users and does not
  // react to the bare signal.
  session.changeUser(std::string("user-a"));
  EXPECT_EQ(host->tabCount(), 2u);
  session.changeUser(std::string("user-b"));
  testing::pump();
  EXPECT_EQ(host->tabCount(), 1u);
  EXPECT_EQ(host->activeIndex(), 0u);
  EXPECT_TRUE(opener.isCompleted());
  EXPECT_TRUE(shown("home-view"));
}

TEST_F(TabHostTest, BindingOpensPagesOnlyWhileAttached) {
  // The binding is found by walking from the home view, the way a page without access to the host
  // would reach it.
  DiroRingPressScope* scope = DiroRingPressScope::maybeOf(host->homeView());
  ASSERT_NE(scope, nullptr);
  ASSERT_NE(scope->binding(), nullptr);
  EXPECT_TRUE(scope->visible());
  auto opened = std::make_unique<Gtk::Label>("Opened");
  ui::setKey(*opened, "opened-page");
  EXPECT_TRUE(scope->binding()->openPage(std::move(opened)));
  // Already false before any pumping: the home counts as hidden as soon as the page is accepted.
  EXPECT_FALSE(scope->visible());
  pumpUntil([&] { return shown("opened-page"); }, "the opened page shows");
  EXPECT_TRUE(host->pageCovered().value());
  EXPECT_TRUE(platform::runUntilComplete(scope->binding()->popPage()));
  testing::pump();
  EXPECT_FALSE(host->showsPage());
  DiroRingPressBinding* binding = scope->binding();
  // After this the binding object can still be called, but it refuses each request below with
  // false.
  binding->detachSavedPages(host.get());
  EXPECT_FALSE(binding->openPage(std::make_unique<Gtk::Label>("Late")));
  EXPECT_FALSE(binding->showHome());
  EXPECT_FALSE(platform::runUntilComplete(binding->popPage()));
}

TEST_F(TabHostTest, APageLeftBehindByOpeningAnotherIsRetiredAndBackSkipsIt) {
  TestPage* first = nullptr;
  TestPage* second = nullptr;
  ui::RouteResult firstOpener = open(1, nullptr, &first);
  ui::RouteResult secondOpener = open(2, first, &second);
  ASSERT_EQ(host->tabCount(), 3u);
  // Page 1 has been hidden since page 2 opened, with the clock at 0 s; the next single second
  // brings it to 600.
  clock.advance(std::chrono::seconds(599));
  testing::pump();
  EXPECT_EQ(host->tabCount(), 3u);
  clock.advance(std::chrono::seconds(1));
  testing::pump();
  // The first page's tab is gone and its opener received nothing; the shown page stays.
  EXPECT_EQ(host->tabCount(), 2u);
  ASSERT_TRUE(firstOpener.isCompleted());
  EXPECT_FALSE(firstOpener.value().has_value());
  EXPECT_FALSE(secondOpener.isCompleted());
  EXPECT_TRUE(shown("page-2"));
  // Back from the newer page selects the tab before the retired one: the home.
  host->requestDesktopBack();
  testing::pump();
  // One step back lands on index 0, because page 1 no longer stands between page 2 and the home.
  EXPECT_EQ(host->activeIndex(), 0u);
  EXPECT_TRUE(shown("home-view"));
  EXPECT_TRUE(secondOpener.isCompleted());
}

TEST_F(TabHostTest, EdgeSwipesFollowTheirTable) {
  TestPage* page = nullptr;
  ui::RouteResult opener = open(1, nullptr, &page);
  struct Case {
    const char* what;
    // Touches start at startX and move by dx and dy; a positive dx is inward from the left edge.
    double startX;
    double dx;
    double dy;
    std::uint32_t milliseconds;
    bool excluded;
    bool goesBack;
  };
  const Case cases[] = {
      {"start 30 px from the edge", 30, 80, 0, 500, false, false},
      {"20 px in, 80 inward, 40 vertical, 0.5 s", 20, 80, 40, 500, false, true},
      {"the same with 60 vertical", 20, 80, 60, 500, false, false},
      {"950 ms", 20, 80, 0, 950, false, false},
      {"900 ms is still a swipe", 20, 80, 0, 900, false, true},
      {"71 px inward", 20, 71, 0, 300, false, false},
      {"outward from the left edge", 20, -80, 0, 300, false, false},
      {"inside an exclusion", 20, 80, 0, 300, true, false},
  };
  // Touch ids and event times for the gestures. The times are separate from the manual clock, so
  // the swipes do not age the tabs.
  std::uintptr_t sequence = 100;
  std::uint32_t clockMs = 1000;
  for (const Case& c : cases) {
    // A case that went back left the home active. The page is still the next tab, so going forward
    // restores the starting point and page stays valid.
    if (host->activeIndex() == 0) host->desktopForward();
    testing::pumpFrame(*host);
    ASSERT_EQ(host->activeIndex(), 1u) << c.what;
    Gtk::Widget& target = c.excluded ? static_cast<Gtk::Widget&>(page->excludedArea) : page->touchArea;
    const double y = c.excluded ? 650 : 300;
    ++sequence;
    testing::swipe(target, sequence, {c.startX, y}, {c.startX + c.dx, y + c.dy}, clockMs, c.milliseconds);
    // Well past the longest case of 950 ms, so no two gestures overlap in time.
    clockMs += 5000;
    testing::pump();
    EXPECT_EQ(host->activeIndex(), c.goesBack ? 0u : 1u) << c.what;
  }

  // A second finger during a swipe cancels it.
  if (host->activeIndex() == 0) host->desktopForward();
  using testing::TouchPhase;
  // Finger 900 alone would go back, with 90 px inward in 200 ms. Finger 901 lands 10 ms after it
  // and spoils the swipe.
  testing::touch(page->touchArea, TouchPhase::begin, 900, {10, 300}, clockMs);
  testing::touch(page->touchArea, TouchPhase::begin, 901, {200, 300}, clockMs + 10);
  testing::touch(page->touchArea, TouchPhase::end, 900, {100, 300}, clockMs + 200);
  testing::touch(page->touchArea, TouchPhase::end, 901, {200, 300}, clockMs + 210);
  testing::pump();
  EXPECT_EQ(host->activeIndex(), 1u);

  // From the right edge: forward only when a tab follows.
  clockMs += 5000;
  // The swipe itself is long and fast enough, 95 px in 200 ms, but page 1 is the last tab.
  testing::swipe(page->touchArea, 910, {345, 300}, {250, 300}, clockMs, 200);
  EXPECT_EQ(host->activeIndex(), 1u);
  host->requestDesktopBack();
  testing::pump();
  clockMs += 5000;
  // Sent to the window because the page's touch area is hidden while the home shows.
  testing::swipe(window.window(), 911, {345, 300}, {250, 300}, clockMs, 200);
  EXPECT_EQ(host->activeIndex(), 1u);
  // From the left edge on the home tab: nothing.
  host->showHome();
  testing::pump();
  clockMs += 5000;
  testing::swipe(window.window(), 912, {5, 300}, {100, 300}, clockMs, 200);
  EXPECT_EQ(host->activeIndex(), 0u);
}

TEST_F(TabHostTest, MouseEdgesShowTheHistoryButtons) {
  TestPage* page = nullptr;
  ui::RouteResult opener = open(1, nullptr, &page);
  testing::hover(window.window(), {5, 300});
  ASSERT_NE(testing::maybeFind(*host, "desktop-history-back"), nullptr);
  // The zone widens while the button shows.
  testing::hover(window.window(), {40, 300});
  // Minus one stands for the left edge and 0 for neither. At 40 px the pointer is still held by
  // the widened zone; at 180 px, the middle, it has left.
  EXPECT_EQ(host->hoverEdge(), -1);
  testing::hover(window.window(), {180, 300});
  EXPECT_EQ(host->hoverEdge(), 0);
  testing::hover(window.window(), {2, 360});
  testing::press(*host, "desktop-history-back");
  EXPECT_EQ(host->activeIndex(), 0u);
  // The home has no tab before it, so the back button is gone even with the pointer still at the
  // left edge.
  EXPECT_EQ(testing::maybeFind(*host, "desktop-history-back"), nullptr);
  testing::hover(window.window(), {355, 360});
  testing::press(*host, "desktop-history-forward");
  EXPECT_EQ(host->activeIndex(), 1u);
  EXPECT_EQ(testing::maybeFind(*host, "desktop-history-forward"), nullptr);
}

// A subsystem's page, built without the shell, as the home: it reads the appearance above the
// host and opens its detail page as a real tab.
TEST(TabHostWithASubsystemPage, ThePageOpensATabThroughTheBinding) {
  // The host is declared after the objects it points to and is therefore destroyed before them.
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  FakeSession session;
  page_services::DiroAppearanceController appearance(page_services::DiroAppearance::awake);
  Gtk::Box frame;
  // Kept in a local so that the appearance stays attached to the frame while the page reads it.
  ui::ScopeAttachment appearanceScope = page_services::DiroAppearanceScope::attach(frame, appearance);
  sample_subsystem::SamplePage* page = nullptr;
  DiroRingPressTabHost::Configuration configuration;
  configuration.homeBuilder = [&page] {
    auto home = std::make_unique<sample_subsystem::SamplePage>();
    // The builder hands the page over to the host; this borrowed pointer lets the test question
    // it.
    page = home.get();
    return home;
  };
  configuration.session = &session;
  configuration.currentUid = [&session] { return session.uid; };
  configuration.clock = &clock;
  DiroRingPressTabHost host(std::move(configuration));
  frame.pack_start(host);
  window.show(frame);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->appearanceText(), "awake");

  testing::press(host, "sample-open-detail");
  EXPECT_TRUE(page->openedAsTab());
  ASSERT_TRUE(pumpUntil([&] { return testing::maybeFind(host, "sample-detail") != nullptr; },
                        "the detail page shows as a tab"));
  EXPECT_EQ(host.tabCount(), 2u);
  EXPECT_EQ(host.activeIndex(), 1u);
  // The detail page is the current route of the new tab's own navigator, so it was not merely
  // drawn over the home.
  EXPECT_EQ(host.activeNavigator()->currentRoute()->settings().name, "sample/detail");
}

}  // namespace
}  // namespace diro::shell
