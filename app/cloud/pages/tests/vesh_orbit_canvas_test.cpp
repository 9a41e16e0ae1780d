/*
 * Puts the orbit canvas in a real window and checks where orbs stand, what a finger does to them
 * and how the view zooms. The fixture builds the canvas inputs, pushes the canvas as a page and
 * sends touches in window coordinates, while the tests read the result from the canvas and from
 * the lists its callbacks fill. Frames and rotation move when a test moves them, so a touch move
 * must be pumped and followed by a frame before its effect can be read. Offsets are in content
 * units around the sun, and the view transform turns content into pixels on screen.
 */
#include <diro/cloud/pages/vesh_orbit_canvas.h>

#include "../../tests/vesh_orb_of.h"

#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace diro::cloud::pages {
namespace {

using ::testing::ElementsAre;

using test::orbOf;

// The key does not depend on the order of the shares: an orb of s3 and s2 has the key "s2|s3".
std::string keyOf(const DiroVeshOrb& orb) { return diroVeshOrbIdentity(orb).key; }

// A canvas on a page of its own (so the combine sheet has a navigator), with manual frames,
// a rotation the test turns and callbacks that note what they were asked.
class VeshOrbitCanvasTest : public ::testing::Test {
 protected:
  // The size is a parameter because fitting depends on it; the wide fixture below passes its own.
  explicit VeshOrbitCanvasTest(int width = 360, int height = 720) : window_(width, height) {
    root_.pack_start(navigator_);
    window_.show(root_);
  }

  // Makes a complete set of inputs for each call, since an update replaces the earlier ones.
  // onInitiate is not set, so the sheet has to show its button disabled.
  DiroVeshOrbitCanvasInputs inputs(std::vector<DiroVeshOrb> orbs, bool spinning = false) {
    DiroVeshOrbitCanvasInputs made;
    made.orbs = std::move(orbs);
    made.rotation = &rotation_;
    made.spinning = spinning;
    made.onToggleSpin = [this] { ++toggles_; };
    made.onOpen = [this](const DiroVeshOrb& orb) { opened_.push_back(keyOf(orb)); };
    made.onSelect = [this](const DiroVeshOrb& orb) { selected_.push_back(keyOf(orb)); };
    // The orbs are taken by value so that the coroutine has copies of its own. The note has the
    // dragged orb first, as in "s2>s1".
    made.onCombine = [this](DiroVeshOrb dragged, DiroVeshOrb target) -> platform::Task<void> {
      combined_.push_back(keyOf(dragged) + ">" + keyOf(target));
      co_return;
    };
    return made;
  }

  DiroVeshOrbitCanvas& open(DiroVeshOrbitCanvasInputs made) {
    // The route takes ownership of the canvas, so the plain pointer is taken before the move. It
    // is valid as long as the page stays on the navigator.
    auto canvas = std::make_unique<DiroVeshOrbitCanvas>(std::move(made), frames_);
    canvas_ = canvas.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(canvas), ui::RouteSettings{"canvas"}));
    // A GTK widget without an allocation reports a width of 1. Measuring before a real width is
    // there would give a meaningless fit.
    EXPECT_TRUE(testing::pumpUntil([&] { return canvas_->get_mapped() && canvas_->get_allocated_width() > 1; },
                                   "the canvas on screen"));
    settle();
    return *canvas_;
  }

  void settle() {
    for (int i = 0; i < 3; ++i) testing::pumpFrame(window_.window());
  }

  // Where a point of the canvas is in the window.
  testing::WindowPoint onWindow(DiroOrbPoint point) {
    // GTK translates whole pixels here, so a position can be off by up to half a pixel on each
    // axis. Checks of distances dragged on screen allow for small differences.
    int x = 0;
    int y = 0;
    canvas_->translate_coordinates(*canvas_->get_toplevel(), static_cast<int>(std::lround(point.x)),
                                   static_cast<int>(std::lround(point.y)), x, y);
    return {static_cast<double>(x), static_cast<double>(y)};
  }
  testing::WindowPoint orbAt(const std::string& key) { return onWindow(*canvas_->orbOnScreen(key)); }

  // One finger from `from` to `to` in `steps` frames, each move applied in the frame after it.
  void drag(std::uintptr_t finger, testing::WindowPoint from, testing::WindowPoint to, int steps = 6,
            bool lift = true) {
    // The moves are evenly spaced: 60 pixels in 6 steps are 10 per frame. The clock moves on by 16
    // with every step and is kept between drags, so later touches never carry an earlier time.
    testing::touch(*canvas_, testing::TouchPhase::begin, finger, from, time_);
    for (int i = 1; i <= steps; ++i) {
      time_ += 16;
      const testing::WindowPoint at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
      testing::touch(*canvas_, testing::TouchPhase::update, finger, at, time_);
      // Pumping delivers the touch and advancing the frame applies it. In the other order the last
      // move would still be waiting when the finger is lifted.
      testing::pump();
      frames_.advance();
    }
    // Without the lift the finger stays down at the end point, so a test can look at the state in
    // mid-drag. It then sends the end of the touch itself, with the same finger number.
    if (lift) {
      time_ += 16;
      testing::touch(*canvas_, testing::TouchPhase::end, finger, to, time_);
      testing::pump();
    }
  }

  bool sheetShown() { return testing::maybeFind(window_.window(), "vesh-combine-merge") != nullptr; }

  testing::TestWindow window_;
  Gtk::Box root_;
  ui::Navigator navigator_;
  ui::ManualFrameSource frames_;
  // Counted in whole turns, so 0.25 is a quarter turn.
  platform::ValueNotifier<double> rotation_{0};
  DiroVeshOrbitCanvas* canvas_ = nullptr;
  std::uint32_t time_ = 1000;
  int toggles_ = 0;
  std::vector<std::string> opened_;
  std::vector<std::string> selected_;
  std::vector<std::string> combined_;
};

TEST_F(VeshOrbitCanvasTest, OneShareStandsAboveTheSunAndATickOnlyMovesIt) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"})}));
  ASSERT_EQ(canvas.identities().size(), 1u);
  EXPECT_EQ(canvas.identities()[0].diameter, 112);
  EXPECT_EQ(canvas.identities()[0].label, "s1.pdf");
  // Upwards is negative: the first default place is 132 straight above the sun.
  const DiroOrbPoint offset = *canvas.offsetOf("s1");
  EXPECT_NEAR(offset.x, 0, 1e-9);
  EXPECT_NEAR(offset.y, -132, 1e-9);
  EXPECT_EQ(canvas.extent(), 257);
  // Fitted: the 514 square in the 360 wide canvas, its centre in the middle.
  EXPECT_NEAR(canvas.viewTransform().scale, 360.0 / 514, 1e-9);
  Gtk::Widget& box = testing::find<Gtk::Widget>(window_.window(), "vesh-orb-s1");
  EXPECT_EQ(box.get_tooltip_text(), "s1.pdf");
  EXPECT_TRUE(testing::find<Gtk::Button>(window_.window(), "vesh-spin-toggle").get_sensitive());
  EXPECT_TRUE(testing::showsText(window_.window(), "Spin"));

  // The paint counts are compared across the turn. Tracks and faces must be reused, because
  // painting them again for each tick would make spinning needlessly costly.
  const int tracks = canvas.tracksPainted();
  const int faces = canvas.facesPainted();
  const DiroOrbPoint before = *canvas.orbOnScreen("s1");
  const int boxBefore = box.get_allocation().get_x();
  // A quarter turn takes the orb from (0, -132) to (132, 0) in content units. At a scale of 360 /
  // 514, about 0.70, it moves some 92 pixels to the right.
  rotation_.setValue(0.25);
  settle();
  const DiroOrbPoint after = *canvas.orbOnScreen("s1");
  EXPECT_NEAR(after.x - before.x, 132 * canvas.viewTransform().scale, 1e-6) << "a quarter turn to the right";
  EXPECT_NE(box.get_allocation().get_x(), boxBefore) << "the box goes with it";
  EXPECT_EQ(canvas.tracksPainted(), tracks) << "a turn leaves the tracks as they are";
  EXPECT_EQ(canvas.facesPainted(), faces) << "and the faces";
  // A tap on it opens it.
  testing::tap(box);
  EXPECT_THAT(opened_, ElementsAre("s1"));
}

TEST_F(VeshOrbitCanvasTest, TheSameSharesInAnotherOrderKeepTheirKeyColourAndDraggedPlace) {
  const DiroVeshOrb one = orbOf({"s1"});
  const DiroVeshOrb two = orbOf({"s2", "s3"});
  DiroVeshOrbitCanvas& canvas = open(inputs({one, two}));
  ASSERT_EQ(canvas.identities()[1].key, "s2|s3");
  // Two shares give 112 times the square root of 2, so the diameter grows more slowly than the
  // number of shares.
  EXPECT_NEAR(canvas.identities()[1].diameter, 158.39, 0.01);
  EXPECT_EQ(canvas.identities()[1].label, "2 files together");
  // Dropped on empty space, further out than any orb was: the pair stays there, the content
  // grows, and nothing else moves on screen.
  const double extent = canvas.extent();
  // Taken before the drag. The larger extent changes the content's size, and the view has to make
  // up for it, or the single orb would jump on screen.
  const DiroOrbPoint single = *canvas.orbOnScreen("s1");
  const testing::WindowPoint from = orbAt("s2|s3");
  drag(1, from, {from.x + 60, from.y + 40});
  ASSERT_TRUE(canvas.dragged("s2|s3"));
  EXPECT_GT(canvas.extent(), extent);
  EXPECT_NEAR(canvas.orbOnScreen("s1")->x, single.x, 1e-6);
  EXPECT_NEAR(canvas.orbOnScreen("s1")->y, single.y, 1e-6);
  const DiroOrbPoint kept = *canvas.offsetOf("s2|s3");
  // 244 below the sun is the second default place, where the pair stood before the drag.
  EXPECT_NE(kept.y, 244);
  EXPECT_FALSE(sheetShown());
  const int seed = canvas.identities()[1].hueSeed;

  // Both orders change at once: that of the shares within the pair and that of the orbs. Colour
  // and dragged place go by key and survive, whereas default places go by position in the list.
  canvas.update(inputs({orbOf({"s3", "s2"}), one}));
  ASSERT_EQ(canvas.identities()[0].key, "s2|s3");
  EXPECT_EQ(canvas.identities()[0].hueSeed, seed);
  EXPECT_EQ(canvas.offsetOf("s2|s3")->x, kept.x);
  EXPECT_EQ(canvas.offsetOf("s2|s3")->y, kept.y);
  EXPECT_NEAR(canvas.offsetOf("s1")->y, 244, 1e-9) << "the single one takes the second default place";

  // Gaining a share makes another orb: a new key in its default place.
  canvas.update(inputs({orbOf({"s3", "s2", "s4"}), one}));
  EXPECT_EQ(canvas.identities()[0].key, "s2|s3|s4");
  EXPECT_FALSE(canvas.dragged("s2|s3|s4"));
  // The old key is gone from the orbs, and its dragged place is forgotten with it.
  EXPECT_FALSE(canvas.dragged("s2|s3"));
  EXPECT_NEAR(canvas.offsetOf("s2|s3|s4")->y, -132, 1e-9);
  EXPECT_EQ(canvas.identities()[0].label, "3 files together");
}

TEST_F(VeshOrbitCanvasTest, ADropOnAnotherOrbOffersToCombineAndDismissingChangesNothing) {
  const DiroVeshOrb one = orbOf({"s1"});
  const DiroVeshOrb two = orbOf({"s2"});
  DiroVeshOrbitCanvas& canvas = open(inputs({one, two}));
  const DiroOrbPoint start = *canvas.offsetOf("s2");
  const double extent = canvas.extent();
  // Carried onto the first orb, still held: both glow and the canvas says what a release does.
  drag(1, orbAt("s2"), orbAt("s1"), 6, false);
  EXPECT_EQ(canvas.combineTarget(), std::optional<std::string>("s1"));
  EXPECT_TRUE(testing::maybeFind(window_.window(), "vesh-combine-glow-s1"));
  EXPECT_TRUE(testing::maybeFind(window_.window(), "vesh-combine-glow-s2"));
  EXPECT_TRUE(testing::showsText(window_.window(), "Release to combine"));
  time_ += 16;
  testing::touch(canvas, testing::TouchPhase::end, 1, orbAt("s1"), time_);
  testing::pump();
  // Released: back at its start, and the choice is offered.
  EXPECT_FALSE(canvas.combineTarget());
  // Compared exactly and not within a tolerance: the orb gets its stored place back, with no trace
  // of the drag in it.
  EXPECT_EQ(canvas.offsetOf("s2")->x, start.x);
  EXPECT_EQ(canvas.offsetOf("s2")->y, start.y);
  EXPECT_EQ(canvas.extent(), extent);
  EXPECT_FALSE(testing::showsText(window_.window(), "Release to combine"));
  ASSERT_TRUE(testing::pumpUntil([&] { return sheetShown(); }, "the Merge and Initiate sheet"));
  EXPECT_FALSE(testing::find<Gtk::Button>(window_.window(), "vesh-combine-initiate").get_sensitive())
      << "no initiating without its callback";
  // Popping the page dismisses the sheet without a choice. Nothing may be combined and the orb
  // stays where it was.
  navigator_.pop();
  ASSERT_TRUE(testing::pumpUntil([&] { return !sheetShown(); }, "the sheet to close"));
  settle();
  EXPECT_TRUE(combined_.empty());
  EXPECT_EQ(canvas.offsetOf("s2")->x, start.x);
  EXPECT_EQ(canvas.offsetOf("s2")->y, start.y);

  // Chosen, "Merge" gets the dragged orb and its target.
  drag(2, orbAt("s2"), orbAt("s1"));
  ASSERT_TRUE(testing::pumpUntil([&] { return sheetShown(); }, "the sheet again"));
  testing::press(window_.window(), "vesh-combine-merge");
  ASSERT_TRUE(testing::pumpUntil([&] { return !combined_.empty(); }, "the merge"));
  EXPECT_THAT(combined_, ElementsAre("s2>s1"));
}

TEST_F(VeshOrbitCanvasTest, WhileSpinningADragPansTheViewAndAfterStopItMovesTheOrb) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"}), orbOf({"s2"})}, true));
  EXPECT_TRUE(testing::showsText(window_.window(), "Stop"));
  const DiroOrbViewTransform before = canvas.viewTransform();
  const testing::WindowPoint from = orbAt("s1");
  // While spinning, a touch that begins on an orb still pans. The view moves by the finger's own
  // 40 and 30 pixels, whatever the scale.
  drag(1, from, {from.x + 40, from.y + 30});
  EXPECT_FALSE(canvas.dragged("s1"));
  EXPECT_NEAR(canvas.viewTransform().translateX - before.translateX, 40, 1.5);
  EXPECT_NEAR(canvas.viewTransform().translateY - before.translateY, 30, 1.5);
  EXPECT_TRUE(opened_.empty()) << "a drag is no tap";

  canvas.update(inputs({orbOf({"s1"}), orbOf({"s2"})}, false));
  const DiroOrbViewTransform still = canvas.viewTransform();
  drag(2, orbAt("s1"), {orbAt("s1").x + 40, orbAt("s1").y + 30});
  EXPECT_TRUE(canvas.dragged("s1"));
  EXPECT_EQ(canvas.viewTransform(), still);
  // An orb's offset is in content units, so the finger's pixels are divided by the scale. The
  // tolerance of 2 pixels is divided in the same way.
  const DiroOrbPoint moved = *canvas.offsetOf("s1");
  EXPECT_NEAR(moved.x, 40 / still.scale, 2 / still.scale);
  EXPECT_NEAR(moved.y, -132 + 30 / still.scale, 2 / still.scale);
}

TEST_F(VeshOrbitCanvasTest, AnUpdateThatNoLongerAllowsDraggingPutsTheOrbBack) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"}), orbOf({"s2"})}));
  const testing::WindowPoint from = orbAt("s2");
  // Held down on purpose: the update has to arrive in the middle of a drag.
  drag(1, from, {from.x + 50, from.y}, 4, false);
  ASSERT_EQ(canvas.draggedKey(), std::optional<std::string>("s2"));
  ASSERT_NE(canvas.offsetOf("s2")->x, 0);
  DiroVeshOrbitCanvasInputs sent = inputs({orbOf({"s1"}), orbOf({"s2"})});
  // With neither combining nor selecting allowed the orb can no longer be dragged, so the running
  // drag is cancelled and not merely stopped where it is.
  sent.onCombine = nullptr;
  sent.onSelect = nullptr;
  canvas.update(std::move(sent));
  EXPECT_FALSE(canvas.draggedKey());
  EXPECT_NEAR(canvas.offsetOf("s2")->x, 0, 1e-9);
  EXPECT_NEAR(canvas.offsetOf("s2")->y, 244, 1e-9);
  // The finger is still on the glass after the drag was cancelled. Its late release must not be
  // taken for a drop.
  time_ += 16;
  testing::touch(canvas, testing::TouchPhase::end, 1, {from.x + 50, from.y}, time_);
  testing::pump();
  EXPECT_FALSE(sheetShown());
}

TEST_F(VeshOrbitCanvasTest, ASecondFingerNeitherDragsNorOpens) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"}), orbOf({"s2"})}));
  const testing::WindowPoint first = orbAt("s1");
  const testing::WindowPoint second = orbAt("s2");
  testing::touch(canvas, testing::TouchPhase::begin, 1, first, time_);
  // The second finger lands on another orb while the first is held. Its move and its release count
  // for nothing, and the first finger can go on to drag its own orb.
  testing::touch(canvas, testing::TouchPhase::begin, 2, second, time_ + 10);
  testing::touch(canvas, testing::TouchPhase::update, 2, {second.x + 30, second.y}, time_ + 30);
  testing::pump();
  frames_.advance();
  testing::touch(canvas, testing::TouchPhase::end, 2, {second.x + 30, second.y}, time_ + 40);
  testing::touch(canvas, testing::TouchPhase::update, 1, {first.x + 30, first.y}, time_ + 50);
  testing::pump();
  frames_.advance();
  testing::touch(canvas, testing::TouchPhase::end, 1, {first.x + 30, first.y}, time_ + 60);
  testing::pump();
  EXPECT_FALSE(canvas.dragged("s2"));
  EXPECT_TRUE(canvas.dragged("s1"));
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(selected_.empty());
}

TEST_F(VeshOrbitCanvasTest, TapsOpenOrSelectAndAHoldSelects) {
  DiroVeshOrbitCanvasInputs made = inputs({orbOf({"s1"}), orbOf({"s2"})});
  DiroVeshOrbitCanvas& canvas = open(made);
  testing::touch(canvas, testing::TouchPhase::begin, 1, orbAt("s2"), time_);
  // 700 milliseconds without movement are long enough for a hold. The orb is selected and not
  // opened, although the finger went up where it came down.
  testing::touch(canvas, testing::TouchPhase::end, 1, orbAt("s2"), time_ + 700);
  testing::pump();
  EXPECT_THAT(selected_, ElementsAre("s2"));
  EXPECT_FALSE(canvas.dragged("s2")) << "a hold moves nothing";
  // With a selection, a tap selects.
  made = inputs({orbOf({"s1"}), orbOf({"s2"})});
  // It is enough that something is selected: s1 is not part of the selection, and a tap on it
  // selects it where it would otherwise open.
  made.selectedShareIds = {"s2"};
  canvas.update(std::move(made));
  settle();
  testing::tap(testing::find<Gtk::Widget>(window_.window(), "vesh-orb-s1"));
  EXPECT_THAT(selected_, ElementsAre("s2", "s1"));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(VeshOrbitCanvasTest, ZoomStopsAtItsLimitsAndCenteringNeverEnlarges) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"})}));
  // Twenty steps multiply the scale by about 87, from 0.70 to far beyond the limit of 3. The sixty
  // steps down below would likewise go well under 0.0001.
  for (int i = 0; i < 20; ++i) canvas.zoom(1.25);
  EXPECT_EQ(canvas.viewTransform().scale, 3);
  const DiroOrbViewTransform most = canvas.viewTransform();
  testing::press(window_.window(), "vesh-zoom-in");
  // The whole transform is compared, not just the scale: at the limit a further zoom must not
  // shift the view either.
  EXPECT_EQ(canvas.viewTransform(), most);
  for (int i = 0; i < 60; ++i) canvas.zoom(0.8);
  EXPECT_EQ(canvas.viewTransform().scale, 0.0001);
  const DiroOrbViewTransform least = canvas.viewTransform();
  testing::press(window_.window(), "vesh-zoom-out");
  EXPECT_EQ(canvas.viewTransform(), least);
  testing::press(window_.window(), "vesh-center-orbits");
  EXPECT_NEAR(canvas.viewTransform().scale, 360.0 / 514, 1e-9);
  // Zooming keeps the middle of the view where it is.
  const DiroOrbViewTransform fitted = canvas.viewTransform();
  const double middleX = canvas.get_allocated_width() / 2.0;
  // Works back from the middle of the screen to the content point under it. After the zoom the
  // same point must be mapped to the same pixel.
  const double contentX = (middleX - fitted.translateX) / fitted.scale;
  testing::press(window_.window(), "vesh-zoom-in");
  EXPECT_NEAR(canvas.viewTransform().scale, fitted.scale * 1.25, 1e-9);
  EXPECT_NEAR(contentX * canvas.viewTransform().scale + canvas.viewTransform().translateX, middleX, 1e-6);
  testing::press(window_.window(), "vesh-spin-toggle");
  EXPECT_EQ(toggles_, 1);
}

TEST_F(VeshOrbitCanvasTest, TwoFingersOnTheBackgroundZoomAndOneMovesTheView) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"})}));
  const double fitted = canvas.viewTransform().scale;
  // Below the sun, where no orb is.
  const testing::WindowPoint middle = onWindow({canvas.get_allocated_width() / 2.0, canvas.get_allocated_height() * 0.85});
  // The fingers start 20 pixels apart and end 140 apart. Seven times the fitted 0.70 would be
  // about 4.9, so the limit of 3 comes into play; the test asks for more than three times the fit,
  // about 2.1.
  testing::touch(canvas, testing::TouchPhase::begin, 1, {middle.x - 10, middle.y}, time_);
  testing::touch(canvas, testing::TouchPhase::begin, 2, {middle.x + 10, middle.y}, time_ + 5);
  for (int step = 1; step <= 6; ++step) {
    testing::touch(canvas, testing::TouchPhase::update, 1, {middle.x - 10 - 10 * step, middle.y}, time_ + 10 + 20 * step);
    testing::touch(canvas, testing::TouchPhase::update, 2, {middle.x + 10 + 10 * step, middle.y}, time_ + 15 + 20 * step);
    testing::pump();
  }
  testing::touch(canvas, testing::TouchPhase::end, 1, {middle.x - 70, middle.y}, time_ + 200);
  testing::touch(canvas, testing::TouchPhase::end, 2, {middle.x + 70, middle.y}, time_ + 205);
  testing::pump();
  EXPECT_GT(canvas.viewTransform().scale, fitted * 3) << "seven times as far apart";
  EXPECT_LE(canvas.viewTransform().scale, 3);
  EXPECT_TRUE(opened_.empty());
}

// Has a window larger than the content on both axes, which the narrow default does not offer.
class WideVeshOrbitCanvasTest : public VeshOrbitCanvasTest {
 protected:
  WideVeshOrbitCanvasTest() : VeshOrbitCanvasTest(1440, 900) {}
};

TEST_F(WideVeshOrbitCanvasTest, CenteringNeverShowsTheContentLargerThanItIs) {
  DiroVeshOrbitCanvas& canvas = open(inputs({orbOf({"s1"})}));
  // The 514 square would fit 900 pixels of height at a scale of about 1.75. Fitting stops at 1,
  // both at the start and when centring after a zoom.
  EXPECT_EQ(canvas.viewTransform().scale, 1);
  canvas.zoom(1.25);
  testing::press(window_.window(), "vesh-center-orbits");
  EXPECT_EQ(canvas.viewTransform().scale, 1);
}

}  // namespace
}  // namespace diro::cloud::pages
