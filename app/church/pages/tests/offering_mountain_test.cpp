/*
 * Checks the page shown after an offering: how it groups numbers, how its bar and words move in,
 * which colours it takes and where its close button leads. The fixture points the asset bundle at
 * the test assets and gives the page a frame source moved by hand, so an animation stands at an
 * exact time when it is measured. open() puts a page on the navigator and run() steps the frames
 * while it watches the size of the words. A test that opens several pages pops each one before the
 * next, because the helpers look widgets up by key.
 */
#include <diro/church/pages/offering_mountain.h>

#include <diro/page_services/appearance.h>
#include <diro/platform/asset_bundle.h>
#include <diro/testing/screen.h>
#include <diro/ui/gradient_text.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace diro::church {
namespace {

// The cases sit on both sides of a new comma: 999 has none and 1000 has one, 999999 has one and
// 1000000 has two. The last is 2^53 - 1, the largest whole number up to which a double holds each
// one exactly.
TEST(OfferingMountainTest, NumbersAreGroupedByThousands) {
  struct Case {
    std::int64_t number;
    const char* shown;
  };
  for (const Case& c : {Case{0, "0"}, Case{12, "12"}, Case{999, "999"}, Case{1000, "1,000"}, Case{10000, "10,000"},
                        Case{999999, "999,999"}, Case{1000000, "1,000,000"},
                        Case{9007199254740991, "9,007,199,254,740,991"}}) {
    EXPECT_EQ(diroGroupedNumber(c.number), c.shown) << c.number;
  }
}

// Over the god wallpaper that the build draws into the bundle.
class OfferingMountainScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AssetBundle::setRootForTesting(DIRO_TEST_ASSET_ROOT);
    window_.show(navigator_);
  }
  // The root is set for the whole process, so it is cleared here lest later tests inherit it.
  void TearDown() override { platform::AssetBundle::setRootForTesting({}); }
  DiroOfferingMountainPage& open(DiroOfferingProgress progress) {
    auto page = std::make_unique<DiroOfferingMountainPage>(progress, &frames_);
    // Taken before the page is moved into its route. The route owns the page from then on, and the
    // reference is good only until that route is popped.
    DiroOfferingMountainPage& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"mountain"}));
    testing::pumpFrame(navigator_);
    return shown;
  }
  std::string text(const char* key) { return testing::find<Gtk::Label>(navigator_, key).get_text(); }
  ui::GradientText& words() { return testing::find<ui::GradientText>(navigator_, "offering-mountain-accepted"); }
  double fill() { return testing::find<Gtk::ProgressBar>(navigator_, "offering-mountain-climb").get_fraction(); }
  // Frames of 50 ms; the largest size the words were drawn at on the way.
  double run(std::chrono::milliseconds span) {
    double largest = 0;
    for (auto at = std::chrono::milliseconds(0); at < span; at += std::chrono::milliseconds(50)) {
      frames_.advance(std::chrono::milliseconds(50));
      largest = std::max(largest, words().paintScale());
    }
    return largest;
  }

  testing::TestWindow window_;
  ui::Navigator navigator_;
  ui::ManualFrameSource frames_;
};

TEST_F(OfferingMountainScreen, TheBarClimbsToThePointsTowardTheNextLevel) {
  struct Case {
    DiroOfferingProgress progress;
    double fill;
    const char* level;
    const char* rings;
    const char* offered;
  };
  // The bar is the points over 1,000,000: 250,000 gives 0.25. At level 10,000, the last one, there
  // is nothing left to climb to, so it fills completely although the points are 0.
  const Case cases[] = {
      {{10000, 0, 5}, 1.0, "Level 10,000 of 10,000", "0 / 1,000,000 PP", "+5 PP offered"},
      {{3, 250000, 12000}, 0.25, "Level 3 of 10,000", "250,000 / 1,000,000 PP", "+12,000 PP offered"},
  };
  // The test programs run with animations off; the climb is watched with them on.
  struct Animations {
    // The setting belongs to the whole process. Its destructor runs at the end of each round, also
    // when a check leaves the test early, so the second loop below finds animations off again.
    Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
    ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Animations animations;
    open(c.progress);
    testing::pumpUntil([this] { return frames_.hasRequests(); }, "the entrance waits for frames");
    EXPECT_EQ(text("offering-mountain-level"), c.level);
    EXPECT_EQ(text("offering-mountain-rings"), c.rings);
    EXPECT_EQ(text("offering-mountain-value"), c.offered);
    // A first frame of no length starts the entrance, so the values below are those at time zero.
    frames_.advance(std::chrono::milliseconds(0));
    EXPECT_LT(fill(), c.fill) << "the bar starts empty";
    EXPECT_DOUBLE_EQ(words().get_opacity(), 0.0);
    EXPECT_DOUBLE_EQ(words().paintScale(), 0.84) << "the words start small";
    EXPECT_NEAR(words().paintOffsetY(), 0.3 * words().get_allocated_height(), 1e-6) << "and lower";
    // Half of the climb: a steady one would stand at exactly half, 0.125 for a target of 0.25,
    // while an eased one is already past it. The next two runs reach 1150 ms, when the bar is
    // full, and 1750 ms, when the words have come to rest.
    double largest = run(std::chrono::milliseconds(550));
    EXPECT_GT(fill(), c.fill / 2) << "eased out: more than half at half time";
    EXPECT_LT(fill(), c.fill);
    largest = std::max(largest, run(std::chrono::milliseconds(600)));
    EXPECT_DOUBLE_EQ(fill(), c.fill);
    largest = std::max(largest, run(std::chrono::milliseconds(600)));
    EXPECT_DOUBLE_EQ(words().get_opacity(), 1.0);
    EXPECT_GT(largest, 1.0) << "a slight overshoot";
    EXPECT_DOUBLE_EQ(words().paintScale(), 1.0);
    EXPECT_DOUBLE_EQ(words().paintOffsetY(), 0.0);
    navigator_.pop();
    testing::pump();
  }
  // Without animations both stand where they end at once.
  for (const Case& c : cases) {
    open(c.progress);
    EXPECT_DOUBLE_EQ(fill(), c.fill);
    EXPECT_DOUBLE_EQ(testing::find<Gtk::Label>(navigator_, "offering-mountain-accepted").get_opacity(), 1.0);
    navigator_.pop();
    testing::pump();
  }
}

TEST_F(OfferingMountainScreen, TheWordsTakeTheGradientOfTheAppearance) {
  for (const bool awake : {false, true}) {
    SCOPED_TRACE(awake ? "awake" : "dream");
    page_services::DiroAppearanceController appearance(awake ? page_services::DiroAppearance::awake
                                                             : page_services::DiroAppearance::dream);
    // Attached before the page opens, so that the page finds the appearance above it. It is
    // declared after the controller and therefore detached before the controller goes.
    ui::ScopeAttachment scope = page_services::DiroAppearanceScope::attach(navigator_, appearance);
    open({3, 250000, 12000});
    EXPECT_EQ(words().colours(), DiroOfferingMountainPage::acceptedColours(awake));
    // Fixed values as well, since the check above asks the page's own function and would agree
    // with any change made to it.
    EXPECT_EQ(words().colours().at(1), awake ? 0xFF2DD2ABu : 0xFFFFD700u);
    EXPECT_FALSE(testing::showsText(navigator_, "Wallpaper could not load"));
    testing::saveScreenshot(window_.window(), awake ? "offering-mountain-awake-360x720" : "offering-mountain-360x720");
    navigator_.pop();
    testing::pump();
  }
}

// Two pages lie below the mountain. Closing goes past "inventory" straight to the first, so one
// route is left and not two.
TEST_F(OfferingMountainScreen, CloseReturnsToTheFirstPage) {
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("home"), ui::RouteSettings{"home"}));
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("inventory"),
                                                        ui::RouteSettings{"inventory"}));
  open({3, 250000, 1});
  EXPECT_EQ(testing::find<Gtk::Widget>(navigator_, "offering-mountain-close").get_tooltip_text(), "Close to Home");
  testing::press(navigator_, "offering-mountain-close");
  testing::pump();
  ASSERT_EQ(navigator_.history().size(), 1u);
  EXPECT_EQ(navigator_.history().front()->settings().name, "home");
}

}  // namespace
}  // namespace diro::church
