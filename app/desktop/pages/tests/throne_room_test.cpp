#include <diro/desktop/pages/throne_room.h>

#include <diro/dashboard/app_bar.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

namespace diro::desktop {
namespace {

// Without a page, the name doubles as the text of a plain label, enough for routes that only need
// to exist. The name also goes into the route settings, which is where namesOf reads it back.
std::shared_ptr<ui::PageRoute> pageNamed(const std::string& name, std::unique_ptr<Gtk::Widget> page = {}) {
  if (!page) page = std::make_unique<Gtk::Label>(name);
  return std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name});
}

// Lists the bottom route first, so an expected list reads in the order of the pushes.
std::vector<std::string> namesOf(const ui::Navigator& navigator) {
  std::vector<std::string> names;
  for (const auto& route : navigator.history()) names.push_back(route->settings().name);
  return names;
}

class ThroneRoomTest : public ::testing::Test {
 protected:
  void SetUp() override { window_.show(navigator_); }

  // Stand-ins for the home's four pages: a label keyed by the pathway, counted per build.
  DiroLiteThroneRoom::Builders standIns() {
    // The name is captured by value because the builder outlives this call. The fixture is
    // captured by pointer, as the tally lives there.
    auto standIn = [this](std::string name) -> DiroThronePageBuilder {
      return [this, name](const Gtk::Widget&) {
        ++built_[name];
        auto label = std::make_unique<Gtk::Label>(name + " page");
        ui::setKey(*label, "stand-in-" + name);
        return label;
      };
    };
    return {standIn("aleph"), standIn("judah"), standIn("treasury"), standIn("developer")};
  }
  // An empty name leaves the throne as the first route, with nothing to go back to.
  void openThrone(const std::string& below = "home") {
    if (!below.empty()) (void)navigator_.push(pageNamed(below));
    (void)navigator_.push(pageNamed("throne", std::make_unique<DiroLiteThroneRoom>(standIns())));
    testing::pumpFrame(navigator_);
  }
  void settle() {
    testing::pump();
    testing::pumpFrame(navigator_);
  }

  testing::TestWindow window_;
  ui::Navigator navigator_;
  std::map<std::string, int> built_;
};

TEST_F(ThroneRoomTest, FivePathwaysInOrderEachTapANewPage) {
  openThrone();
  const std::vector<std::string> ids = {"aleph", "lion-chamber", "treasury", "judah", "developer"};
  // Every tile is measured against this one column, which makes their tops comparable.
  Gtk::Widget& column = *testing::find<ui::ListView>(navigator_, "throne-room-screen-scroll").header();
  // Starts below zero so that a first tile at the very top of the column still passes.
  int lastTop = -1;
  for (const std::string& id : ids) {
    int x = 0, top = 0;
    // The translation reports false when the widgets are unrealized or share no ancestor, and the
    // numbers would then mean nothing.
    ASSERT_TRUE(testing::find<Gtk::Button>(navigator_, "throne-open-" + id).translate_coordinates(column, 0, 0, x, top));
    EXPECT_GT(top, lastTop) << id << " is out of order";
    lastTop = top;
  }
  EXPECT_EQ(testing::find<Gtk::Label>(navigator_, "throne-title-treasury").get_text(), "Treasury Games");
  EXPECT_TRUE(testing::showsText(navigator_, "FIVE ORIGINAL PATHWAYS"));

  struct Case {
    std::string id;
    std::string shownKey;
  };
  // Treasury appears twice in a row to show that a second tap builds a second page instead of
  // bringing back the first.
  for (const Case& c : std::vector<Case>{{"aleph", "stand-in-aleph"},
                                         {"lion-chamber", "diro-native-lion-chamber"},
                                         {"treasury", "stand-in-treasury"},
                                         {"treasury", "stand-in-treasury"},
                                         {"judah", "stand-in-judah"},
                                         {"developer", "stand-in-developer"}}) {
    SCOPED_TRACE(c.id);
    testing::press(navigator_, "throne-open-" + c.id);
    settle();
    EXPECT_NE(testing::maybeFind(navigator_, c.shownKey), nullptr);
    // Home, the throne and the opened page make three. The pop below restores two, so the count
    // holds for the next case as well.
    EXPECT_EQ(navigator_.history().size(), 3u);
    navigator_.pop();
    settle();
  }
  // Comparing the whole map also catches a builder that ran for the wrong tile, since an extra key
  // or a higher count breaks equality.
  EXPECT_EQ(built_, (std::map<std::string, int>{{"aleph", 1}, {"developer", 1}, {"judah", 1}, {"treasury", 2}}));
}

TEST_F(ThroneRoomTest, BackPopsOnlyWhatLiesAboveAndHomeReturnsToTheFirstRoute) {
  openThrone("");
  // Nothing to pop: the system's back changes nothing.
  navigator_.maybePop();
  settle();
  EXPECT_EQ(namesOf(navigator_), (std::vector<std::string>{"throne"}));
  testing::press(navigator_, "diro-phone-home");
  settle();
  EXPECT_EQ(namesOf(navigator_), (std::vector<std::string>{"throne"}));

  // Two routes below the throne are needed to tell the two ways out apart: back removes one route,
  // while home also removes "middle".
  ui::Navigator stacked;
  testing::TestWindow window;
  window.show(stacked);
  (void)stacked.push(pageNamed("home"));
  (void)stacked.push(pageNamed("middle"));
  (void)stacked.push(pageNamed("throne", std::make_unique<DiroLiteThroneRoom>(standIns())));
  testing::pumpFrame(stacked);
  EXPECT_TRUE(stacked.maybePop());
  testing::pump();
  EXPECT_EQ(namesOf(stacked), (std::vector<std::string>{"home", "middle"}));
  (void)stacked.push(pageNamed("throne", std::make_unique<DiroLiteThroneRoom>(standIns())));
  testing::pumpFrame(stacked);
  testing::press(stacked, "diro-phone-home");
  testing::pump();
  EXPECT_EQ(namesOf(stacked), (std::vector<std::string>{"home"}));
}

// The throne has a route beneath it and still shows no leading control, so being able to pop is
// not enough to bring one up.
TEST_F(ThroneRoomTest, OnlyAPageWithoutAPhoneScaffoldImpliesBack) {
  openThrone();
  auto& throneBar = testing::find<dashboard::DiroAppBar>(navigator_, "suite-app-bar");
  EXPECT_EQ(throneBar.leadingControl(), nullptr);
  (void)navigator_.push(pageNamed("peaks", std::make_unique<DiroLitePeaks>()));
  settle();
  // Looked up again because both pages give their bar the same key, and the peaks page is now the
  // one on top.
  auto& peaksBar = testing::find<dashboard::DiroAppBar>(navigator_, "suite-app-bar");
  EXPECT_NE(peaksBar.leadingControl(), nullptr);
}

TEST_F(ThroneRoomTest, TheSuiteTitleTakesTheDisplayFaceFromTabletWidthUnderAPalette) {
  struct Case {
    int width;
    bool presented;
    double toolbar;
  };
  // 760 and 759 sit on either side of the width limit. The third case is wide enough but has no
  // presentation, so width alone must not raise the bar to 84.
  for (const Case& c : std::vector<Case>{{760, true, 84}, {759, true, 56}, {1000, false, 56}}) {
    SCOPED_TRACE(c.width);
    testing::TestWindow window(c.width, 720);
    Gtk::Box root;
    std::unique_ptr<testing::Presented> presented;
    if (c.presented) presented = std::make_unique<testing::Presented>(root, testing::allPresentations().front());
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(pageNamed("peaks", std::make_unique<DiroLitePeaks>()));
    // The height follows the width only once layout has run, so this waits for it. The font is
    // read afterwards, when the bar has reached its final form.
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return testing::find<dashboard::DiroAppBar>(navigator, "suite-app-bar").toolbarHeight() == c.toolbar; },
        "the bar's height for the width"));
    auto& title = testing::find<Gtk::Label>(navigator, "suite-title");
    const std::string font = title.get_pango_context()->get_font_description().get_family();
    // The face must be there exactly when the bar is tall, so the two short cases check its
    // absence. Searching within the family string allows for a list with fallbacks.
    EXPECT_EQ(font.find("Libre Caslon Display") != std::string::npos, c.toolbar == 84) << font;
  }
}

class PeaksTest : public ThroneRoomTest {
 protected:
  // The base set-up must run first, since it puts the navigator in the window. Peaks is then the
  // only route, so a history of one means the list and two means an open detail.
  void SetUp() override {
    ThroneRoomTest::SetUp();
    (void)navigator_.push(pageNamed("peaks", std::make_unique<DiroLitePeaks>()));
    settle();
  }
  // A failed ASSERT leaves this helper only, and the calling test carries on.
  void openPath(const std::string& id) {
    testing::press(navigator_, "peaks-path-" + id);
    settle();
    ASSERT_NE(testing::maybeFind(navigator_, "peaks-path-detail"), nullptr);
  }
  // Looked up on each call, so a test that leaves a path and reopens it gets the field now on
  // screen.
  ui::MultilineTextField& field() { return testing::find<ui::MultilineTextField>(navigator_, "peaks-reflection"); }
  void keep() {
    testing::press(navigator_, "peaks-save-reflection");
    settle();
  }
};

TEST_F(PeaksTest, ABlankReflectionIsRefusedAndTheDetailStays) {
  openPath("courage");
  EXPECT_TRUE(testing::showsText(navigator_, "What fear is asking to lead?"));
  EXPECT_TRUE(testing::showsText(navigator_, "COURAGE"));
  testing::typeInto(field(), "   ");
  keep();
  EXPECT_EQ(testing::find<Gtk::Label>(navigator_, "peaks-reflection-validation-text").get_text(),
            "Write a reflection before keeping this pathway.");
  EXPECT_EQ(navigator_.history().size(), 2u);
  // The mark belongs to the peaks page, which the detail covers, so the search has to reach beyond
  // what is on show. It must exist and be hidden.
  EXPECT_EQ(testing::maybeFind(navigator_, "peaks-kept-courage", ui::Reach::all)->get_visible(), false);
}

TEST_F(PeaksTest, AKeptReflectionComesBackInTheFieldAndBackKeepsTheOldOne) {
  openPath("clarity");
  // The outer spaces are there to be trimmed: the reopened field is expected to hold the sentence
  // without them.
  testing::typeInto(field(), "  Call my sister first.  ");
  keep();
  EXPECT_EQ(navigator_.history().size(), 1u);
  EXPECT_NE(testing::maybeFind(navigator_, "peaks-kept-clarity"), nullptr);
  EXPECT_EQ(testing::maybeFind(navigator_, "peaks-kept-service"), nullptr);

  openPath("clarity");
  EXPECT_EQ(field().controller().text(), "Call my sister first.");
  // Selecting everything first makes the typing replace the kept sentence.
  testing::pressKey(field(), GDK_KEY_a, GDK_CONTROL_MASK);
  testing::typeInto(field(), "Something else");
  navigator_.pop();  // back, without keeping
  settle();
  openPath("clarity");
  EXPECT_EQ(field().controller().text(), "Call my sister first.");
}

// Kept reflections last as long as one peaks page: a new instance shows neither the mark nor the
// text.
TEST_F(PeaksTest, ReflectionsEndWithThePage) {
  openPath("service");
  testing::typeInto(field(), "Bring soup.");
  keep();
  navigator_.pop();
  settle();
  (void)navigator_.push(pageNamed("peaks", std::make_unique<DiroLitePeaks>()));
  settle();
  EXPECT_EQ(testing::maybeFind(navigator_, "peaks-kept-service"), nullptr);
  openPath("service");
  EXPECT_EQ(field().controller().text(), "");
}

}  // namespace
}  // namespace diro::desktop

namespace diro::desktop {
namespace {

TEST(ThroneRoomScreenshots, InEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window(360, 720);
    Gtk::Box root;
    testing::Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    // No tile is pressed here, so one builder can fill all four slots.
    auto standIn = [](const Gtk::Widget&) { return std::make_unique<Gtk::Label>("page"); };
    (void)navigator.push(pageNamed("throne", std::make_unique<DiroLiteThroneRoom>(
                                                 DiroLiteThroneRoom::Builders{standIn, standIn, standIn, standIn})));
    testing::pumpFrame(navigator);
    testing::saveScreenshot(window.window(), look.screenshotName("throne-room-360x720"));
  }
}

}  // namespace
}  // namespace diro::desktop

namespace diro::desktop {
namespace {

TEST(SuiteScaffoldKeyboard, TheEndOfThePageScrollsClearOfACoveringKeyboard) {
  testing::TestWindow window(360, 720);
  Gtk::Box root;
  ui::MediaQuery media({.width = 360, .height = 720});
  ui::ScopeAttachment scope = media.attachTo(root);
  ui::Navigator navigator;
  root.pack_start(navigator);
  window.show(root);
  (void)navigator.push(pageNamed("peaks", std::make_unique<DiroLitePeaks>()));
  testing::pumpFrame(navigator);
  testing::press(navigator, "peaks-path-service");
  testing::pump();
  testing::pumpFrame(navigator);
  Gtk::Widget& keep = testing::find<Gtk::Widget>(navigator, "peaks-save-reflection");
  // Scrolls far enough to reach the end of the detail, lets layout follow, and returns the
  // button's lower edge in window coordinates.
  auto bottomOfKeep = [&] {
    testing::scroll(testing::find<Gtk::Widget>(navigator, "peaks-path-detail-scroll"), 40);
    testing::pumpFrame(navigator);
    testing::pumpFrame(navigator);
    int x = 0, y = 0;
    keep.translate_coordinates(window.window(), 0, keep.get_allocated_height(), x, y);
    return y;
  };
  // Sets the premise: at the end of the scroll the button reaches below 420, where a keyboard 300
  // high would cover it. With the inset applied, the same scroll must bring it to 420 or higher.
  EXPECT_GT(bottomOfKeep(), 720 - 300);
  media.update({.width = 360, .height = 720, .viewInsets = {0, 0, 0, 300}});
  EXPECT_LE(bottomOfKeep(), 720 - 300);
}

}  // namespace
}  // namespace diro::desktop
