/*
 * Shows phone scaffolds in test windows and checks two things: which source decides their colours,
 * and which scaffold answers a back request. The back tests push a plain first page and then the
 * page under test, so a pop has a page to return to. They call maybePop and read counters raised
 * by the scaffold callbacks. A refused pop still returns true, so whether the page stayed is read
 * from the route. Events are pumped after each change of tree or visible child, before the next
 * request is made.
 */
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/page_services/appearance.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <optional>

namespace diro::dashboard {
namespace {

using page_services::DiroAppearance;
using page_services::DiroAppearanceController;
using page_services::DiroAppearanceScope;

// The callbacks keep references to the caller's counters, so both integers must still be alive
// whenever back or home is triggered.
DiroPhoneScaffold::Options counting(int& back, int& home) {
  DiroPhoneScaffold::Options options;
  options.onBack = [&back] { ++back; };
  options.onHome = [&home] { ++home; };
  return options;
}

// The same theme is attached in every case, yet the last one expects constants: a theme alone does
// not decide the look. A presentation supplies its palette; an appearance takes the backgrounds
// from the theme and adds accents of its own.
TEST(DiroPhoneScaffoldTest, ColoursByPaletteAppearanceOrFallback) {
  enum class Above { presentation, awake, dream, none };
  struct Case {
    const char* name;
    Above above;
    DiroPhoneScaffoldLook look;
  };
  const DiroDashPalette& linen = diroDashPaletteOf(DiroDashVisualStyle::royalLinen, false);
  const ui::ThemeData theme = DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false);
  // In the two appearance cases the third colour is the fourth with alpha 0x33 in place of 0xFF,
  // which is 51/255 or 20 percent: 0xFF70E1C6 becomes 0x3370E1C6.
  const Case cases[] = {
      {"under a presentation", Above::presentation,
       {linen.background, linen.surface, linen.border, linen.primary, linen.onPrimary, 900}},
      {"awake without a presentation", Above::awake,
       {theme.scaffoldBackground, theme.appBar.background, 0x3370E1C6, 0xFF70E1C6, 0xFF0B1412, 700}},
      {"refined dream", Above::dream,
       {theme.scaffoldBackground, theme.appBar.background, 0x33F4C95D, 0xFFF4C95D, 0xFF070B18, 700}},
      {"none", Above::none, {0xFF070B18, 0xFF10254B, 0x33FFFFFF, 0xFFF4C95D, 0xFF070B18, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestWindow window;
    ui::ThemeHost host;
    host.setTheme(theme);
    DiroDashPresentation presentation;
    DiroAppearanceController appearance(c.above == Above::awake ? DiroAppearance::awake : DiroAppearance::dream);
    Gtk::Box root;
    ui::ScopeAttachment themeScope = host.attachTo(root);
    // Stays empty when nothing is placed above. Being declared after the presentation, the
    // appearance and the root, it is released before any of them.
    std::optional<ui::ScopeAttachment> scope;
    if (c.above == Above::presentation) scope = presentation.attachTo(root);
    if (c.above == Above::awake || c.above == Above::dream) scope = DiroAppearanceScope::attach(root, appearance);
    int back = 0, home = 0;
    DiroPhoneScaffold scaffold(counting(back, home), std::make_unique<Gtk::Label>("body"));
    root.pack_start(scaffold);
    window.show(root);
    EXPECT_EQ(scaffold.look(), c.look);
    // The weight is looked for in the label's markup, so a look of 700 has to appear there as
    // weight='700'.
    EXPECT_NE(scaffold.homeLabel().get_label().find("weight='" + std::to_string(c.look.labelWeight) + "'"),
              std::string::npos);
    testing::press(window, "diro-phone-home");
    EXPECT_EQ(home, 1);
    // Pressing home must leave the back counter alone, which would catch the two callbacks being
    // swapped.
    EXPECT_EQ(back, 0);
  }
}

// With no presentation, theme or appearance attached, the colours in the options replace the
// constants that the "none" case above expects.
TEST(DiroPhoneScaffoldTest, CallerColoursStandInWithoutAPresentation) {
  testing::TestWindow window;
  int back = 0, home = 0;
  DiroPhoneScaffold::Options options = counting(back, home);
  options.backgroundColor = 0xFF112233;
  options.headerColor = 0xFF445566;
  // A page on the caller's dark background writes in a light ink of its own.
  auto body = std::make_unique<Gtk::Label>();
  body->set_markup("<span foreground='#E8EEF8'>body</span>");
  DiroPhoneScaffold scaffold(options, std::move(body));
  window.show(scaffold);
  EXPECT_EQ(scaffold.look().background, 0xFF112233u);
  EXPECT_EQ(scaffold.look().header, 0xFF445566u);
  testing::saveScreenshot(scaffold, "phone_scaffold_360x720");
}

// In both passes the pop is refused and the route stays. Only the counter differs: a scaffold in a
// hidden tab still holds the page but does not run its onBack.
TEST(DiroPhoneScaffoldTest, BackIsRefusedAndCallsOnBackOnlyInTheVisibleTab) {
  for (const bool visible : {true, false}) {
    SCOPED_TRACE(visible ? "visible tab" : "hidden retained tab");
    testing::TestWindow window;
    ui::Navigator navigator;
    window.show(navigator);
    int back = 0, home = 0;
    auto tabs = std::make_unique<Gtk::Stack>();
    auto* scaffold = Gtk::make_managed<DiroPhoneScaffold>(counting(back, home), std::make_unique<Gtk::Label>("body"));
    auto* other = Gtk::make_managed<Gtk::Label>("other tab");
    tabs->add(*scaffold, "scaffold");
    tabs->add(*other, "other");
    // Taken before the unique_ptr is moved into the route. The move hands over ownership and
    // leaves the stack object where it is, so the reference stays good while the route keeps the
    // page.
    Gtk::Stack& stack = *tabs;
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("first"), ui::RouteSettings{"first"}));
    auto route = std::make_shared<ui::PageRoute>(std::move(tabs), ui::RouteSettings{"tabs"});
    (void)navigator.push(route);
    testing::pumpFrame(navigator);
    // The casts give both branches of the conditional one common type, as a scaffold and a label
    // do not convert to each other.
    stack.set_visible_child(visible ? static_cast<Gtk::Widget&>(*scaffold) : static_cast<Gtk::Widget&>(*other));
    testing::pump();
    EXPECT_TRUE(navigator.maybePop());
    testing::pump();
    EXPECT_EQ(back, visible ? 1 : 0);
    EXPECT_TRUE(route->isCurrent()) << "the page stays";
  }
}

// Two scaffolds on one page: each keeps a back guard of its own.
TEST(DiroPhoneScaffoldTest, TwoScaffoldsUnderOneRouteEachKeepTheirBackGuard) {
  testing::TestWindow window;
  ui::Navigator navigator;
  window.show(navigator);
  int backOuter = 0, backInner = 0, home = 0;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box& column = *page;
  auto* outer = Gtk::make_managed<DiroPhoneScaffold>(counting(backOuter, home), std::make_unique<Gtk::Label>("outer"));
  auto* inner = Gtk::make_managed<DiroPhoneScaffold>(counting(backInner, home), std::make_unique<Gtk::Label>("inner"));
  column.pack_start(*outer);
  column.pack_start(*inner);
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("first"), ui::RouteSettings{"first"}));
  // The test holds its own shared_ptr so that it can still question the route after the navigator
  // has popped it, as the last check does.
  auto route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"both"});
  (void)navigator.push(route);
  testing::pumpFrame(navigator);

  EXPECT_TRUE(navigator.maybePop());
  testing::pump();
  EXPECT_TRUE(route->isCurrent()) << "both refuse";
  // The sum is compared so that the test does not depend on which of the two guards is asked
  // first; one request must reach exactly one callback.
  EXPECT_EQ(backOuter + backInner, 1) << "the first refusal answers";

  // One goes: the other still refuses.
  column.remove(*outer);
  testing::pump();
  EXPECT_TRUE(navigator.maybePop());
  testing::pump();
  EXPECT_TRUE(route->isCurrent()) << "the remaining scaffold refuses";
  // If outer answered the first request, inner has answered only the second and stands at 1. If
  // inner answered the first, it has now answered both and stands at 2.
  EXPECT_EQ(backInner, backOuter == 1 ? 1 : 2);

  column.remove(*inner);
  testing::pump();
  EXPECT_TRUE(navigator.maybePop());
  testing::pump();
  // maybePop returned true for the refusals as well, so only the state of the route shows that
  // this time the page was really popped.
  EXPECT_FALSE(route->isActive()) << "with no scaffold left the page goes";
}

// A program that keeps its workspaces in a stack on one route, each with its scaffold: the one
// shown answers back, whichever was placed first.
TEST(DiroPhoneScaffoldTest, TheShownWorkspaceOfAStackAnswersBack) {
  testing::TestWindow window;
  ui::Navigator navigator;
  window.show(navigator);
  int backFirst = 0, backSecond = 0, home = 0;
  auto workspaces = std::make_unique<Gtk::Stack>();
  Gtk::Stack& stack = *workspaces;
  auto* first = Gtk::make_managed<DiroPhoneScaffold>(counting(backFirst, home), std::make_unique<Gtk::Label>("menu"));
  auto* second = Gtk::make_managed<DiroPhoneScaffold>(counting(backSecond, home), std::make_unique<Gtk::Label>("tool"));
  stack.add(*first, "first");
  stack.add(*second, "second");
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("first"), ui::RouteSettings{"first"}));
  auto route = std::make_shared<ui::PageRoute>(std::move(workspaces), ui::RouteSettings{"workspaces"});
  (void)navigator.push(route);
  testing::pumpFrame(navigator);

  struct Step {
    Gtk::Widget* shown;
    int first, second;
  };
  // The expected numbers are running totals: showing second gives 0 and 1, first gives 1 and 1,
  // second again gives 1 and 2. Starting with the child added last exposes an answer by placement
  // order, and going back to it exposes one that sticks to an earlier choice.
  for (const Step& step : {Step{second, 0, 1}, Step{first, 1, 1}, Step{second, 1, 2}}) {
    stack.set_visible_child(*step.shown);
    testing::pump();
    EXPECT_TRUE(navigator.maybePop());
    testing::pump();
    EXPECT_EQ(backFirst, step.first);
    EXPECT_EQ(backSecond, step.second) << "one back for the scaffold shown";
    EXPECT_TRUE(route->isCurrent());
  }
  // A scaffold on another route is never asked to stand in.
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("top"), ui::RouteSettings{"top"}));
  testing::pumpFrame(navigator);
  EXPECT_TRUE(navigator.maybePop());
  testing::pump();
  // The three steps left 1 + 2 answers; the request made while "top" covers the workspaces must
  // add none.
  EXPECT_EQ(backFirst + backSecond, 3);
}

}  // namespace
}  // namespace diro::dashboard
