/*
 * Checks how the app bar sizes itself, where it puts its controls and whose colours it takes. The
 * first tests give a width and need no window, as the bar works out its rows from the options
 * alone. Those that measure positions or pixels show the bar in a test window and pump frames
 * first, since allocations exist only after layout. Others put the bar under a theme, a media
 * query or a navigator and check that it follows them, with the caller's own options going first.
 * The last two cover the corner header and its square controls.
 */
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/screen.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace diro::dashboard {
namespace {

// An image and no text, which is what makes the bar treat it as an icon control. The caller hands
// the pointer to the bar or header under test and does not delete it.
Gtk::Button* iconButton(const char* icon = "edit-find-symbolic") {
  auto* button = new Gtk::Button();
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  return button;
}

// Has a text label, so the bar counts it as a text action, which gets a row of its own below the
// toolbar.
Gtk::Button* textButton(const char* label) { return new Gtk::Button(label); }

// Heights are a toolbar of 56 plus 48 for each row below it.
struct BarCase {
  const char* name;
  double width;
  int icons;
  int texts;
  // Speaks of the icon controls only: the case with two text buttons expects false although its
  // text actions stand below.
  bool below;
  double height;
};

TEST(DiroAppBarTest, ActionsMoveBelowTheToolbarByTheWidthRule) {
  // Icons below are packed in rows of as many 48s as fit the width. At 320 that is 6, so five
  // icons need one row: 56 + 48 = 104. At 120 it is 2, so seven icons need four rows. The limit is
  // 352 for two icons and 400 for three, and the widths 351, 352 and 399 stand right beside it.
  // Two text buttons take a row each at any width: 56 + 2 * 48 = 152.
  const BarCase cases[] = {
      {"one icon never moves", 120, 1, 0, false, 56},
      {"five icons at 320: one row of six", 320, 5, 0, true, 104},
      {"two icons below 352", 351, 2, 0, true, 104},
      {"two icons at 352 stay", 352, 2, 0, false, 56},
      {"three icons below 400", 399, 3, 0, true, 104},
      {"two text buttons and an icon on a wide bar", 900, 1, 2, false, 152},
      {"seven icons at 120: two per row, four rows", 120, 7, 0, true, 56 + 4 * 48},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiroAppBar::Options options;
    // With the width given, the bar need not be placed in a window to decide its layout.
    options.usableWidth = c.width;
    for (int i = 0; i < c.icons; ++i) options.actions.push_back(iconButton());
    for (int i = 0; i < c.texts; ++i) options.actions.push_back(textButton("Save"));
    DiroAppBar bar(options);
    EXPECT_EQ(bar.iconsBelow(), c.below);
    EXPECT_EQ(bar.preferredHeight(), c.height);
  }
}

TEST(DiroAppBarTest, ToolbarAndLeadingSizes) {
  DiroAppBar::Options raised;
  // Asks for less than 56, which is the least a toolbar gets.
  raised.toolbarHeight = 40;
  EXPECT_EQ(DiroAppBar(raised).toolbarHeight(), 56);

  DiroAppBar::Options text;
  text.leading = new Gtk::Label("Done");
  // A text control may have the width the caller asks for; an icon control, as in the next case,
  // stays at 48 even when 84 is asked.
  text.leadingWidth = 84;
  EXPECT_EQ(DiroAppBar(text).leadingWidth(), 84);

  DiroAppBar::Options icon;
  icon.leading = iconButton("go-previous-symbolic");
  icon.leadingWidth = 84;
  EXPECT_EQ(DiroAppBar(icon).leadingWidth(), 48);

  DiroAppBar::Options withBottom;
  withBottom.bottom = new Gtk::Label("tabs");
  withBottom.bottomHeight = 46;
  withBottom.actions.push_back(textButton("Share"));
  // Toolbar, one row for the text action and the caller's bottom part: 150 in all.
  EXPECT_EQ(DiroAppBar(withBottom).preferredHeight(), 56 + 48 + 46);
}

TEST(DiroAppBarTest, UsableWidthSubtractsTheSideInsets) {
  // 360 less 24 on either side leaves 312.
  ui::MediaQuery media({360, 720, {24, 0, 24, 0}});
  Gtk::Box root;
  Gtk::Label page("x");
  root.add(page);
  ui::ScopeAttachment attached = media.attachTo(root);
  EXPECT_EQ(DiroAppBar::usableWidthOf(page), 312);
  // 40 less 48 would be -8; the width stops at 0 and never goes negative.
  media.update({40, 720, {24, 0, 24, 0}});
  EXPECT_EQ(DiroAppBar::usableWidthOf(page), 0);
}

// The caller's background, foreground and elevation in place of the theme's, on that bar only.
TEST(DiroAppBarTest, CallerColoursAndElevationOutrankTheTheme) {
  // Two bars in one themed page: the first sets no colours and shows what the theme gives, the
  // second sets all three values and must not change the first.
  testing::TestWindow window;
  ui::ThemeHost host;
  ui::ThemeData theme = DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false);
  theme.appBar.background = 0xFF173F99;
  theme.appBar.foreground = 0xFFFFFFFF;
  theme.appBar.elevation = 8;
  theme.appBar.shadowColor = 0xFF000000;
  host.setTheme(theme);
  // Opaque white, so that any shadow on it shows as a darker pixel.
  ui::ColoredBox page(0xFFFFFFFF);
  // The gap of 40 leaves bare page under the first bar, where its shadow is measured.
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 40);
  page.add(column);
  ui::ScopeAttachment themed = host.attachTo(page);
  auto* themedTitle = new Gtk::Label("Themed");
  auto* ownTitle = new Gtk::Label("Own");
  DiroAppBar::Options plain;
  plain.title = themedTitle;
  DiroAppBar::Options own;
  own.title = ownTitle;
  own.backgroundColor = 0xFF336699;
  own.foregroundColor = 0xFFFFEECC;
  // A given 0 has to count as the caller's choice and not as nothing set; otherwise the theme's 8
  // would return and cast a shadow.
  own.elevation = 0;
  Gtk::Button* ownIcon = iconButton();
  Gtk::Button* ownText = textButton("Share");
  own.actions = {ownIcon, ownText};
  auto* themedBar = Gtk::make_managed<DiroAppBar>(plain);
  auto* ownBar = Gtk::make_managed<DiroAppBar>(own);
  column.pack_start(*themedBar, Gtk::PACK_SHRINK);
  column.pack_start(*ownBar, Gtk::PACK_SHRINK);
  window.show(page);
  testing::pumpFrame(page);

  // The sample point has to fall on bare background, clear of the title and the actions.
  EXPECT_EQ(testing::drawnPixel(*themedBar, 200, 10), 0xFF173F99u);
  EXPECT_EQ(testing::drawnPixel(*ownBar, 200, 10), 0xFF336699u);
  // Colours come back with 16 bits a channel, where 8-bit values are repeated in both bytes: 0xEE
  // is 0xEEEE, and dividing by 257 gives 0xEE again. Alpha is set to full, so only the colour
  // itself is compared.
  auto inkOf = [](Gtk::Widget& widget) {
    const Gdk::RGBA ink = widget.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    return ui::Argb(0xFF000000u | unsigned(ink.get_red_u() / 257) << 16 | unsigned(ink.get_green_u() / 257) << 8 |
                    unsigned(ink.get_blue_u() / 257));
  };
  EXPECT_EQ(inkOf(*ownTitle), 0xFFFFEECCu);
  EXPECT_EQ(inkOf(*ownIcon), 0xFFFFEECCu) << "an icon control draws in the bar's foreground";
  EXPECT_NE(inkOf(*ownText), 0xFFFFEECCu) << "a text action keeps its own colour";
  // Just below each bar: the theme's shadow darkens the page, the bar of elevation 0 casts none.
  const int below = 4;
  const ui::Argb underThemed =
      testing::drawnPixel(page, 200, themedBar->get_allocation().get_y() + themedBar->get_allocated_height() + below);
  const ui::Argb underOwn =
      testing::drawnPixel(page, 200, ownBar->get_allocation().get_y() + ownBar->get_allocated_height() + below);
  // Asks only for visibly darker than 255, as the exact strength of the shadow is not the point;
  // the bar without one must leave pure white.
  EXPECT_LT(ui::redOf(underThemed), 250);
  EXPECT_EQ(underOwn, 0xFFFFFFFFu);
}

// An icon has no text for a screen reader, so the tooltip serves as its accessible name too. The
// third argument becomes the widget's name, by which it can be found.
TEST(DiroAppBarTest, AnIconButtonIsAnIconControlNamedByItsTooltip) {
  Gtk::Box box;
  Gtk::Button& refresh = diroIconButton("view-refresh-symbolic", "Refresh shared list", "page-refresh");
  box.add(refresh);
  EXPECT_TRUE(diroIsIconControl(refresh));
  EXPECT_EQ(refresh.get_tooltip_text(), "Refresh shared list");
  EXPECT_EQ(refresh.get_accessible()->get_name(), "Refresh shared list");
  EXPECT_EQ(refresh.get_name(), "page-refresh");
}

// The result is in the coordinates of `within`. Both widgets must be laid out in the same window,
// so callers pump a frame before they ask.
int leftOf(Gtk::Widget& widget, Gtk::Widget& within) {
  int x = 0;
  int y = 0;
  widget.translate_coordinates(within, 0, 0, x, y);
  return x;
}

// The title starts at its spacing after the leading control, or after the bar's start when
// there is none; the spacing is the caller's, else the app-bar theme's, else 16.
TEST(DiroAppBarTest, TheTitleStandsItsSpacingAfterTheLeadingControlOrTheStart) {
  struct Case {
    const char* name;
    bool textLeading;  // a text "Done" in an 84-wide slot
    // Unset means that the next in line decides: the caller, then the theme, then 16. A value of 0
    // is set, as the last case shows: the title then starts right at 84, not at 100.
    std::optional<double> spacing;
    std::optional<double> themeSpacing;
    int titleX;
  };
  const Case cases[] = {
      {"no leading", false, std::nullopt, std::nullopt, 16},
      {"no leading, the theme's spacing", false, std::nullopt, 8, 8},
      {"no leading, the caller's over the theme's", false, 2, 8, 2},
      {"a leading text of 84", true, std::nullopt, std::nullopt, 84 + 16},
      {"a leading text of 84, spacing 0", true, 0, std::nullopt, 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestWindow window;
    ui::ThemeHost host;
    ui::ThemeData theme;
    // Left unset when the case has no theme spacing, so the bar has to find its own 16.
    theme.appBar.titleSpacing = c.themeSpacing;
    host.setTheme(theme);
    Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
    ui::ScopeAttachment themed = host.attachTo(page);
    auto* title = new Gtk::Label("Title");
    DiroAppBar::Options options;
    options.title = title;
    options.titleSpacing = c.spacing;
    if (c.textLeading) {
      options.leading = new Gtk::Label("Done");
      options.leadingWidth = 84;
    }
    auto* bar = Gtk::make_managed<DiroAppBar>(options);
    page.pack_start(*bar, Gtk::PACK_SHRINK);
    window.show(page);
    testing::pumpFrame(page);
    EXPECT_EQ(leftOf(*title, *bar), c.titleX);
  }
}

// Pushes pages on a real navigator, because the implied control depends on the route the bar
// stands in. The navigator is declared after the window and so is destroyed before it.
class LeadingTest : public ::testing::Test {
 protected:
  // A page whose app bar implies its leading control.
  std::unique_ptr<Gtk::Widget> page(DiroAppBar*& bar, Gtk::Label** title = nullptr) {
    // The bar belongs to the box, and the box goes to the route. The pointers given back through
    // `bar` and `title` are good only while that page exists.
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    DiroAppBar::Options options;
    options.title = new Gtk::Label("Title");
    if (title) *title = static_cast<Gtk::Label*>(options.title);
    bar = Gtk::make_managed<DiroAppBar>(options);
    box->pack_start(*bar, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  testing::TestWindow window_;
  ui::Navigator navigator_;
};

// Three routes are pushed one on another and each bar is asked for its control. The bar learns of
// its route only once the page is placed, so each push is followed by a pump.
TEST_F(LeadingTest, FirstPageHasNoneAPushedPageBackAFullScreenDialogClose) {
  window_.show(navigator_);
  DiroAppBar* first = nullptr;
  Gtk::Label* firstTitle = nullptr;
  (void)navigator_.push(std::make_shared<ui::PageRoute>(page(first, &firstTitle)));
  testing::pump();
  // There is no page to go back to, so no control is made, and the title starts at the bar's edge
  // plus its spacing.
  EXPECT_EQ(first->leadingControl(), nullptr);
  EXPECT_EQ(leftOf(*firstTitle, *first), 16) << "no room kept for a control that is not there";

  DiroAppBar* second = nullptr;
  Gtk::Label* secondTitle = nullptr;
  (void)navigator_.push(std::make_shared<ui::PageRoute>(page(second, &secondTitle)));
  testing::pump();
  ASSERT_NE(second->leadingControl(), nullptr);
  EXPECT_EQ(second->leadingControl()->get_name(), "diro-app-bar-back");
  EXPECT_EQ(second->leadingWidth(), 48);
  // The title's place is known only after a layout, so a frame has to pass before it is measured.
  testing::pumpFrame(*second);
  EXPECT_EQ(leftOf(*secondTitle, *second), 48 + 16);

  DiroAppBar* dialog = nullptr;
  ui::RouteSettings settings;
  // The only difference from the second page; it turns the back button into a close button.
  settings.fullscreenDialog = true;
  (void)navigator_.push(std::make_shared<ui::PageRoute>(page(dialog), settings));
  testing::pump();
  ASSERT_NE(dialog->leadingControl(), nullptr);
  EXPECT_EQ(dialog->leadingControl()->get_name(), "diro-app-bar-close");
  testing::press(*static_cast<Gtk::Button*>(dialog->leadingControl()));
  // Three pages were pushed and pressing close took the dialog off, so two are left.
  EXPECT_EQ(navigator_.history().size(), 2u);
}

// Leaves usableWidth out, so the bar goes by the width it is given. Three icons move at 400, so
// 360 puts them below and 480 brings them back up.
TEST(DiroAppBarTest, WithoutAWidthOfTheCallersItLaysItselfOutAgainWhenItsWidthChanges) {
  testing::TestWindow window(360, 720);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  DiroAppBar::Options options;
  options.title = new Gtk::Label("Library");
  for (const char* icon : {"edit-find-symbolic", "view-more-symbolic", "go-home-symbolic"}) {
    options.actions.push_back(iconButton(icon));
  }
  // Kept from before the bar exists, to check at the end that the bar moved this very button and
  // did not replace it.
  Gtk::Button* first = static_cast<Gtk::Button*>(options.actions.front());
  auto* bar = Gtk::make_managed<DiroAppBar>(options);
  page.pack_start(*bar, Gtk::PACK_SHRINK);
  window.show(page);
  testing::pumpFrame(*bar);
  EXPECT_EQ(bar->usableWidth(), 360);
  EXPECT_TRUE(bar->iconsBelow()) << "three icons move below under 400";
  EXPECT_EQ(bar->get_allocated_height(), 104);

  window.window().resize(480, 720);
  // A resize is only a request to the window system and arrives later, so the test waits for the
  // bar to report the new width and then lets one more frame lay it out.
  ASSERT_TRUE(testing::pumpUntil([&] { return bar->usableWidth() == 480; }, "the wider bar"));
  testing::pumpFrame(*bar);
  EXPECT_FALSE(bar->iconsBelow());
  EXPECT_EQ(bar->get_allocated_height(), 56);
  int x = 0, y = 0;
  first->translate_coordinates(*bar, 0, 0, x, y);
  EXPECT_LT(y, 56) << "the icons are in the toolbar now";
  testing::press(*first);  // still the caller's button, alive and shown
}

TEST(DiroAppBarTest, ABarMadeBeforeItHasAPlaceShowsItsFirstFrameLaidOutForThatPlace) {
  // Pages make their bar first and pack it after: the first frame it is in must already show
  // the layout it keeps, or the page below it jumps a frame later.
  testing::TestWindow window(360, 720);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  // The empty page is shown and drawn first, so the bar arrives in a window that is already
  // running.
  window.show(page);
  testing::pumpFrame(page);
  DiroAppBar::Options options;
  options.title = new Gtk::Label("Library");
  for (const char* icon : {"edit-find-symbolic", "view-more-symbolic", "go-home-symbolic"}) {
    options.actions.push_back(iconButton(icon));
  }
  auto* bar = Gtk::make_managed<DiroAppBar>(options);
  auto* below = Gtk::make_managed<Gtk::Label>("below the bar");
  page.pack_start(*bar, Gtk::PACK_SHRINK);
  page.pack_start(*below, Gtk::PACK_EXPAND_WIDGET);
  page.show_all();
  // Optional, so that a callback that has not run yet is not mistaken for a height of 0.
  std::optional<int> firstHeight;
  std::optional<int> firstBelow;
  // Registered before the loop runs again, so it sees the very first frame with the bar in it. The
  // step is held in a local until it has run.
  ui::ScheduledStep first = ui::addPostFrameCallback(*bar, [&] {
    firstHeight = bar->get_allocated_height();
    firstBelow = below->get_allocation().get_y();
  });
  ASSERT_TRUE(testing::pumpUntil([&] { return firstHeight.has_value(); }, "the bar's first frame"));
  EXPECT_EQ(*firstHeight, 104) << "three icons in one row below the toolbar";
  EXPECT_EQ(*firstBelow, 104);
  testing::pumpFrame(*bar);
  // The next frame must repeat the first; a different height here would be the jump that the test
  // guards against.
  EXPECT_EQ(bar->get_allocated_height(), 104);
  EXPECT_EQ(bar->usableWidth(), 360);
}

// One bar is told, the other asks the media query above it. The told one must say open although
// the query has no keyboard yet.
TEST(DiroAppBarTest, IsToldWhetherTheKeyboardIsOpenOrFollowsTheMediaQuery) {
  ui::MediaQuery media({360, 720, {}, {}});
  Gtk::Box root;
  ui::ScopeAttachment attached = media.attachTo(root);
  DiroAppBar::Options told;
  told.keyboardOpen = true;
  auto* toldBar = Gtk::make_managed<DiroAppBar>(told);
  auto* followingBar = Gtk::make_managed<DiroAppBar>(DiroAppBar::Options{});
  root.pack_start(*toldBar);
  root.pack_start(*followingBar);
  EXPECT_TRUE(toldBar->keyboardOpen());
  EXPECT_FALSE(followingBar->keyboardOpen());
  // The bottom inset of 280 is the space a keyboard takes; the bar answers from the query's
  // current value, with no frame in between.
  media.update({360, 720, {}, {0, 0, 0, 280}});
  EXPECT_TRUE(followingBar->keyboardOpen());
}

// Runs once on each side of the limit of 760: at 360 the buttons take the phone finish, at 1024
// the tablet one.
TEST(DiroAppBarTest, ItsButtonsTakeTheFinishForAPhoneOrForATablet) {
  const ui::ButtonFinish phone = diroItalianActionFinish();
  const ui::ButtonFinish tablet = diroAwakeActionFinish();
  for (const int width : {360, 1024}) {
    SCOPED_TRACE(width);
    testing::TestWindow window(width, 720);
    DiroDashPresentation presentation;
    Gtk::Box root;
    // Attached above the navigator, so the pages pushed later stand under the presentation and
    // their bars can find it.
    ui::ScopeAttachment scope = presentation.attachTo(root);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("first")));
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    DiroAppBar::Options options;
    options.buttonFinish = phone;
    options.tabletButtonFinish = tablet;
    // Starts with an empty finish, so finding the expected one later proves that the bar set it.
    auto* share = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
    share->set_image_from_icon_name("emblem-shared-symbolic", Gtk::ICON_SIZE_BUTTON);
    options.actions = {share};
    auto* bar = Gtk::make_managed<DiroAppBar>(options);
    page->pack_start(*bar, Gtk::PACK_SHRINK);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(page)));
    testing::pumpFrame(navigator);
    testing::pumpFrame(navigator);
    const ui::ButtonFinish& expected = width >= 760 ? tablet : phone;
    // Exists only because a first page was pushed before this one. The cast gives null for a plain
    // button, which would mean it was made without a finish.
    auto* back = dynamic_cast<ui::FinishedButton*>(bar->leadingControl());
    ASSERT_NE(back, nullptr) << "the implied back button is finished";
    EXPECT_EQ(back->finish(), expected);
    EXPECT_EQ(share->finish(), expected) << "and so is a finished action";
  }
}

// Checks only how the widgets are nested, so nothing is shown. The back button and the title share
// the first row, and the three remaining controls stand at the end of the second.
TEST(DiroCornerHeaderTest, AnExpandedTitleSplitsTheHeaderInTwoRows) {
  auto* back = iconButton("go-previous-symbolic");
  auto* title = new Gtk::Label("Conversation");
  // The expanding title is what makes the header split.
  title->set_hexpand(true);
  DiroCornerHeader header({back, title, iconButton("edit-undo-symbolic"), iconButton("document-save-symbolic"),
                           iconButton("open-menu-symbolic")});
  std::vector<Gtk::Widget*> rows = header.get_children();
  ASSERT_EQ(rows.size(), 2u);
  auto* first = dynamic_cast<Gtk::Box*>(rows[0]);
  ASSERT_NE(first, nullptr);
  std::vector<Gtk::Widget*> top = first->get_children();
  ASSERT_EQ(top.size(), 2u);
  EXPECT_NE(dynamic_cast<DiroCornerControl*>(top[0]), nullptr) << "the back button in a corner";
  EXPECT_EQ(top[1], title);
  auto* wrap = dynamic_cast<Gtk::Box*>(rows[1]);
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(wrap->get_halign(), Gtk::ALIGN_END);
  ASSERT_EQ(wrap->get_children().size(), 1u) << "one row";
  // The second row holds an inner box for each line of controls; three fit on one.
  EXPECT_EQ(static_cast<Gtk::Box*>(wrap->get_children()[0])->get_children().size(), 3u);
}

TEST(DiroCornerControlTest, IsExactly48Square) {
  testing::TestWindow window;
  Gtk::Box box;
  // An unwrapped label asks for the width of its whole text, far over 48, so the control has to
  // hold its size against its content.
  auto* big = new Gtk::Label("A label far wider than forty-eight pixels");
  // Packed to shrink, the control gets the width it asks for, so the 48 measured below is its own
  // request and not stretched by the box.
  box.pack_start(*Gtk::make_managed<DiroCornerControl>(*Gtk::manage(big)), Gtk::PACK_SHRINK);
  window.show(box);
  auto* corner = dynamic_cast<DiroCornerControl*>(box.get_children().front());
  EXPECT_EQ(corner->get_allocated_width(), 48);
  EXPECT_EQ(corner->get_allocated_height(), 48);
}

}  // namespace
}  // namespace diro::dashboard
