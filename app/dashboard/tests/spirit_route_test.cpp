/*
 * Checks the animated route made by diroSpiritRoute on a navigator whose frames are stepped by
 * hand, so opacity and position can be read at exact moments. A test pushes or pops, calls
 * beginTransition to take the frame at time zero, and then runTo with a time counted from that
 * frame. A page is expected to enter in 180 ms, from opacity 0.84 and 0.018 of the height too low,
 * and to leave in 140 ms by the reverse. GTK's animation setting belongs to the whole process, so
 * the code that turns it on also turns it off.
 */
#include <diro/dashboard/spirit_route.h>

#include <diro/testing/screen.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <cmath>
#include <memory>

namespace diro::dashboard {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Gtk::Widget> page(const char* key) {
  auto label = std::make_unique<Gtk::Label>(key);
  ui::setKey(*label, key);
  return label;
}

// A navigator on screen with the frames stepped by hand and animations turned on (the screen
// tests run with them off).
struct SpiritFixture : ::testing::Test {
  SpiritFixture() {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
    navigator.setFrameSource(frames);
    window.show(navigator);
    auto first = page("home");
    // Kept before the page moves into the route, which owns it from then on.
    homePage = first.get();
    navigator.push(std::make_shared<ui::PageRoute>(std::move(first)));
    diro::testing::pumpFrame(navigator);
  }
  ~SpiritFixture() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }

  Gtk::Widget& home() { return *homePage; }
  // Runs frames until `elapsed` after the first one of the running transition.
  void runTo(std::chrono::microseconds elapsed) {
    while (frames.now() - started < elapsed) frames.advance(std::min<std::chrono::microseconds>(16667us, elapsed - (frames.now() - started)));
    // The last step is cut to land exactly on `elapsed`: to 90 ms, five steps of 16667 us make
    // 83335 us and the sixth is 6665 us. Times count from `started`, so runTo(140ms) after
    // runTo(139ms) adds 1 ms.
    diro::testing::pump();
  }
  void beginTransition() {
    frames.advance(1us);  // the transition's first frame: elapsed 0
    started = frames.now();
    diro::testing::pump();
  }
  // How far the page stands below home's top, as a share of home's height: 9 pixels at a height of
  // 500 give 0.018.
  double offsetOf(Gtk::Widget& moving) {
    return double(moving.get_allocation().get_y() - home().get_allocation().get_y()) / home().get_allocated_height();
  }

  diro::testing::TestWindow window;
  ui::ManualFrameSource frames;
  ui::Navigator navigator;
  std::chrono::microseconds started{0};
  Gtk::Widget* homePage = nullptr;
};

TEST_F(SpiritFixture, APushFadesAndRisesOverTheStillPageBelow) {
  navigator.push(diroSpiritRoute(page("settings")));
  Gtk::Widget& settings = diro::testing::find(navigator, "settings");
  beginTransition();
  EXPECT_NEAR(settings.get_opacity(), 0.84, 0.004) << "GTK keeps opacity in 1/255 steps";
  EXPECT_NEAR(offsetOf(settings), 0.018, 0.002);
  EXPECT_TRUE(home().get_mapped()) << "the page below shows through while the page comes in";
  EXPECT_DOUBLE_EQ(home().get_opacity(), 1);

  runTo(90ms);  // half way: ease-out cubic gives 0.875
  // Opacity is 0.84 + 0.14 = 0.98, and an eighth of the offset is left, 0.00225 of the height.
  EXPECT_NEAR(settings.get_opacity(), 0.84 + 0.16 * 0.875, 0.002);
  EXPECT_NEAR(offsetOf(settings), 0.018 * 0.125, 0.002);

  runTo(180ms);
  EXPECT_DOUBLE_EQ(settings.get_opacity(), 1);
  EXPECT_EQ(settings.get_allocation().get_y(), home().get_allocation().get_y());
  EXPECT_FALSE(home().get_mapped()) << "covered once the page is in place";
  EXPECT_FALSE(frames.hasRequests()) << "no frames asked for after the transition";
}

TEST_F(SpiritFixture, APopPlaysTheReverseBeforeThePageLeaves) {
  navigator.push(diroSpiritRoute(page("settings")));
  beginTransition();
  runTo(180ms);
  auto gone = std::make_shared<bool>(false);
  Gtk::Widget& settings = diro::testing::find(navigator, "settings");
  // Tells when the widget is really destroyed, which can come after it has left the navigator;
  // `settings` must not be used from then on.
  settings.add_destroy_notify_callback(gone.get(), [](void* flag) -> void* { *static_cast<bool*>(flag) = true; return nullptr; });

  navigator.pop();
  EXPECT_EQ(navigator.history().size(), 1u) << "the route has left at once";
  beginTransition();
  EXPECT_DOUBLE_EQ(settings.get_opacity(), 1);
  EXPECT_TRUE(home().get_mapped());
  runTo(139ms);
  EXPECT_NEAR(settings.get_opacity(), 0.84, 0.01);
  EXPECT_NEAR(offsetOf(settings), 0.018, 0.002);
  EXPECT_TRUE(settings.get_mapped()) << "still on screen before the reverse ends";
  // One millisecond more completes the 140 ms exit, and the page can no longer be found.
  runTo(140ms);
  EXPECT_EQ(diro::testing::maybeFind(navigator, "settings"), nullptr);
  EXPECT_TRUE(diro::testing::pumpUntil([&] { return *gone; }, "the popped page to be destroyed"));
  EXPECT_TRUE(home().get_mapped());
}

TEST_F(SpiritFixture, ARoutePushedOverASpiritRouteLeavesThePageBelowUnmoved) {
  auto second = page("settings");
  Gtk::Widget& settings = *second;
  navigator.push(diroSpiritRoute(std::move(second)));
  beginTransition();
  runTo(180ms);
  const int settingsTop = settings.get_allocation().get_y();
  navigator.push(std::make_shared<ui::PageRoute>(page("detail")));
  diro::testing::pumpFrame(navigator);
  EXPECT_FALSE(frames.hasRequests()) << "a plain route does not animate";
  EXPECT_DOUBLE_EQ(settings.get_opacity(), 1);
  EXPECT_EQ(settings.get_allocation().get_y(), settingsTop);
  EXPECT_TRUE(diro::testing::find(navigator, "detail").get_mapped());
}

TEST_F(SpiritFixture, AChangeDuringATransitionEndsItFirst) {
  auto second = page("settings");
  Gtk::Widget& settings = *second;
  navigator.push(diroSpiritRoute(std::move(second)));
  beginTransition();
  runTo(50ms);
  navigator.push(diroSpiritRoute(page("detail")));
  // No frame has been stepped since the push, so the jump comes from the push itself.
  EXPECT_DOUBLE_EQ(settings.get_opacity(), 1) << "the first page jumped to its place";
  EXPECT_FALSE(home().get_mapped());
  beginTransition();
  navigator.pop();  // during the second page's entry: its exit starts from its end
  beginTransition();
  runTo(140ms);
  EXPECT_EQ(diro::testing::maybeFind(navigator, "detail"), nullptr);
  EXPECT_TRUE(settings.get_mapped());
  EXPECT_DOUBLE_EQ(settings.get_opacity(), 1);
}

TEST(SpiritRoute, AMovedPageDrawsNothingBelowTheNavigator) {
  // This test stands outside the fixture, so it turns animations on itself and off again at its
  // end.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  diro::testing::TestWindow window;
  ui::ManualFrameSource frames;
  ui::Navigator navigator;
  navigator.setFrameSource(frames);
  navigator.set_size_request(-1, 400);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box beneath;  // paints nothing of its own
  beneath.set_size_request(-1, 100);
  column.pack_start(navigator, Gtk::PACK_SHRINK);
  column.pack_start(beneath, Gtk::PACK_SHRINK);
  window.show(column);
  navigator.push(std::make_shared<ui::PageRoute>(page("home")));
  navigator.push(diroSpiritRoute(std::make_unique<ui::ColoredBox>(0xFF20A040)));
  frames.advance();
  diro::testing::pumpFrame(navigator);
  // At the start the page is moved down by 0.018 * 400 = 7.2 pixels. Two pixels below the
  // navigator lies inside that strip, so the box's colour would show there if the page were not
  // clipped.
  const int below = navigator.get_allocation().get_y() + navigator.get_allocated_height() + 2;
  EXPECT_EQ(diro::testing::drawnPixel(column, 10, below), 0u);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST(SpiritRoute, WithAnimationsDisabledPagesChangeAtOnce) {
  diro::testing::TestWindow window;
  ui::ManualFrameSource frames;
  ui::Navigator navigator;
  navigator.setFrameSource(frames);
  window.show(navigator);
  auto first = page("home");
  Gtk::Widget& home = *first;
  navigator.push(std::make_shared<ui::PageRoute>(std::move(first)));
  // No frame is stepped here: the page must be in place after the push alone. Animations are off
  // because the tests above that turn them on switch them back.
  navigator.push(diroSpiritRoute(page("settings")));
  diro::testing::pumpFrame(navigator);
  EXPECT_FALSE(frames.hasRequests());
  EXPECT_DOUBLE_EQ(diro::testing::find(navigator, "settings").get_opacity(), 1);
  EXPECT_FALSE(home.get_mapped());
  navigator.pop();
  EXPECT_EQ(diro::testing::maybeFind(navigator, "settings"), nullptr);
}

}  // namespace
}  // namespace diro::dashboard
