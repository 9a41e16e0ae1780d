/*
 * Shows the dashboard's module frame, responsive chrome and route frame in test windows and checks
 * what happens to the page inside them. Most tests build a page, keep a plain pointer to a widget
 * in it, hand the page to the frame, then resize the window or call setTablet. The main loop is
 * pumped before results are read, since a new size or form shows only after layout has run. Text
 * and focus that survive a switch show that the same child was moved, not rebuilt. Other tests
 * read drawn pixels, to tell which layer ends up on top.
 */
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_watch.h>

#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>

namespace diro::dashboard {
namespace {

// Hands back the page and, through the reference, a pointer to the entry inside it. The page owns
// the entry once it is packed, so the pointer holds only as long as the frame that takes the page.
std::unique_ptr<Gtk::Box> pageWithEntry(Gtk::Entry*& entry) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  page->set_border_width(16);
  page->pack_start(*Gtk::make_managed<Gtk::Label>("Journal"), Gtk::PACK_SHRINK);
  entry = Gtk::make_managed<Gtk::Entry>();
  ui::setKey(*entry, "module-entry");
  page->pack_start(*entry, Gtk::PACK_SHRINK);
  return page;
}

// The sizes 759 and 760 sit on either side of the switch, so a single pixel must change the form.
// The window goes up and back down, because the entry has to survive being moved both into the
// card and out of it.
TEST(DiroDashModuleFrameTest, TheCardFrom760OfferedPixelsKeepsTheEntrysTextAndFocus) {
  struct Case {
    const char* name;
    bool presentation;
  };
  for (const Case c : {Case{"under a presentation", true}, Case{"a theme with only the extension", false}}) {
    SCOPED_TRACE(c.name);
    testing::TestWindow window(759, 720);
    ui::ThemeHost theme;
    theme.setTheme(DiroDashPresentation::themeFor(DiroDashVisualStyle::cloudWhite, false));
    DiroDashPresentation presentation;
    Gtk::Box root;
    ui::ScopeAttachment themeScope = theme.attachTo(root);
    // Optional, so that the second case runs with the theme alone, which must be enough to bring
    // up the card. Declared after the root and the presentation, it is also released before them.
    std::optional<ui::ScopeAttachment> presentationScope;
    if (c.presentation) presentationScope = presentation.attachTo(root);
    Gtk::Entry* entry = nullptr;
    DiroDashModuleFrame frame(pageWithEntry(entry));
    root.pack_start(frame);
    window.show(root);
    // The checks that follow expect nothing to have happened, so there is no condition to wait
    // for. Without running layout first they would pass even if the card were about to appear.
    testing::pumpFrame(frame);
    testing::pump();
    EXPECT_FALSE(frame.tabletForm());
    EXPECT_EQ(testing::maybeFind(frame, "dash-module-card"), nullptr);
    // Gives the entry the text and focus that both switches below must preserve.
    testing::typeInto(*entry, "Morning");

    window.window().resize(760, 720);
    // A resize is only a request, answered later through the main loop, hence the wait. It is an
    // ASSERT because the lookup of the card below makes sense only in the card form.
    ASSERT_TRUE(testing::pumpUntil([&] { return frame.tabletForm(); }, "the card form at 760"));
    testing::pumpFrame(frame);
    Gtk::Widget& card = testing::find(frame, "dash-module-card");
    // True when the entry lies somewhere inside the card: the argument is the ancestor, not the
    // descendant.
    EXPECT_TRUE(entry->is_ancestor(card));
    EXPECT_EQ(entry->get_text(), "Morning");
    // Asks whether the entry is the focus widget within its own window, which does not depend on
    // the desktop having made that window active.
    EXPECT_TRUE(entry->is_focus());

    window.window().resize(759, 720);
    ASSERT_TRUE(testing::pumpUntil([&] { return !frame.tabletForm(); }, "the bare form at 759"));
    EXPECT_EQ(entry->get_text(), "Morning");
    EXPECT_TRUE(entry->is_focus());
  }
}

// The window is 1000 wide, well past the 760 at which the card appears elsewhere, so width cannot
// be the reason the frame stays bare here.
TEST(DiroDashModuleFrameTest, WithoutPresentationOrExtensionTheChildStaysBare) {
  testing::TestWindow window(1000, 720);
  Gtk::Entry* entry = nullptr;
  DiroDashModuleFrame frame(pageWithEntry(entry));
  window.show(frame);
  testing::pumpFrame(frame);
  testing::pump();
  EXPECT_FALSE(frame.tabletForm());
}

// The alpha byte is FF, so nothing beneath blends in and a pixel the page painted can be compared
// for exact equality.
constexpr ui::Argb kPageColour = 0xFFD02050;

// A page painting its own colour in a module frame, under a dashboard presentation, on screen.
struct PaintedPageUnderPresentation {
  // Members are initialised in the order they are declared, so both scopes are attached to a still
  // empty root before the frame is made. The body then sets the theme, adds the frame and shows
  // the window last.
  PaintedPageUnderPresentation(int width, bool transparentOnTablet)
      : window(width, 720), frame(makePage(), optionsWith(transparentOnTablet)) {
    theme.setTheme(DiroDashPresentation::themeFor(DiroDashVisualStyle::cloudWhite, false));
    root.pack_start(frame);
    window.show(root);
  }
  // Runs while the frame is being initialised, so it must not touch the members declared after it.
  // The height of 300 is a minimum that gives the pixel test a known area to sample; -1 leaves the
  // width to layout.
  std::unique_ptr<ui::ColoredBox> makePage() {
    auto made = std::make_unique<ui::ColoredBox>(kPageColour);
    made->set_size_request(-1, 300);
    return made;
  }
  static DiroDashModuleFrame::Options optionsWith(bool transparentOnTablet) {
    DiroDashModuleFrame::Options options;
    options.transparentOnTablet = transparentOnTablet;
    return options;
  }

  // The order of these members matters. Destruction runs backwards, so the frame goes first, then
  // the scopes, then the root, and only after that the presentation and theme the scopes came
  // from.
  testing::TestWindow window;
  ui::ThemeHost theme;
  DiroDashPresentation presentation;
  Gtk::Box root;
  ui::ScopeAttachment themeScope = theme.attachTo(root);
  ui::ScopeAttachment presentationScope = presentation.attachTo(root);
  DiroDashModuleFrame frame;
  // The cast is unchecked and holds because makePage always supplies a ColoredBox. It reads from
  // the frame, so it has to stay below it.
  ui::ColoredBox& page = static_cast<ui::ColoredBox&>(frame.child());
};

TEST(DiroDashModuleFrameTest, APageThatPaintsItsOwnColourLetsTheCardShowThroughOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool transparentOnTablet;
    int width;
    bool pageColourShown;
  };
  // The page's colour disappears only when both conditions hold, the option and the tablet width.
  // The other two rows each drop one of them.
  const Case cases[] = {
      {"transparent on a tablet", true, 1000, false},
      {"the same page on a phone", true, 400, true},
      {"not asked on a tablet", false, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintedPageUnderPresentation fixture(c.width, c.transparentOnTablet);
    DiroDashModuleFrame& frame = fixture.frame;
    ui::ColoredBox& pageBox = fixture.page;
    const bool tablet = c.width >= DiroDashModuleFrame::kTabletWidth;
    // At 400 the frame may be in its bare form from the start, so the form alone could satisfy the
    // wait before the page is on screen. Waiting for the page to be mapped as well closes that
    // gap.
    ASSERT_TRUE(testing::pumpUntil([&] { return frame.tabletForm() == tablet && pageBox.get_mapped(); },
                                   "the frame's form"));
    testing::pumpFrame(frame);
    Gtk::Allocation page_at = pageBox.get_allocation();
    int x = 0, y = 0;
    // Picks the point halfway across the page and 150 down, the middle of its minimum height of
    // 300, and converts it to the frame's coordinates, which is where the pixel is read.
    ASSERT_TRUE(pageBox.translate_coordinates(frame, page_at.get_width() / 2, 150, x, y));
    // Compares two booleans, so one line covers both outcomes: a match when the colour should
    // show, a mismatch when it should not.
    EXPECT_EQ(testing::drawnPixel(frame, x, y) == kPageColour, c.pageColourShown);
  }
}

// One frame goes from narrow to wide to narrow, so hiding the page's decoration must be undone as
// well as done. The fixtures above each see only one width.
TEST(DiroDashModuleFrameTest, TheCardShowsThroughAfterTheWindowWidensAndNotAfterItNarrows) {
  PaintedPageUnderPresentation fixture(400, true);
  DiroDashModuleFrame& frame = fixture.frame;
  ui::ColoredBox& pageBox = fixture.page;
  testing::pumpFrame(frame);
  EXPECT_FALSE(pageBox.decorationHidden());
  fixture.window.window().resize(1000, 720);
  ASSERT_TRUE(testing::pumpUntil([&] { return frame.tabletForm(); }, "the card form"));
  EXPECT_TRUE(pageBox.decorationHidden());
  fixture.window.window().resize(400, 720);
  ASSERT_TRUE(testing::pumpUntil([&] { return !frame.tabletForm(); }, "the bare form"));
  EXPECT_FALSE(pageBox.decorationHidden());
}

TEST(DiroDashResponsiveChromeTest, BuildersWrapTheKeptChild) {
  testing::TestWindow window;
  Gtk::Entry* entry = nullptr;
  int phoneBuilds = 0;
  DiroDashResponsiveChrome chrome(
      false, pageWithEntry(entry),
      [](Gtk::Container& slot) {
        // A builder must put the slot, which carries the kept child, somewhere inside the widget
        // it returns.
        auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        ui::setKey(*card, "tablet-wrapper");
        card->pack_start(slot);
        return card;
      },
      [&](Gtk::Container&) -> Gtk::Widget* {
        ++phoneBuilds;
        return nullptr;  // declines: the bare child
      });
  window.show(chrome);
  testing::typeInto(*entry, "kept");
  chrome.setTablet(true);
  testing::pump();
  EXPECT_TRUE(entry->is_ancestor(testing::find(chrome, "tablet-wrapper")));
  EXPECT_TRUE(entry->is_focus());
  chrome.setTablet(false);
  testing::pump();
  EXPECT_EQ(testing::maybeFind(chrome, "tablet-wrapper"), nullptr);
  EXPECT_EQ(entry->get_text(), "kept");
  // One build for the starting phone form and one on the return from the tablet form. A builder
  // that declines is asked again each time instead of being remembered.
  EXPECT_EQ(phoneBuilds, 2);
}

// A form given up for the other goes with what it held (a managed widget only taken out of its
// container would live for good); the kept child moves on with its text, and the bare form,
// which the chrome keeps, serves again.
TEST(DiroDashResponsiveChromeTest, AFormGivenUpIsDestroyedAndTheChildMovesOn) {
  testing::TestWindow window;
  Gtk::Entry* entry = nullptr;
  // The inner lambda copies only the pointer to the key, which stays valid because the callers
  // pass string literals.
  auto wrapperKeyed = [](const char* key) {
    return [key](Gtk::Container& slot) -> Gtk::Widget* {
      auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      ui::setKey(*form, key);
      form->pack_start(slot);
      return form;
    };
  };
  // Captured by reference and read at each build, so changing it later decides what the next phone
  // form looks like.
  bool phoneWraps = true;
  DiroDashResponsiveChrome chrome(false, pageWithEntry(entry), wrapperKeyed("tablet-form"),
                                  [&](Gtk::Container& slot) -> Gtk::Widget* {
                                    return phoneWraps ? wrapperKeyed("phone-form")(slot) : nullptr;
                                  });
  window.show(chrome);
  testing::typeInto(*entry, "kept");

  // The watch can be asked after the widget is gone, when a plain pointer could no longer be used.
  ui::WidgetWatch phoneForm(testing::find(chrome, "phone-form"));
  chrome.setTablet(true);
  testing::pump();
  EXPECT_EQ(phoneForm.get(), nullptr) << "the phone form outlived the switch";
  EXPECT_TRUE(entry->is_ancestor(testing::find(chrome, "tablet-form")));

  ui::WidgetWatch tabletForm(testing::find(chrome, "tablet-form"));
  phoneWraps = false;
  chrome.setTablet(false);
  testing::pump();
  EXPECT_EQ(tabletForm.get(), nullptr) << "the tablet form outlived the switch";

  // Bare, wrapped and bare again: the same bare form holds the child each time.
  Gtk::Widget* bare = chrome.child().get_parent();
  ASSERT_NE(bare, nullptr);
  ui::WidgetWatch bareForm(*bare);
  // Both switches happen before the main loop runs, so the bare form must also survive a change
  // that is reversed at once.
  chrome.setTablet(true);
  chrome.setTablet(false);
  testing::pump();
  EXPECT_EQ(bareForm.get(), bare);
  EXPECT_TRUE(entry->is_ancestor(*bare));
  // Being inside the right parent is not enough; after the moves the entry must also be showing.
  EXPECT_TRUE(entry->get_mapped());
  EXPECT_EQ(entry->get_text(), "kept");
}

// The chrome starts in its tablet form, so this checks the card's placement without any switch.
TEST(DiroDashResponsiveChromeTest, TheTabletCardHoldsThePageCentredWithinItsSize) {
  testing::TestWindow window(1440, 900);
  Gtk::Box root;
  testing::Presented presented(root, testing::allPresentations().front());
  Gtk::Entry* entry = nullptr;
  DiroDashResponsiveChrome chrome(true, pageWithEntry(entry), [](Gtk::Container& slot) {
    return diroDashTabletCard(slot, 680, 500, "page-card");
  });
  root.pack_start(chrome);
  window.show(root);
  testing::pumpFrame(chrome);
  Gtk::Widget& card = testing::find(chrome, "page-card");
  EXPECT_TRUE(entry->is_ancestor(card));
  EXPECT_TRUE(dynamic_cast<DiroDashSurface*>(&card));
  bool onBackdrop = false;
  // Climbs from the card's parent to the top of the window; the backdrop may sit at any level
  // above the card.
  for (Gtk::Widget* at = card.get_parent(); at; at = at->get_parent()) onBackdrop |= dynamic_cast<DiroDashBackdrop*>(at) != nullptr;
  EXPECT_TRUE(onBackdrop);
  const Gtk::Allocation at = card.get_allocation();
  EXPECT_EQ(at.get_width(), 680);
  EXPECT_EQ(at.get_height(), 500);
  int x = 0, y = 0;
  card.translate_coordinates(window.window(), 0, 0, x, y);
  // The margins left over are halved: 760 / 2 = 380 across and 400 / 2 = 200 down, measured from
  // the window's corner.
  EXPECT_EQ(x, (1440 - 680) / 2);
  EXPECT_EQ(y, (900 - 500) / 2);
}

TEST(DiroDashRouteFrameTest, ThreeButtonsOverThePage) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    int home = 0, temple = 0, signIn = 0;
    auto page = std::make_unique<Gtk::Label>("page");
    DiroDashRouteFrame frame([&] { ++home; }, [&] { ++temple; }, [&] { ++signIn; }, std::move(page));
    testing::Presented presented(frame, look);
    window.show(frame);
    auto& homeButton = testing::find<Gtk::Button>(frame, "dash-route-home");
    EXPECT_EQ(homeButton.get_label(), "Home \u00b7 Kaelo");
    EXPECT_EQ(testing::find<Gtk::Button>(frame, "dash-route-temple").get_label(), "Temple");
    EXPECT_EQ(testing::find<Gtk::Button>(frame, "dash-route-sign-in").get_tooltip_text(), "Sign in");
    testing::press(homeButton);
    testing::press(frame, "dash-route-temple");
    testing::press(frame, "dash-route-sign-in");
    EXPECT_EQ(home + temple + signIn, 3);
    // The sum alone would accept one button firing twice and another not at all, as 2 + 1 + 0 = 3.
    // The product is then 0, so together the two checks require exactly one call each.
    EXPECT_EQ(home * temple * signIn, 1);
    testing::saveScreenshot(frame, look.screenshotName("route_frame_360x720"));
  }
}

// A page whose painting fills all it may paint, and which may paint over the whole frame (a
// shadow below it grows its clip), as some pages' backgrounds do.
class SpillingPage : public Gtk::DrawingArea {
 protected:
  // The clip is set after the base class has taken the allocation, and uses the same coordinates.
  // A page at (0, 56) sized 360 by 664 gets a clip of (0, 0, 360, 720), which reaches up over the
  // row above it.
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::DrawingArea::on_size_allocate(allocation);
    Gtk::Allocation everything(0, 0, allocation.get_x() + allocation.get_width(), allocation.get_y() + allocation.get_height());
    set_clip(everything);
  }
  // Paint has no shape of its own and fills the whole current clip, so the red reaches as far as
  // the frame lets it.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(1, 0, 0);
    cr->paint();
    return true;
  }
};

TEST(DiroDashRouteFrameTest, APageDoesNotPaintOverTheRowThatStillTakesTheFocus) {
  testing::TestWindow window;
  DiroDashRouteFrame frame([] {}, [] {}, [] {}, std::make_unique<SpillingPage>());
  window.show(frame);
  testing::pumpFrame(frame);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, frame.get_allocated_width(), frame.get_allocated_height());
  // Draws the frame and its children into memory, so the result does not depend on what the screen
  // shows.
  gtk_widget_draw(GTK_WIDGET(frame.gobj()), Cairo::Context::create(surface)->cobj());
  // Cairo may hold back drawing, so the surface must be flushed before its bytes are read
  // directly.
  surface->flush();
  auto& temple = testing::find<Gtk::Button>(frame, "dash-route-temple");
  int x = 0, y = 0;
  temple.translate_coordinates(frame, 0, 0, x, y);
  // The middle of the row's Temple button shows the frame, not the page's red.
  const unsigned char* pixel =
      surface->get_data() + (y + temple.get_allocated_height() / 2) * surface->get_stride() + (x + 2) * 4;
  // On a little-endian machine this format stores blue, green, red, alpha, so index 2 is red. The
  // sample lies two pixels in from the button's left edge at half its height: with x 100, y 10,
  // height 40 and stride 1440 the offset is 30 * 1440 + 102 * 4 = 43608.
  EXPECT_FALSE(pixel[2] == 255 && pixel[1] == 0 && pixel[0] == 0) << "the page's paint covers the row";
}

TEST(DiroDashModuleFrameTest, ScreenshotOfTheCardAt1440) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window(1440, 900);
    Gtk::Box root;
    testing::Presented presented(root, look);
    Gtk::Entry* entry = nullptr;
    DiroDashModuleFrame frame(pageWithEntry(entry));
    root.pack_start(frame);
    window.show(root);
    // Without this wait the picture could be taken before the card form is in place.
    ASSERT_TRUE(testing::pumpUntil([&] { return frame.tabletForm(); }, "the card form"));
    testing::pumpFrame(frame);
    testing::saveScreenshot(window.window(), look.screenshotName("module_card_1440x900"));
  }
}

}  // namespace
}  // namespace diro::dashboard
