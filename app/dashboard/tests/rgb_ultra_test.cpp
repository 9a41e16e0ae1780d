/*
 * Publishes chosen glow states and checks what the frame lays over a page, how its circle turns
 * and what the painter computes. The fixture joins a fake controller and a hand-driven frame
 * source to a frame around a small page. Tests set a state, let events run, then find widgets by
 * key or read the circle. Frame time advances only through step, which makes the turn fractions
 * predictable. The last test uses the painter alone on an image surface.
 */
#include <diro/dashboard/rgb_ultra_frame.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <vector>

namespace diro::dashboard {
namespace {

using namespace std::chrono_literals;
using wellbeing::DiroGlowMode;
using wellbeing::DiroGlowOutput;
using wellbeing::DiroGlowState;

// A controller without lights or capture, put into the states the frame draws.
class FakeGlow : public wellbeing::DiroGlowController {
 public:
  FakeGlow() : DiroGlowController(nullptr, nullptr) {}
  void set(DiroGlowState state) { publish(state); }
};

class RgbUltraFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This setting is shared by the whole process, so TearDown switches animations off again for
    // the tests that follow.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
    content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    content->pack_start(*Gtk::make_managed<Gtk::Label>("Light show"), Gtk::PACK_SHRINK);
    auto* action = Gtk::make_managed<Gtk::Button>("Pray");
    ui::setKey(*action, "light-show-action");
    action->signal_clicked().connect([this] { ++actions; });
    content->pack_start(*action, Gtk::PACK_SHRINK);
    frame = std::make_unique<DiroRgbUltraFrame>(DiroRgbUltraFrame::Options{&glow, 112, &frames}, *content);
    window.show(*frame);
  }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  // Kept out of SetUp so that a test can run without a target. The window is already shown by
  // then, so the new widget needs its own show, and the pumped frame lets layout happen before
  // positions are compared.
  void placeTarget() {
    target = Gtk::make_managed<DiroRgbUltraTarget>(frame->link(), 112);
    target->set_margin_top(40);
    content->pack_start(*target, Gtk::PACK_SHRINK);
    target->show();
    testing::pumpFrame(*frame);
  }
  void step(std::chrono::milliseconds by) {
    frames.advance(by);
    testing::pump();
  }

  testing::TestWindow window;
  FakeGlow glow;
  // The frame holds pointers to this source and to glow. Both are declared before it and so are
  // destroyed after it.
  ui::ManualFrameSource frames;
  Gtk::Box* content = nullptr;
  DiroRgbUltraTarget* target = nullptr;
  std::unique_ptr<DiroRgbUltraFrame> frame;
  int actions = 0;
};

TEST_F(RgbUltraFrameTest, OnlyARunningUltraShowDimsAndShowsTheCircleAndStop) {
  placeTarget();
  struct Case {
    const char* name;
    bool running;
    DiroGlowOutput output;
  };
  // Each case meets one of the two conditions, running or ultra output, to show that neither is
  // enough alone.
  for (const Case c : {Case{"rgb output", true, DiroGlowOutput::rgb}, Case{"not running", false, DiroGlowOutput::ultra}}) {
    SCOPED_TRACE(c.name);
    glow.set({c.running, c.output});
    testing::pump();
    for (const char* key : {"rgb-ultra-dim", "rgb-ultra-circle", "rgb-ultra-stop"}) {
      EXPECT_EQ(testing::maybeFind(*frame, key), nullptr) << key;
    }
    EXPECT_FALSE(DiroRgbUltraFrame::of(*content)->active());
  }

  glow.set({true, DiroGlowOutput::ultra});
  testing::pumpFrame(*frame);
  EXPECT_TRUE(DiroRgbUltraFrame::of(*content)->active());
  testing::find(*frame, "rgb-ultra-dim");
  Gtk::Widget& circle = testing::find(*frame, "rgb-ultra-circle");
  int tx = 0, ty = 0, cx = 0, cy = 0;
  // Both top left corners are translated into the frame's coordinates, where equal values mean
  // that the circle lies on its target.
  target->translate_coordinates(*frame, 0, 0, tx, ty);
  circle.translate_coordinates(*frame, 0, 0, cx, cy);
  EXPECT_EQ(cx, tx);
  EXPECT_EQ(cy, ty);
  EXPECT_EQ(circle.get_allocated_width(), 112);

  // The dimming and the circle only paint: the page beneath them takes its clicks.
  testing::press(*content, "light-show-action");
  EXPECT_EQ(actions, 1);
  testing::press(*frame, "rgb-ultra-stop");
  // Read before events are pumped, unlike the removal of the circle, which is checked only after
  // the pump.
  EXPECT_FALSE(glow.running()) << "the stop button stops the show at once";
  testing::pump();
  EXPECT_EQ(testing::maybeFind(*frame, "rgb-ultra-circle"), nullptr);
}

// placeTarget is not called, so the circle has no place to go, while the show can still be
// stopped.
TEST_F(RgbUltraFrameTest, WithoutATargetOnlyTheDimAndStopAppear) {
  glow.set({true, DiroGlowOutput::ultra});
  testing::pumpFrame(*frame);
  testing::find(*frame, "rgb-ultra-dim");
  testing::find(*frame, "rgb-ultra-stop");
  EXPECT_EQ(testing::maybeFind(*frame, "rgb-ultra-circle"), nullptr);
}

TEST_F(RgbUltraFrameTest, SoundLevelSetsTheOpacityAndPrayerRestartsTheTurnAt36Seconds) {
  placeTarget();
  DiroGlowState state{true, DiroGlowOutput::ultra, DiroGlowMode::sound};
  state.level = 0;
  glow.set(state);
  testing::pump();
  // The argument stays at 0.3 in both checks, so the rise from 0.55 to 1.0 comes from the sound
  // level alone.
  EXPECT_DOUBLE_EQ(frame->circle()->painter().opacity(0.3), 0.55);
  state.level = 1;
  glow.set(state);
  EXPECT_DOUBLE_EQ(frame->circle()->painter().opacity(0.3), 1.0);

  state.mode = DiroGlowMode::night;
  glow.set(state);
  step(0ms);
  // 6000 of 24000 ms is a quarter turn.
  step(6000ms);
  EXPECT_NEAR(frame->circle()->turn(), 0.25, 1e-9) << "24 s per turn at night";
  state.mode = DiroGlowMode::prayer;
  glow.set(state);
  // The change of mode drops the 0.25 reached at night; after it, 9000 of 36000 ms gives a quarter
  // turn counted from zero.
  EXPECT_EQ(frame->circle()->turn(), 0);
  EXPECT_EQ(frame->circle()->period(), 36000ms);
  step(0ms);
  step(9000ms);
  EXPECT_NEAR(frame->circle()->turn(), 0.25, 1e-9);

  state.ultraRgb = 0x3366FF;
  glow.set(state);
  EXPECT_FALSE(frame->circle()->moving()) << "a fixed colour stands still outside breathing";
  state.mode = DiroGlowMode::breathing;
  glow.set(state);
  EXPECT_TRUE(frame->circle()->moving());
  EXPECT_EQ(frame->circle()->period(), 10000ms);
}

TEST(DiroUltraPainterTest, StopsWidthsAndCachedTicks) {
  EXPECT_DOUBLE_EQ(DiroUltraPainter::ringWidth(28), 1.0);
  EXPECT_DOUBLE_EQ(DiroUltraPainter::tickWidth(28), 0.7);
  DiroUltraPainter wheel({std::nullopt, false, DiroGlowMode::night, 0});
  // At full value red stays 0xFF, and the other channels are 255 × (1 − 0.88) = 30.6, rounded to
  // 31 or 0x1F.
  EXPECT_EQ(wheel.colors()[0], 0xFFFF1F1Fu);  // hue 0, saturation 0.88
  // The last stop repeats the first, so the colours meet where the wheel closes.
  EXPECT_EQ(wheel.colors()[12], wheel.colors()[0]);
  DiroUltraPainter fixed({0x123456, true, DiroGlowMode::calm, 0});
  EXPECT_EQ(fixed.colors()[7], 0xFF123456u);
  EXPECT_EQ(fixed.ringColor(), 0xFFE7FFF6u);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 56, 56);
  auto cr = Cairo::Context::create(surface);
  wheel.paint(cr, 56, 56, 0.1);
  wheel.paint(cr, 56, 56, 0.1);
  // Two paints with equal size and last argument share one tick computation; changing 0.1 to 0.2
  // forces the second.
  EXPECT_EQ(wheel.tickComputations(), 1);
  wheel.paint(cr, 56, 56, 0.2);
  EXPECT_EQ(wheel.tickComputations(), 2);
}

}  // namespace
}  // namespace diro::dashboard
