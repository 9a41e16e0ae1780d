// The core-engine tools as a user meets them: routes opened by taps, drafts typed and kept,
// system backs through the navigator, and the frame's compact layout.

#include "desktop_pages_fixture.h"
#include "tools/tool_elements.h"

#include <diro/testing/list_rows.h>

#include <diro/desktop/pages/native_ostrel_core.h>
#include <diro/ui/media_query.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>

#include <gtkmm/settings.h>

#include <chrono>
#include <functional>

namespace diro::desktop {
namespace {

using namespace diro::desktop::testing;

// Runs the core-engine page from its route list into single routes and back, and reads titles,
// status and drafts from the widgets. The fixture chooses the starting point: no route shows the
// list, a given route opens straight on it. Leaving a route happens inside the page, while leaving
// the list pops the page or runs its close action, so the tests watch both the harness's route and
// the counters. The later tests measure the shell's layout against width, text scale and safe-area
// insets, and step a tile's change of look frame by frame with a hand-driven clock.
std::string labelText(Gtk::Widget& root, const char* key) { return find<Gtk::Label>(root, key).get_text(); }

// Opens the page with counting callbacks. Close and diagnostics are counted apart, so a test can
// tell a page that asked to be closed from one that the navigator popped.
struct CoreScreen {
  explicit CoreScreen(std::optional<DiroNativeOstrelRoute> route, DesktopLook look = {}, bool efficiency = false)
      : harness(look) {
    DiroNativeOstrelCore::Options options;
    options.efficiencyMode = efficiency;
    options.onClose = [this] { ++closes; };
    options.onOpenDiagnostics = [this] { ++diagnostics; };
    // An empty optional leaves the page on its route list.
    options.initialRoute = route;
    page = &harness.open(std::make_unique<DiroNativeOstrelCore>(options));
  }
  Gtk::Widget& root() { return harness.root(); }
  std::string title() { return labelText(root(), "native-desktop-tool-title"); }
  std::string kicker() { return labelText(root(), "native-desktop-tool-kicker"); }
  std::string status() { return harness.statusLine(); }
  void tapAndSettle(const std::string& key) { harness.tapAndSettle(key); }

  DesktopPageHarness harness;
  DiroNativeOstrelCore* page = nullptr;
  int closes = 0;
  int diagnostics = 0;
};

TEST(NativeOstrelCoreTest, WithoutARouteTheListClosesOnSystemBack) {
  CoreScreen screen(std::nullopt);
  EXPECT_EQ(screen.title(), "Ostrel Core");
  EXPECT_EQ(screen.kicker(), "CORE ENGINE");
  EXPECT_TRUE(showsText(screen.root(),
                        "LINUX \u2022 60 FPS target. Controls remain read-only until Native Linux bridge boundary "
                        "confirms a permitted operation."));
  press(dynamic_cast<Gtk::Button&>(findRow(screen.root(), "native-ostrel-system-diagnostics")));
  EXPECT_EQ(screen.diagnostics, 1);
  // maybePop stands for the system's back. On the list the page lets it through, so the navigator
  // removes the page and onClose is not run: closes stays at 0 below.
  EXPECT_TRUE(screen.harness.navigator().maybePop());
  screen.harness.settle();
  EXPECT_FALSE(screen.harness.route->isActive()) << "the system back pops the page from its list";
  EXPECT_EQ(screen.closes, 0);
}

TEST(NativeOstrelCoreTest, OnARouteSystemBackAndDesktopReturnToTheList) {
  CoreScreen screen(DiroNativeOstrelRoute::speedGovernor);
  EXPECT_EQ(screen.title(), "Speed Governor");
  EXPECT_EQ(screen.kicker(), "OSTREL ROUTE");
  // The same back as on the list, but with a route open the page uses it up: the title returns to
  // "Ostrel Core" and the harness's route stays current. A second step is needed to leave the
  // page.
  EXPECT_TRUE(screen.harness.navigator().maybePop());
  screen.harness.settle();
  EXPECT_TRUE(screen.harness.route->isCurrent()) << "the page stays";
  EXPECT_EQ(screen.title(), "Ostrel Core");
  EXPECT_NE(maybeFind(screen.root(), "native-ostrel-open-speedGovernor"), nullptr);
  // DESKTOP on the list runs the close action.
  screen.tapAndSettle("native-desktop-tool-back");
  EXPECT_EQ(screen.closes, 1);
}

TEST(NativeOstrelCoreTest, PolicyDraftIsRefusedEmptyAndClearedWhenKept) {
  CoreScreen screen(DiroNativeOstrelRoute::speedGovernor);
  // Spaces alone count as empty, so this must give the same refusal as an untouched field.
  typeInto(find(screen.root(), "native-ostrel-speedGovernor-draft-input"), "   ");
  screen.tapAndSettle("native-ostrel-speedGovernor-keep");
  EXPECT_EQ(screen.status(), "Write a draft first.");
  typeInto(find(screen.root(), "native-ostrel-speedGovernor-draft-input"), "Hold 30 FPS on battery");
  screen.tapAndSettle("native-ostrel-speedGovernor-keep");
  EXPECT_EQ(screen.status(), "Policy request kept locally. No system setting changed.");
  EXPECT_EQ(find<ui::MultilineTextField>(screen.root(), "native-ostrel-speedGovernor-draft").controller().text(), "");
  // The status says that the request was kept, but it must not turn up among the chat messages:
  // keptMessages holds only what the chat route keeps.
  EXPECT_TRUE(screen.page->keptMessages().empty()) << "a policy request is kept nowhere";
}

TEST(NativeOstrelCoreTest, KeptMessageSurvivesAGovernorVisitAndLeavingClearsOnlyTheStatus) {
  CoreScreen screen(std::nullopt);
  screen.tapAndSettle("native-ostrel-open-chat");
  EXPECT_EQ(screen.title(), "Local Ostrel Drafts");
  typeInto(find(screen.root(), "native-ostrel-chat-input-input"), "Check the fan curve");
  screen.tapAndSettle("native-ostrel-chat-keep");
  EXPECT_EQ(screen.status(), "Ostrel message kept locally. It was not sent.");
  // Typed after the keep and never kept itself, so this text exists only in the draft field when
  // the route is left.
  typeInto(find(screen.root(), "native-ostrel-chat-input-input"), "unsent");

  screen.tapAndSettle("native-desktop-tool-back");
  screen.tapAndSettle("native-ostrel-open-speedGovernor");
  EXPECT_EQ(screen.status(), "") << "leaving a route clears the status";
  // Each route shows the draft under its own key, but the text behind them is one. What was typed
  // in the chat therefore appears in the governor's field, although the status was cleared on the
  // way.
  EXPECT_EQ(find<ui::MultilineTextField>(screen.root(), "native-ostrel-speedGovernor-draft").controller().text(), "unsent")
      << "the one draft field is shared and kept";
  screen.tapAndSettle("native-desktop-tool-back");
  screen.tapAndSettle("native-ostrel-open-chat");
  EXPECT_TRUE(showsText(screen.root(), "Check the fan curve"));
  // Only the message that was kept is listed; "unsent" went along as a draft without becoming a
  // message.
  EXPECT_EQ(screen.page->keptMessages(), std::vector<std::string>{"Check the fan curve"});

  screen.tapAndSettle("native-ostrel-chat-message-0-remove");
  EXPECT_TRUE(screen.page->keptMessages().empty());
  EXPECT_EQ(maybeFind(screen.root(), "native-ostrel-chat-message-0"), nullptr);
}

TEST(NativeOstrelCoreTest, ChillModeChoosesTheWordingOfTheCoreAndLuxPages) {
  struct Case {
    bool efficiency;
    const char* render;
    const char* motion;
  };
  // Each case pairs the efficiency flag with two wordings, one for the core page and one for the
  // page behind "rud". Both are visited in one screen, with a return to the list between them,
  // because the tiles are found there.
  for (const Case& c : {Case{false, "Balanced \u2022 60 FPS", "Balanced"},
                        Case{true, "Chill \u2022 30 FPS target", "Reduced \u2022 30 FPS target"}}) {
    SCOPED_TRACE(c.efficiency ? "chill" : "balanced");
    CoreScreen screen(std::nullopt, {}, c.efficiency);
    screen.tapAndSettle("native-ostrel-open-core");
    EXPECT_NE(maybeFind(screen.root(), "native-ostrel-core-engine"), nullptr);
    EXPECT_TRUE(showsText(screen.root(), c.render));
    screen.tapAndSettle("native-desktop-tool-back");
    screen.tapAndSettle("native-ostrel-open-rud");
    EXPECT_EQ(screen.title(), "Rud Diagnostics");
    EXPECT_NE(maybeFind(screen.root(), "native-ostrel-lux"), nullptr);
    EXPECT_TRUE(showsText(screen.root(), c.motion));
  }
}

TEST(NativeOstrelCoreTest, BridgePagesShowTheAdapterBoundary) {
  CoreScreen screen(DiroNativeOstrelRoute::redBridge);
  EXPECT_NE(maybeFind(screen.root(), "native-ostrel-redBridge"), nullptr);
  EXPECT_TRUE(showsText(screen.root(), "Disabled until allowed"));
  // The missing draft field is the difference from a governor route, where the same key pattern
  // finds one.
  EXPECT_EQ(maybeFind(screen.root(), "native-ostrel-redBridge-draft"), nullptr) << "a bridge keeps no draft";
}

// Whether the back button stands above the titles.
bool stacked(Gtk::Widget& root) {
  Gtk::Widget& back = find(root, "native-desktop-tool-back");
  Gtk::Widget& title = find(root, "native-desktop-tool-title");
  int backX = 0, backY = 0, titleX = 0, titleY = 0;
  // Both positions are taken relative to the root. The two widgets may have different parents, so
  // their own allocations could not be compared directly.
  back.translate_coordinates(root, 0, 0, backX, backY);
  title.translate_coordinates(root, 0, 0, titleX, titleY);
  // True when the title begins at or below the button's lower edge. With the button at 10 and 40
  // high, a title at 50 is stacked, while one at 20 stands beside it.
  return titleY >= backY + back.get_allocated_height();
}

TEST(DesktopToolShellTest, CompactOnlyWhenRefinedAndNarrowOrLargeText) {
  struct Case {
    const char* name;
    DesktopLook look;
    bool compact;
  };
  // The cases sit on both sides of each limit: 439 against 440 px, and a scale of 1.45 against
  // 1.4. The scale cases are 600 px wide so that width cannot make them compact, and the plain
  // case is narrower than the limit yet must stay uncompacted.
  const Case cases[] = {
      {"refined at 439 px", {.refined = true, .width = 439}, true},
      {"refined at 440 px", {.refined = true, .width = 440}, false},
      {"refined at text scale 1.45", {.refined = true, .textScale = 1.45, .width = 600}, true},
      {"refined at text scale 1.4", {.refined = true, .textScale = 1.4, .width = 600}, false},
      {"plain at 360 px", {.refined = false, .width = 360}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreScreen screen(std::nullopt, c.look);
    screen.harness.settle();
    EXPECT_EQ(stacked(screen.root()), c.compact);
  }
}

// The band and the body keep clear of the safe-area insets on the left, top and right, follow
// them as they change (a rotation), and the body still reaches the bottom of the screen.
TEST(DesktopToolShellTest, KeepsClearOfTheSafeAreaButAtTheBottom) {
  struct Case {
    const char* name;
    ui::SafeAreaInsets safe;
  };
  // The bottom insets of 16 and 20 are there to be ignored by the body. The last case sets
  // everything back to zero and so checks that the space is given up again.
  const Case cases[] = {
      {"a notch at the top", {.left = 0, .top = 24, .right = 0, .bottom = 16}},
      {"turned, the notch on the left", {.left = 40, .top = 0, .right = 12, .bottom = 20}},
      {"no insets", {}},
  };
  // One harness and one page serve all cases. A page opened anew for each would not show that the
  // layout follows a change.
  DesktopPageHarness harness;
  ui::MediaQuery media({.width = 360, .height = 720});
  ui::ScopeAttachment scope = media.attachTo(harness.root());
  harness.open(std::make_unique<DiroNativeOstrelCore>(DiroNativeOstrelCore::Options{}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window keeps its size; only the padding changes, so a shift of the band or the list
    // comes from the insets alone.
    media.update({.width = 360, .height = 720, .padding = c.safe});
    harness.settle();
    Gtk::Widget& root = harness.root();
    Gtk::Widget& band = find(root, "native-desktop-tool-band");
    Gtk::Widget& list = find(root, "native-ostrel-route-list");
    int bandX = 0, bandY = 0, listX = 0, listY = 0;
    band.translate_coordinates(root, 0, 0, bandX, bandY);
    list.translate_coordinates(root, 0, 0, listX, listY);
    const int width = root.get_allocated_width();
    EXPECT_EQ(bandX, c.safe.left);
    EXPECT_EQ(bandY, c.safe.top);
    // The free space on the right is what remains of the root's width. In the second case, with a
    // root 360 wide, the band starts at 40 and must be 308 wide to leave 12.
    EXPECT_EQ(width - bandX - band.get_allocated_width(), c.safe.right);
    EXPECT_EQ(listX, c.safe.left);
    EXPECT_EQ(width - listX - list.get_allocated_width(), c.safe.right);
    // The list's lower edge must meet the root's own, even while the media query reports a bottom
    // inset.
    EXPECT_EQ(listY + list.get_allocated_height(), root.get_allocated_height()) << "the bottom is not kept free";
  }
}

// A route tile's surface moves from the old look to the new one over 200 ms when the
// presentation or the appearance above it changes, starting from where it stands.
TEST(RouteTileTest, ChangesOfLookMoveTheSurfaceOver200Milliseconds) {
  using namespace std::chrono_literals;
  using dashboard::DiroDashPalette;
  using dashboard::DiroDashPresentation;
  using dashboard::DiroDashVisualStyle;
  using page_services::DiroAppearance;
  const DiroDashPalette& linenDay = dashboard::diroDashPaletteOf(DiroDashVisualStyle::royalLinen, false);
  const DiroDashPalette& linenNight = dashboard::diroDashPaletteOf(DiroDashVisualStyle::royalLinen, true);
  const DiroDashPalette& glassDay = dashboard::diroDashPaletteOf(DiroDashVisualStyle::cloudWhite, false);
  // A case gives the change, its reverse and the looks at both ends. With palette set, a
  // presentation is attached above the tile; without it, the tile has only the appearance to go
  // by.
  struct Case {
    const char* name;
    bool palette;
    std::function<void(DiroDashPresentation&, page_services::DiroAppearanceController&)> change;
    std::function<void(DiroDashPresentation&, page_services::DiroAppearanceController&)> changeBack;
    ui::Argb from, to;
    double fromRadius, toRadius;
  };
  // In the two palette cases the radius is 18 at both ends, so only the colour moves. The last
  // case moves both, and its radius should pass 10.85 half way between 7.7 and 14.
  const Case cases[] = {
      {"day to night", true, [](DiroDashPresentation& p, auto&) { p.update({.night = true}); },
       [](DiroDashPresentation& p, auto&) { p.update({}); }, linenDay.panel,
       linenNight.panel, 18, 18},
      {"linen to glass", true,
       [](DiroDashPresentation& p, auto&) { p.update({.visualStyle = DiroDashVisualStyle::cloudWhite}); },
       [](DiroDashPresentation& p, auto&) { p.update({}); },
       linenDay.panel, glassDay.panel, 18, 18},
      {"awake to dream without a palette", false,
       [](auto&, page_services::DiroAppearanceController& a) { a.setValue(DiroAppearance::dream); },
       [](auto&, page_services::DiroAppearanceController& a) { a.setValue(DiroAppearance::awake); }, 0xFF112623,
       0xFF13203D, 7.7, 14},
  };
  // The test programs run with animations off; this test turns them on and back off.
  struct Animations {
    explicit Animations(bool on) { Gtk::Settings::get_default()->property_gtk_enable_animations() = on; }
    // Done in a destructor because a failing ASSERT returns from the test early; animations would
    // otherwise stay on for the tests that follow.
    ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animations animations(true);
    TestWindow window;
    Gtk::Box root;
    DiroDashPresentation presentation;
    page_services::DiroAppearanceController appearance(DiroAppearance::awake);
    // Declared after the root, the presentation and the appearance, so the attachments are
    // released before the objects they refer to.
    std::vector<ui::ScopeAttachment> scopes;
    // The scopes are attached before the tile is made, so its first look already comes from them
    // and not from a fallback that would start a change of its own.
    if (c.palette) scopes.push_back(presentation.attachTo(root));
    scopes.push_back(page_services::DiroAppearanceScope::attach(root, appearance));
    // Time passes only when the test advances it, which makes the exact half-way values below
    // possible. It is declared before the tile and so outlives it.
    ui::ManualFrameSource frames;
    tools::RouteTile tile(root, "native-ostrel-open-x", "policy", "X", [] {}, frames);
    root.pack_start(tile, Gtk::PACK_SHRINK);
    window.show(root);
    pumpUntil([&] { return tile.get_mapped(); }, "the tile is shown");
    // Checks the starting look before anything changes. If it were wrong, the middle values below
    // would be wrong for a reason unrelated to the movement.
    ASSERT_EQ(tile.surface(), c.from);
    ASSERT_DOUBLE_EQ(tile.radius(), c.fromRadius);

    c.change(presentation, appearance);
    // No frame has been advanced yet, so the surface must not jump when the change is announced.
    EXPECT_EQ(tile.surface(), c.from) << "a change starts from the old look";
    // The first frame marks the start and its own 1 ms does not count. The next 100 ms are then
    // exactly half of 200, where the mix must be 0.5; counted from the change itself, 101 ms would
    // already be past the middle.
    frames.advance(1ms);
    frames.advance(100ms);
    EXPECT_EQ(tile.surface(), ui::mix(c.from, c.to, 0.5)) << "half way at 100 ms";
    EXPECT_DOUBLE_EQ(tile.radius(), (c.fromRadius + c.toRadius) / 2);
    // Brings the total since the first frame to 190 ms, and the 10 ms below to 200. Together the
    // two checks rule out a change that ends early and one that ends late.
    frames.advance(90ms);
    EXPECT_NE(tile.surface(), c.to) << "not there yet at 190 ms";
    frames.advance(10ms);
    EXPECT_EQ(tile.surface(), c.to);
    EXPECT_DOUBLE_EQ(tile.radius(), c.toRadius);
    // A finished change must stop asking for frames; one that went on would keep the frame source
    // busy with nothing left to draw.
    EXPECT_FALSE(frames.hasRequests()) << "the change ends at 200 ms";

    // With animations off, the way back is drawn at once.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    // No frame is advanced after this call, so the old look can only be there if it was set
    // directly. The setting has to be switched off before the change, not after it.
    c.changeBack(presentation, appearance);
    EXPECT_EQ(tile.surface(), c.from) << "without animations";
    EXPECT_DOUBLE_EQ(tile.radius(), c.fromRadius);
  }
}

TEST(DesktopToolShellTest, RecordTileTooltipQuotesTheTitleWhenRefined) {
  for (const bool refined : {true, false}) {
    SCOPED_TRACE(refined ? "refined" : "plain");
    // The same steps run in both looks, so only the refined flag can account for the different
    // tooltips.
    CoreScreen screen(DiroNativeOstrelRoute::chat, {.refined = refined});
    typeInto(find(screen.root(), "native-ostrel-chat-input-input"), "x");
    screen.tapAndSettle("native-ostrel-chat-keep");
    // The kept message "x" is the tile's title. Refined, the tooltip carries it in curly quotes;
    // plain, it is the bare verb.
    EXPECT_EQ(find(screen.root(), "native-ostrel-chat-message-0-remove").get_tooltip_text(),
              refined ? "Remove \u201Cx\u201D" : "Remove");
  }
}

}  // namespace
}  // namespace diro::desktop

namespace diro::desktop {
namespace {

TEST(NativeOstrelCoreTest, Screenshots) {
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    DesktopPageHarness harness({.refined = true, .presentation = &look});
    DiroNativeOstrelCore::Options options;
    // Starts on the governor's route, so no tile has to be tapped before the draft is typed.
    options.initialRoute = DiroNativeOstrelRoute::speedGovernor;
    harness.open(std::make_unique<DiroNativeOstrelCore>(options));
    typeInto(find(harness.root(), "native-ostrel-speedGovernor-draft-input"), "Hold 30 FPS on battery");
    // A kept draft empties the field, so the picture shows the status message and not the typed
    // sentence.
    harness.tapAndSettle("native-ostrel-speedGovernor-keep");
    saveScreenshot(harness.window().window(), look.screenshotName("native-ostrel-core-360x720"));
  }
}

}  // namespace
}  // namespace diro::desktop
