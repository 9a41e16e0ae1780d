// The shared page, tile and controls of the input programs as a user meets them: the tablet rule
// at its edge, the info dialog, buttons that sound and disable, labels that cut, output that copies.

#include "boost_pages_fixture.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/boost/pages/native_page.h>
#include <diro/boost/pages/native_route_tile.h>
#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;

// The font family and pixel size a label's attributes give its text.
struct LabelFont {
  std::string family;
  double size = 0;
};
// Walks the label's attribute runs and keeps the last family and the last absolute size it meets.
// A label without attributes gives the defaults, "" and 0, and so does a size set in points,
// because just PANGO_ATTR_ABSOLUTE_SIZE is read.
LabelFont fontOf(Gtk::Label& label) {
  LabelFont font;
  Pango::AttrList attributes = label.get_attributes();
  // The list still belongs to `attributes`, so that wrapper has to live until the walk below is
  // done.
  PangoAttrList* list = attributes.gobj();
  if (!list) return font;
  PangoAttrIterator* it = pango_attr_list_get_iterator(list);
  // A new iterator already stands on the first run, so the body has to run before the first step.
  // A plain while loop would skip that run and miss attributes that start there.
  do {
    if (auto* family = reinterpret_cast<PangoAttrString*>(pango_attr_iterator_get(it, PANGO_ATTR_FAMILY))) {
      font.family = family->value;
    }
    if (auto* size = reinterpret_cast<PangoAttrSize*>(pango_attr_iterator_get(it, PANGO_ATTR_ABSOLUTE_SIZE))) {
      // Pango holds sizes in units of 1/1024, so a 32 px title is stored as 32768 and 32768 / 1024
      // gives back 32.
      font.size = static_cast<double>(size->size) / PANGO_SCALE;
    }
  } while (pango_attr_iterator_next(it));
  // The iterator is the caller's to free. The family name was copied into a std::string above, so
  // nothing returned points into the list.
  pango_attr_iterator_destroy(it);
  return font;
}

// Builds a page that is not yet in any window; the caller passes it to `harness.open`, which gives
// back a reference to it. The title matters to the tests: the info button's tooltip and the
// dialog's heading are both expected to be "About " followed by it. Passing nullopt for `infoText`
// gives a page without that button.
std::unique_ptr<NativePage> pageWithRows(std::optional<std::string> infoText, std::vector<NativeRow> rows = {}) {
  auto page = std::make_unique<NativePage>(NativePageOptions{.title = "Priority",
                                                             .subtitle = "List the responsibilities.",
                                                             .listKey = "views-list",
                                                             .infoButtonKey = "views-info",
                                                             .infoText = std::move(infoText)});
  // The rows are set while the page stands outside any window, so the page has to cope with not
  // yet knowing the look it will be shown in. The test of single builds below depends on this
  // order.
  page->setRows(std::move(rows));
  return page;
}

TEST(NativeViewsTest, TheTabletLayoutStartsAt760PixelsWithAPalette) {
  const PresentationCase& linen = allPresentations().front();
  struct Case {
    const char* name;
    int width;
    const PresentationCase* presentation;
    bool themeAlone;
    bool tablet;
  };
  // The first two cases pin the edge, where 760 is in and 759 is out. The last two show that width
  // is not enough: at 1000 pixels the page stays in the phone form until a dashboard theme reaches
  // it, from a presentation or from a theme attached by itself.
  const Case cases[] = {
      {"760 with a presentation", 760, &linen, false, true},
      {"759 with a presentation", 759, &linen, false, false},
      {"1000 without presentation or theme", 1000, nullptr, false, false},
      {"1000 with the dashboard theme alone", 1000, nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoostPageHarness harness({.width = c.width, .presentation = c.presentation});
    // Locals are destroyed in reverse order, so the attachment is released first, then the theme,
    // then the harness whose root it was attached to. Keep the three declarations in this order.
    std::optional<ui::ThemeHost> theme;
    ui::ScopeAttachment themeScope;
    // The theme is attached before the page is opened, so the page meets it from its first moment
    // in the window and needs no later change of look.
    if (c.themeAlone) {
      theme.emplace();
      theme->setTheme(presentedTheme(linen.style, linen.night));
      themeScope = theme->attachTo(harness.root());
    }
    NativePage& page = harness.open(pageWithRows("About this tool."));
    // The lookup from outside and the page's own look are checked separately, because a page could
    // find the dashboard and still lay itself out for a phone.
    EXPECT_EQ(diroNativeDash(page) != nullptr, c.tablet);
    EXPECT_EQ(page.look().tablet(), c.tablet);
    // The cast relies on the frame being the page's first child; a widget put before it would make
    // this null. The assertion that follows stops the test before the null pointer is used.
    auto* frame = dynamic_cast<dashboard::DiroDashModuleFrame*>(page.get_children().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->tabletForm(), c.tablet) << "the page sits on the tablet card exactly then";
    const LabelFont title = fontOf(page.titleLabel());
    // The phone title is expected to carry no family attribute, which `fontOf` reports as an empty
    // string.
    EXPECT_EQ(title.family, c.tablet ? "Libre Caslon Display" : "");
    EXPECT_EQ(title.size, c.tablet ? 32 : 23);
    EXPECT_EQ(fontOf(page.subtitleLabel()).size, c.tablet ? 15 : 14);
  }
}

TEST(NativeViewsTest, OpeningThePageBuildsEachRowOnceInTheLookItShows) {
  struct Case {
    const char* name;
    int width;
    const PresentationCase* presentation;
  };
  const Case cases[] = {
      {"a phone with a presentation", 360, &allPresentations().front()},
      {"a tablet with a presentation", 1000, &allPresentations().front()},
      {"a phone without a presentation", 360, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoostPageHarness harness({.width = c.width, .presentation = c.presentation});
    // Gets one entry for each run of the row's builder, holding the look it was given, so its
    // length counts the builds and its value tells the layout.
    std::vector<bool> builtTablet;
    std::unique_ptr<NativePage> page =
        pageWithRows(std::nullopt, {{.key = "views-row", .content = "one", .build = [&](const NativeLook& look) {
                                       builtTablet.push_back(look.tablet());
                                       return nativeOutput(look, "views-row", "shown");
                                     }}});
    // A page made at the tap has its rows before a tab takes it, after the tab's first frame.
    pump();
    harness.open(std::move(page));
    // The braces make a vector of one element, so at width 1000 the expected value is {true}. A
    // row built twice, say {false, true}, fails on length alone. Width can stand for the layout
    // here because no case is wide and without a presentation; such a case would need its own
    // expected value.
    EXPECT_EQ(builtTablet, std::vector<bool>{c.width >= 760})
        << "built once, in the window's look: a row built before it was built again in the first frame";
    EXPECT_TRUE(showsText(harness.root(), "shown"));
  }
}

TEST(NativeViewsTest, ThePageFollowsTheScreenAcrossTheTabletWidth) {
  BoostPageHarness harness({.width = 1000, .presentation = &allPresentations().front()});
  int builds = 0;
  // The text names the layout the row was built for, so the checks below can tell from the screen
  // alone which build is showing.
  NativePage& page = harness.open(pageWithRows(std::nullopt, {{.key = "views-row", .content = "one", .build = [&](const NativeLook& look) {
                                                                  ++builds;
                                                                  return nativeOutput(look, "views-row", look.tablet() ? "tablet" : "phone");
                                                                }}}));
  EXPECT_TRUE(showsText(harness.root(), "tablet"));
  // Going from 1000 to 700 crosses the edge at 760. The window takes its new size through later
  // events, which is why the phone text is waited for and not checked at once.
  harness.window().window().resize(700, 720);
  ASSERT_TRUE(pumpUntil([&] { return showsText(harness.root(), "phone"); }, "the phone layout"));
  EXPECT_FALSE(page.look().tablet());
  // The count is taken after the change of layout, so the check below holds however many builds
  // the resize needed.
  const int rebuilt = builds;
  // Key and content are the same as before and just the builder differs. If the page called it,
  // `builds` would rise and the row would read "again", so this shows that `content`, not the
  // builder, decides whether a row is made anew. Whatever a builder shows must therefore be
  // reflected in `content`.
  page.setRows({{.key = "views-row", .content = "one", .build = [&](const NativeLook& look) {
                   ++builds;
                   return nativeOutput(look, "views-row", "again");
                 }}});
  // Gives a rebuild that was merely queued the time to run, so the count below cannot pass too
  // early.
  harness.settle();
  EXPECT_EQ(builds, rebuilt) << "a row whose content is unchanged is kept as built";
}

TEST(NativeViewsTest, TheInfoButtonOpensTheInformationOnlyWhenThereIsSome) {
  {
    // The enclosing block ends this harness before the second one is created, so the two windows
    // never stand side by side.
    BoostPageHarness harness;
    harness.open(pageWithRows(std::nullopt));
    EXPECT_EQ(maybeFind(harness.root(), "views-info"), nullptr);
  }
  BoostPageHarness harness;
  NativePage& page = harness.open(pageWithRows("Priority organizes competing responsibilities."));
  Gtk::Button& info = find<Gtk::Button>(harness.root(), "views-info");
  EXPECT_EQ(info.get_tooltip_text(), "About Priority");
  EXPECT_GE(info.get_allocated_width(), 56);
  EXPECT_GE(info.get_allocated_height(), 56);
  harness.tapAndSettle("views-info");
  // The dialog is looked for from the whole window, not from the harness root that served to find
  // the page's own button.
  Gtk::Widget& screen = harness.window().window();
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(screen, "views-info-close") != nullptr; }, "the dialog"));
  EXPECT_TRUE(showsText(screen, "About Priority"));
  EXPECT_TRUE(showsText(screen, "Priority organizes competing responsibilities."));
  harness.tapAndSettle("views-info-close");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(screen, "views-info-close") == nullptr; }, "the dialog closes"));
  // Closing has to take away the dialog alone; a pop too many would remove the page as well.
  EXPECT_TRUE(page.get_mapped());
}

// Opens a page with the rows a test supplies and counts presses for them. The row builders may
// keep a reference to `presses`, so an object of this type has to stay where it was made: after a
// copy or move they would still write to the old counter.
struct ControlsScreen {
  explicit ControlsScreen(std::function<std::vector<NativeRow>(int& presses)> rows) : harness() {
    // By the time this body runs, `presses` is already 0 and `page` already null from their
    // initializers, so the reference handed out is to a finished member and the pointer set here
    // is not overwritten.
    page = &harness.open(pageWithRows(std::nullopt, rows(presses)));
  }
  BoostPageHarness harness;
  NativePage* page = nullptr;
  int presses = 0;
};

TEST(NativeViewsTest, ButtonsSoundAfterTheirActionAndStayDisabledWithoutOne) {
  ControlsScreen screen([](int& presses) {
    return std::vector<NativeRow>{
        {.key = "views-go", .build = [&presses](const NativeLook& look) {
           return nativeButton(look, {.key = "views-go", .label = "BEGIN", .icon = kNativeSparkleIcon,
                                      .action = [&presses] { ++presses; }});
         }},
        {.key = "views-buttons", .build = [](const NativeLook& look) {
           std::vector<std::unique_ptr<Gtk::Widget>> controls;
           // No action is given, and that alone is what should make the button insensitive.
           controls.push_back(smallNativeButton(look, {.key = "views-idle", .label = "NOTEBOOK"}));
           return nativeActionRow(std::move(controls));
         }}};
  });
  // Taken before the tap because the harness may already have counted sounds; the check below asks
  // for a rise, not for a fixed number.
  const int sounded = screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress);
  screen.harness.tapAndSettle("views-go");
  EXPECT_EQ(screen.presses, 1);
  EXPECT_TRUE(pumpUntil(
      [&] { return screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress) > sounded; }, "the press sound"));
  EXPECT_FALSE(find<Gtk::Button>(screen.harness.root(), "views-idle").get_sensitive());
  // The two kinds of button differ in height: 56 px for the full one, 60 px for the small one in
  // an action row.
  EXPECT_EQ(find<Gtk::Button>(screen.harness.root(), "views-go").get_allocated_height(), 56);
  EXPECT_EQ(find<Gtk::Button>(screen.harness.root(), "views-idle").get_allocated_height(), 60);
}

TEST(NativeViewsTest, LongLabelsStayOnOneLineOrWrapOnceBeforeTheyAreCut) {
  // The builders capture this string by reference and can run again whenever the page rebuilds a
  // row. It is declared before `screen` so that it outlives them.
  const std::string longLabel = "SAVE MASTER REPORT TO NOTEBOOK AND KEEP EVERY PHASE BESIDE IT FOR LATER";
  ControlsScreen screen([&](int&) {
    return std::vector<NativeRow>{
        {.key = "views-filled", .build = [&](const NativeLook& look) {
           return nativeButton(look, {.key = "views-filled-button", .label = longLabel, .icon = kNativeTreeIcon,
                                      .action = [] {}});
         }},
        {.key = "views-small", .build = [&](const NativeLook& look) {
           std::vector<std::unique_ptr<Gtk::Widget>> controls;
           controls.push_back(smallNativeButton(look, {.key = "views-small-a", .label = longLabel, .action = [] {}}));
           // The short label shares its row with the long one, so the test also shows that a long
           // neighbour does not squeeze "COPY" until it is cut.
           controls.push_back(smallNativeButton(look, {.key = "views-small-b", .label = "COPY", .action = [] {}}));
           return nativeActionRow(std::move(controls));
         }}};
  });
  Gtk::Label& filled = find<Gtk::Label>(screen.harness.root(), "views-filled-button-label");
  EXPECT_TRUE(filled.get_layout()->is_ellipsized());
  // A full-width button cuts its label on the first line, while a small button below gets a second
  // line before the cut. Both facts come from the Pango layout, so they hold for the width the
  // labels were really given.
  EXPECT_EQ(filled.get_layout()->get_line_count(), 1);
  Gtk::Label& small = find<Gtk::Label>(screen.harness.root(), "views-small-a-label");
  EXPECT_TRUE(small.get_layout()->is_ellipsized());
  EXPECT_EQ(small.get_layout()->get_line_count(), 2);
  Gtk::Label& shortLabel = find<Gtk::Label>(screen.harness.root(), "views-small-b-label");
  EXPECT_FALSE(shortLabel.get_layout()->is_ellipsized());
}

TEST(NativeViewsTest, OutputTextCanBeSelectedAndCopied) {
  ControlsScreen screen([](int&) {
    return std::vector<NativeRow>{{.key = "views-output", .build = [](const NativeLook& look) {
                                     return nativeOutput(look, "views-output", "Call the bank first.");
                                   }}};
  });
  Gtk::Label& text = find<Gtk::Label>(screen.harness.root(), "views-output-text");
  EXPECT_TRUE(text.get_selectable());
  // A known text goes in first, so a copy that does nothing leaves "before" and fails, and text
  // left over from elsewhere cannot make the test pass.
  Gtk::Clipboard::get()->set_text("before");
  // The tap gives the label the focus the key presses need. Ctrl+A then selects the whole text,
  // since a tap by itself selects nothing for Ctrl+C to copy.
  tap(text);
  pressKey(text, GDK_KEY_a, GDK_CONTROL_MASK);
  pressKey(text, GDK_KEY_c, GDK_CONTROL_MASK);
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "Call the bank first.");
}

TEST(NativeViewsTest, RouteTilesRunTheirTapInEitherLayout) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    BoostPageHarness harness(
        {.width = tablet ? 1440 : 360, .height = tablet ? 900 : 720, .presentation = &allPresentations().front()});
    int taps = 0;
    harness.open(pageWithRows(std::nullopt, {{.key = "views-tile", .build = [&taps](const NativeLook& look) {
                                                return std::make_unique<NativeRouteTile>(
                                                    look, NativeRouteTileOptions{.key = "views-tile",
                                                                                 .title = "Priority",
                                                                                 .subtitle = "List the responsibilities.",
                                                                                 .icon = kNativeChevronIcon,
                                                                                 .onTap = [&taps] { ++taps; }});
                                              }}}));
    Gtk::Button& tile = find<Gtk::Button>(harness.root(), "views-tile");
    EXPECT_GE(tile.get_allocated_height(), 76);
    harness.tapAndSettle("views-tile");
    EXPECT_EQ(taps, 1);
    std::vector<Gtk::Widget*> surfaces;
    // What tells the layouts apart is the type of the button's child: on the tablet the cast finds
    // a dashboard surface, on the phone it gives null.
    EXPECT_EQ(dynamic_cast<dashboard::DiroDashSurface*>(tile.get_child()) != nullptr, tablet)
        << "a tablet's tile is a row on a dashboard surface";
  }
}

}  // namespace
}  // namespace diro::boost
