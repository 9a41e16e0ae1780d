// The sleep clock on the manual clock and manual frames, under Xvfb: which orb is lit, the glow
// around noon and midnight, the minute and hour pulses, the tick that follows the lifecycle and
// the clock being shown, the face's size and layer, its painting, and what it announces.

#include <diro/devices/sleep_clock.h>

#include "clock_artwork.h"
#include "clock_glow.h"

#include <diro/devices/hour_orb.h>
#include <diro/page_services/appearance.h>
#include <diro/testing/screen.h>
#include <diro/testing/window_state.h>
#include <diro/ui/keys.h>

#include <atkmm/object.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/settings.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numbers>

namespace diro::devices {
namespace {

using namespace std::chrono_literals;

// 2026-01-01 in UTC, the zone every test here runs in.
std::chrono::system_clock::time_point timeAt(int hour, int minute, int second, int millisecond = 0) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)) + std::chrono::hours(hour) +
         std::chrono::minutes(minute) + std::chrono::seconds(second) + std::chrono::milliseconds(millisecond);
}

void setAnimationsEnabled(bool enabled) { Gtk::Settings::get_default()->property_gtk_enable_animations() = enabled; }

class SleepClockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    sleepClock.reset();
    window.reset();
    setAnimationsEnabled(false);
  }

  DiroSleepClock& open(std::chrono::system_clock::time_point at, int width = 360, int height = 720) {
    clock = std::make_unique<platform::ManualClock>(at);
    window = std::make_unique<testing::TestWindow>(width, height);
    sleepClock = std::make_unique<DiroSleepClock>(*clock, frames);
    window->show(*sleepClock);
    testing::pumpFrame(*sleepClock);
    return *sleepClock;
  }
  void advance(std::chrono::milliseconds step) {
    clock->advance(step);
    testing::pump();
  }
  void frame(std::chrono::milliseconds step) {
    frames.advance(step);
    testing::pump();
  }
  int side() { return testing::find(*sleepClock, "sleep-clock-face").get_allocated_width(); }
  int litOrb() {
    int lit = -1;
    for (int i = 0; i < 12; ++i) {
      if (sleepClock->orb(i).current()) {
        EXPECT_EQ(lit, -1) << "one orb only is the current hour";
        lit = i;
      }
    }
    return lit;
  }

  ui::ManualFrameSource frames;
  std::unique_ptr<platform::ManualClock> clock;
  std::unique_ptr<testing::TestWindow> window;
  std::unique_ptr<DiroSleepClock> sleepClock;
};

TEST_F(SleepClockTest, TheOrbOfTheCurrentHourIsLitAndLarger) {
  struct Case {
    int hour, minute;
    int lit;
  };
  for (const Case c : {Case{13, 5, 1}, Case{12, 30, 0}, Case{0, 15, 0}, Case{23, 59, 11}, Case{6, 0, 6}}) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
    DiroSleepClock& face = open(timeAt(c.hour, c.minute, 30));
    EXPECT_EQ(litOrb(), c.lit);
    const double base = 0.027 * side();
    for (int i = 0; i < 12; ++i) {
      const DiroHourOrb& orb = face.orb(i);
      EXPECT_NEAR(orb.diameter(), i == c.lit ? 1.9 * base : base, 1e-9) << "orb " << i;
      EXPECT_NEAR(orb.intensity(), i == c.lit ? 1.0 : 0.045, 1e-9) << "orb " << i;
      EXPECT_EQ(orb.glows(), i == c.lit) << "orb " << i;
    }
    EXPECT_EQ(face.orb(c.lit).fillColor(), 0xFFFFFFFFu) << "the current hour is lit white";
  }
}

TEST_F(SleepClockTest, TheFaceGlowsForTheFirstTenSecondsAfterNoonAndMidnight) {
  struct Case {
    int hour, minute, second;
    double glow;
  };
  for (const Case c : {Case{12, 0, 5, 1}, Case{0, 0, 5, 1}, Case{12, 0, 0, 0.78}, Case{0, 0, 9, 0.78 + 0.22 * std::sin(0.9 * std::numbers::pi)},
                       Case{12, 0, 10, 0}, Case{0, 1, 5, 0}, Case{1, 0, 0, 0}, Case{13, 0, 5, 0}}) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second));
    DiroSleepClock& face = open(timeAt(c.hour, c.minute, c.second));
    EXPECT_NEAR(face.glow(), c.glow, 1e-9);
    // The glow lights every orb: 1.05 × glow over its own light, at most 1.7.
    EXPECT_NEAR(face.orb(5).intensity(), std::min(1.7, 0.045 + 1.05 * c.glow), 1e-9);
    const double own = face.orb(0).current() ? 1.0 : 0.045;
    EXPECT_NEAR(face.orb(0).intensity(), std::min(1.7, own + 1.05 * c.glow), 1e-9);
  }
}

TEST_F(SleepClockTest, ANewMinuteFlashesEveryOrbOnceUpIn180MsAndDownIn240) {
  setAnimationsEnabled(true);
  DiroSleepClock& face = open(timeAt(13, 5, 59));
  advance(1s);
  EXPECT_EQ(face.moment().minute(), 6);
  frame(0ms);
  frame(90ms);
  EXPECT_NEAR(face.minutePulse(), 0.5, 1e-9);
  EXPECT_NEAR(face.orb(7).intensity(), 0.045 + 0.68 * 0.5, 1e-9);
  frame(90ms);
  EXPECT_EQ(face.minutePulse(), 1);
  EXPECT_NEAR(face.orb(1).intensity(), std::min(1.7, 1.0 + 0.68), 1e-9);
  EXPECT_EQ(face.hourPulse(), 0) << "the hour is the same";
  frame(0ms);
  frame(120ms);
  EXPECT_NEAR(face.minutePulse(), 0.5, 1e-9);
  frame(120ms);
  EXPECT_EQ(face.minutePulse(), 0);
  EXPECT_FALSE(frames.hasRequests()) << "nothing runs once the flash is over";
  // A tick inside the same minute flashes nothing.
  advance(1s);
  EXPECT_FALSE(frames.hasRequests());
}

TEST_F(SleepClockTest, ANewHourSwellsTheNewOrbTo215TimesAtThePulsesPeak) {
  setAnimationsEnabled(true);
  DiroSleepClock& face = open(timeAt(13, 59, 59));
  EXPECT_EQ(litOrb(), 1);
  advance(1s);
  EXPECT_EQ(litOrb(), 2);
  const double base = 0.027 * side();
  frame(0ms);
  frame(425ms);
  EXPECT_NEAR(face.hourPulse(), 0.5, 1e-9);
  EXPECT_NEAR(face.orb(2).diameter(), (1.9 + 0.25 * 0.5) * base, 1e-9);
  frame(425ms);
  EXPECT_EQ(face.hourPulse(), 1);
  EXPECT_NEAR(face.orb(2).diameter(), 2.15 * base, 1e-9);
  testing::pumpFrame(face);
  EXPECT_NEAR(face.orb(2).get_allocated_width(), 2.15 * base, 1) << "the orb's box grows with it";
  EXPECT_NEAR(face.orb(3).diameter(), base, 1e-9);
  EXPECT_GT(face.minutePulse(), 0) << "a new hour is a new minute too";
  frame(0ms);
  frame(1200ms);
  EXPECT_EQ(face.hourPulse(), 0);
  EXPECT_NEAR(face.orb(2).diameter(), 1.9 * base, 1e-9);
}

TEST_F(SleepClockTest, WithAnimationsDisabledTheFaceFollowsTheTimeWithoutPulses) {
  DiroSleepClock& face = open(timeAt(13, 59, 58));
  advance(2s);
  EXPECT_EQ(face.moment().hour(), 14);
  EXPECT_EQ(litOrb(), 2);
  EXPECT_FALSE(frames.hasRequests());
  frame(500ms);
  EXPECT_EQ(face.minutePulse(), 0);
  EXPECT_EQ(face.hourPulse(), 0);
  EXPECT_NEAR(face.orb(2).intensity(), 1.0, 1e-9);
  // A change seen while animations were disabled never flashes later.
  setAnimationsEnabled(true);
  frame(0ms);
  frame(90ms);
  EXPECT_EQ(face.minutePulse(), 0);
  EXPECT_EQ(face.hourPulse(), 0);

  // Disabled in the middle of a flash, the flash ends at once.
  setAnimationsEnabled(true);
  advance(60s);
  frame(0ms);
  frame(90ms);
  EXPECT_GT(face.minutePulse(), 0);
  setAnimationsEnabled(false);
  testing::pump();
  EXPECT_EQ(face.minutePulse(), 0);
  EXPECT_NEAR(face.orb(5).intensity(), 0.045, 1e-9);
}

TEST_F(SleepClockTest, TicksOnlyWhileResumedAndShownAndAPauseEndsWithATickAtOnce) {
  setAnimationsEnabled(true);
  DiroSleepClock& face = open(timeAt(13, 5, 30));
  EXPECT_TRUE(face.ticking());
  advance(1s);
  EXPECT_EQ(face.moment().second(), 31);

  testing::reportWindowState(window->window(), GDK_WINDOW_STATE_ICONIFIED);
  testing::pump();
  EXPECT_FALSE(face.ticking());
  advance(60s);
  EXPECT_EQ(face.moment().second(), 31) << "no tick in the background";
  EXPECT_EQ(clock->pendingTimers(), 0u);
  testing::reportWindowState(window->window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  EXPECT_TRUE(face.ticking());
  EXPECT_EQ(face.moment().minute(), 6) << "the current time at once";
  EXPECT_EQ(face.moment().second(), 31);
  frame(0ms);
  frame(90ms);
  EXPECT_GT(face.minutePulse(), 0) << "the immediate tick saw the new minute";

  // A window without the focus is inactive: not resumed.
  testing::reportWindowState(window->window(), 0);
  testing::pump();
  EXPECT_FALSE(face.ticking());
  testing::reportWindowState(window->window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  EXPECT_TRUE(face.ticking());

  // Hidden (as under another page or in a hidden tab), it does not tick either.
  face.hide();
  testing::pump();
  EXPECT_FALSE(face.ticking());
  advance(5s);
  EXPECT_EQ(face.moment().second(), 31);
  face.show();
  testing::pumpFrame(face);
  EXPECT_TRUE(face.ticking());
  EXPECT_EQ(face.moment().second(), 36);
  advance(1s);
  EXPECT_EQ(face.moment().second(), 37) << "and once a second after that";
}

TEST_F(SleepClockTest, TheFacesSideIsTheSmallerOfItsWidthAndHeightShares) {
  struct Case {
    int width, height, side;
  };
  for (const Case c : {Case{800, 400, 232}, Case{400, 800, 352}, Case{360, 720, 317}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    DiroSleepClock& face = open(timeAt(13, 5, 0), c.width, c.height);
    Gtk::Widget& square = testing::find(face, "sleep-clock-face");
    EXPECT_EQ(square.get_allocated_width(), c.side);
    EXPECT_EQ(square.get_allocated_height(), c.side);
    EXPECT_NEAR(square.get_allocation().get_x() * 2 + c.side, c.width, 1) << "centred";
    // Orb 0 at the top, orb 3 at the right, on a ring of 0.415 x the side.
    const Gtk::Allocation top = testing::find(face, "sleep-clock-hour-0").get_allocation();
    const Gtk::Allocation right = testing::find(face, "sleep-clock-hour-3").get_allocation();
    EXPECT_NEAR(top.get_x() + top.get_width() / 2.0, c.width / 2.0, 1);
    EXPECT_NEAR(top.get_y() + top.get_height() / 2.0, square.get_allocation().get_y() + (0.5 - 0.415) * c.side, 1);
    EXPECT_NEAR(right.get_x() + right.get_width() / 2.0, square.get_allocation().get_x() + (0.5 + 0.415) * c.side, 1);
  }
}

TEST_F(SleepClockTest, AnnouncesTheLocalTimeInTheUsersClock) {
  GSettings* settings = g_settings_new("org.gnome.desktop.interface");
  g_settings_set_string(settings, "clock-format", "24h");
  DiroSleepClock& face = open(timeAt(13, 5, 20));
  EXPECT_EQ(face.get_accessible()->get_name(), "Sleep clock mode. Local time 13:05.");
  advance(40s);
  EXPECT_EQ(face.get_accessible()->get_name(), "Sleep clock mode. Local time 13:06.");
  g_settings_set_string(settings, "clock-format", "12h");
  advance(1s);
  EXPECT_EQ(face.get_accessible()->get_name(), "Sleep clock mode. Local time 1:06 PM.");
  g_settings_reset(settings, "clock-format");
  g_object_unref(settings);
}

TEST_F(SleepClockTest, TheFaceIsItsOwnLayerPaintedOnlyForANewPicture) {
  DiroSleepClock& face = open(timeAt(13, 5, 20));
  const int first = face.facePaints();
  EXPECT_GE(first, 1);
  window->window().queue_draw();
  testing::pumpFrame(face);
  EXPECT_EQ(face.facePaints(), first) << "a redraw around the face reuses its picture";
  advance(1s);
  testing::pumpFrame(face);
  EXPECT_EQ(face.facePaints(), first + 1) << "a new second is a new picture";
}

TEST_F(SleepClockTest, PaintsTheBrassFaceOnBlackWithTheLitOrbAndItsGlow) {
  DiroSleepClock& face = open(timeAt(13, 15, 0));
  testing::pumpFrame(face);
  const Gtk::Allocation square = testing::find(face, "sleep-clock-face").get_allocation();
  const int cx = square.get_x() + square.get_width() / 2, cy = square.get_y() + square.get_height() / 2;
  EXPECT_EQ(testing::drawnPixel(face, 2, 2), 0xFF000000u) << "black around the face";
  EXPECT_EQ(testing::drawnPixel(face, cx, cy), 0xFF19130Eu) << "the pin at the centre";
  EXPECT_EQ(testing::drawnPixel(face, cx - square.get_width() / 4, cy + square.get_width() / 4), 0xFF050403u)
      << "the dark disc, away from the hand and the orbs";
  // At a quarter past, the hand points right: brass along it.
  const ui::Argb hand = testing::drawnPixel(face, cx + square.get_width() / 4, cy);
  EXPECT_GT(ui::redOf(hand), 0x90);
  // The lit orb of one o'clock is white at its middle and casts its glow past its disc.
  const Gtk::Allocation lit = face.orb(1).get_allocation();
  const int ox = lit.get_x() + lit.get_width() / 2, oy = lit.get_y() + lit.get_height() / 2;
  EXPECT_EQ(testing::drawnPixel(face, ox, oy), 0xFFFFFFFFu);
  const Gtk::Allocation dark = face.orb(7).get_allocation();
  const int dx = dark.get_x() + dark.get_width() / 2, dy = dark.get_y() + dark.get_height() / 2;
  EXPECT_EQ(testing::drawnPixel(face, dx, dy), face.orb(7).fillColor());
  // Just inside the ring from one o'clock the glow lightens the face; at eleven, its mirror
  // image, nothing does.
  const Gtk::Allocation mirror = face.orb(11).get_allocation();
  const int mx = mirror.get_x() + mirror.get_width() / 2, my = mirror.get_y() + mirror.get_height() / 2;
  const int below = lit.get_height();
  EXPECT_NEAR(mx + ox, 2 * cx + 1, 2) << "the two orbs mirror each other";
  EXPECT_GT(ui::redOf(testing::drawnPixel(face, ox, oy + below)),
            ui::redOf(testing::drawnPixel(face, mx, my + below)) + 4);
  testing::saveScreenshot(window->window(), "sleep-clock-360x720");
}

TEST_F(SleepClockTest, TheAwakeAppearanceTintsTheOrbs) {
  page_services::DiroAppearanceController awake(page_services::DiroAppearance::awake);
  clock = std::make_unique<platform::ManualClock>(timeAt(13, 5, 0));
  window = std::make_unique<testing::TestWindow>(360, 720);
  Gtk::Box root;
  ui::ScopeAttachment scope = page_services::DiroAppearanceScope::attach(root, awake);
  sleepClock = std::make_unique<DiroSleepClock>(*clock, frames);
  root.pack_start(*sleepClock);
  window->show(root);
  testing::pumpFrame(root);
  EXPECT_EQ(sleepClock->orb(5).fillColor(), ui::mix(0xFF2F150E, 0xFFACEDDE, 0.045));
  EXPECT_EQ(sleepClock->orb(1).fillColor(), 0xFFFFFFFFu);
  sleepClock.reset();
}

// An orb given more room than its disc draws its glow inside it: the blurred disc's alpha at
// each distance, in the glow's colour, and nothing at all under the threshold.
TEST(DiroHourOrbTest, CastsItsGlowAroundTheDiscAboveTheThreshold) {
  testing::TestWindow window(360, 720);
  Gtk::Box box;
  DiroHourOrb orb;
  orb.set_size_request(300, 300);
  box.pack_start(orb, Gtk::PACK_SHRINK);
  box.set_halign(Gtk::ALIGN_START);
  box.set_valign(Gtk::ALIGN_START);
  window.show(box);
  // The same orb brighter, then dimmer: its glow follows each time.
  for (const double intensity : {1.0, 1.5, 0.6}) {
    SCOPED_TRACE(intensity);
    orb.update(20, true, DiroOrbLight{intensity}, false);
    testing::pumpFrame(orb);
    EXPECT_EQ(testing::drawnPixel(orb, 150, 150), intensity >= 1 ? 0xFFFFFFFFu : orb.fillColor());
    const double radius = 10 + 0.34 * intensity * 20;
    const double sigma = clock::blurSigmaOfRadius((2.3 * intensity + 1.2) * 20);
    for (const int distance : {15, 30, 60, 100}) {
      SCOPED_TRACE(distance);
      const ui::Argb glow = testing::drawnPixel(orb, 150 + distance, 150);
      EXPECT_NEAR(ui::alphaOf(glow) / 255.0,
                  std::min(0.48 * intensity, 0.92) * clock::blurredDiscAlpha(radius, distance + 0.5, sigma), 0.01);
      if (ui::alphaOf(glow) > 0) EXPECT_NEAR(ui::redOf(glow), 0xFF, 2);
    }
  }
  EXPECT_GE(orb.reach(), 100);

  orb.update(20, false, DiroOrbLight{0.1}, false);
  testing::pumpFrame(orb);
  EXPECT_FALSE(orb.glows());
  EXPECT_EQ(ui::alphaOf(testing::drawnPixel(orb, 150 + 15, 150)), 0);
  EXPECT_EQ(testing::drawnPixel(orb, 150, 150), ui::mix(0xFF2A1E13, 0xFFFFD99A, 0.1));
}

TEST(DiroClockMomentTest, HourSlotMinuteAngleAndTwelveGlow) {
  struct Case {
    int hour, minute, second, millisecond;
    int slot;
    bool glow;
  };
  for (const Case c : {Case{0, 0, 0, 0, 0, true}, Case{0, 0, 9, 999, 0, true}, Case{0, 0, 10, 0, 0, false},
                       Case{12, 0, 9, 0, 0, true}, Case{12, 1, 5, 0, 0, false}, Case{13, 0, 5, 0, 1, false},
                       Case{23, 15, 30, 500, 11, false}}) {
    const auto local = diroLocalTimeOf(timeAt(c.hour, c.minute, c.second, c.millisecond));
    const DiroClockMoment moment = DiroClockMoment::from(local);
    EXPECT_EQ(moment.hourSlot, c.slot);
    EXPECT_EQ(moment.twelveGlow, c.glow);
    EXPECT_NEAR(moment.minuteAngle,
                (c.minute + c.second / 60.0 + c.millisecond / 60000.0) / 60 * 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(moment.hour(), c.hour);
  }
}

TEST(DiroOrbLightTest, AddsThePulsesAndTheGlowUpTo17) {
  EXPECT_NEAR(DiroOrbLight::resolve(false, 0, 0, 0).intensity, 0.045, 1e-12);
  EXPECT_NEAR(DiroOrbLight::resolve(true, 0, 0, 0).intensity, 1.0, 1e-12);
  EXPECT_NEAR(DiroOrbLight::resolve(false, 0.5, 0.25, 0.1).intensity, 0.42 + 0.17 + 0.105 + 0.045, 1e-12);
  EXPECT_NEAR(DiroOrbLight::resolve(false, 1, 1, 1).intensity, 1.7, 1e-12);
  EXPECT_NEAR(DiroOrbLight::resolve(true, 0, 0.5, 0).intensity, 1.34, 1e-12);
}

TEST(ClockArtworkTest, PrepareWorksOutOnlyWhatAChangeTouches) {
  clock::ClockArtwork artwork;
  artwork.prepare(300, 300, 0, 0);
  EXPECT_EQ(artwork.rebuilds().size, 1);
  EXPECT_EQ(artwork.rebuilds().hand, 1);
  EXPECT_EQ(artwork.rebuilds().glow, 1);
  EXPECT_EQ(artwork.center(), (clock::ClockPoint{150, 150}));
  EXPECT_EQ(artwork.radius(), 150);
  EXPECT_NEAR(artwork.handEnd().x, 150, 1e-9);
  EXPECT_NEAR(artwork.handEnd().y, 150 - 0.72 * 150, 1e-9) << "0 points up";

  artwork.prepare(300, 300, 0, 0);
  EXPECT_EQ(artwork.rebuilds().size + artwork.rebuilds().hand + artwork.rebuilds().glow, 3) << "nothing changed";
  artwork.prepare(300, 300, std::numbers::pi / 2, 0);
  EXPECT_EQ(artwork.rebuilds().hand, 2);
  EXPECT_EQ(artwork.rebuilds().glow, 1);
  EXPECT_NEAR(artwork.handEnd().x, 150 + 0.72 * 150, 1e-9) << "a quarter turn points right";
  artwork.prepare(300, 300, std::numbers::pi / 2, 0.5);
  EXPECT_EQ(artwork.rebuilds().hand, 2);
  EXPECT_EQ(artwork.rebuilds().glow, 2);
  artwork.prepare(400, 300, std::numbers::pi / 2, 0.5);
  EXPECT_EQ(artwork.rebuilds().size, 2);
  EXPECT_EQ(artwork.rebuilds().hand, 3);
  EXPECT_EQ(artwork.rebuilds().glow, 3);
  EXPECT_EQ(artwork.radius(), 150) << "half the shorter side";
  EXPECT_EQ(artwork.center(), (clock::ClockPoint{200, 150}));
}

TEST(ClockArtworkTest, APainterRepaintsForANewTimePulseOrGlowOnly) {
  clock::ClockArtwork artwork;
  const DiroClockMoment moment = DiroClockMoment::from(diroLocalTimeOf(timeAt(13, 5, 0)));
  const clock::DiroClockPainter painter{&artwork, moment, 0, 0, 0};
  EXPECT_FALSE(painter.shouldRepaint(painter));
  clock::DiroClockPainter later = painter;
  later.moment = DiroClockMoment::from(diroLocalTimeOf(timeAt(13, 5, 1)));
  EXPECT_TRUE(later.shouldRepaint(painter));
  for (double clock::DiroClockPainter::*member :
       {&clock::DiroClockPainter::minutePulse, &clock::DiroClockPainter::hourPulse, &clock::DiroClockPainter::glow}) {
    clock::DiroClockPainter changed = painter;
    changed.*member = 0.5;
    EXPECT_TRUE(changed.shouldRepaint(painter));
  }
}

// The blurred alphas against a blur done by brute force: the shape sampled on a fine grid and
// weighted by the Gaussian.
double bruteForceBlur(bool disc, double size, double distance, double sigma) {
  const double step = sigma / 12;
  const double extent = size + 5 * sigma;
  const int cells = static_cast<int>(std::ceil(2 * extent / step));
  double sum = 0;
  for (int i = 0; i < cells; ++i) {
    const double x = -extent + (i + 0.5) * step;  // cell middles, symmetric about the shape
    for (int j = 0; j < cells; ++j) {
      const double y = -extent + (j + 0.5) * step;
      const bool inside = disc ? x * x + y * y <= size * size : std::fabs(x) <= size;
      if (!inside) continue;
      const double dx = x - distance;
      sum += std::exp(-(dx * dx + y * y) / (2 * sigma * sigma)) * step * step;
    }
  }
  return sum / (2 * std::numbers::pi * sigma * sigma);
}

TEST(ClockGlowTest, BlurredDiscsAndBandsMatchABruteForceBlur) {
  for (const double radius : {2.0, 10.0}) {
    for (const double sigma : {1.5, 6.0}) {
      for (const double distance : {0.0, radius, radius + sigma, radius + 2.5 * sigma}) {
        SCOPED_TRACE("radius " + std::to_string(radius) + " sigma " + std::to_string(sigma) + " at " +
                     std::to_string(distance));
        EXPECT_NEAR(clock::blurredDiscAlpha(radius, distance, sigma), bruteForceBlur(true, radius, distance, sigma), 0.01);
        EXPECT_NEAR(clock::blurredBandAlpha(radius, distance, sigma), bruteForceBlur(false, radius, distance, sigma), 0.01);
      }
    }
  }
  EXPECT_NEAR(clock::blurSigmaOfRadius(10), 6.2735, 1e-9);
  EXPECT_EQ(clock::blurSigmaOfRadius(0), 0);
}

TEST(ClockGlowTest, ABlurredStrokeDrawsTheBlurredAlphaAcrossTheLine) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 200, 100);
  auto cr = Cairo::Context::create(surface);
  const clock::BlurredStroke stroke(6, 5);
  stroke.paint(cr, 20, 50, 180, 50, 0xFFFFFFFF);
  surface->flush();
  const unsigned char* data = surface->get_data();
  for (const int off : {0, 3, 6, 10, 15}) {
    SCOPED_TRACE(off);
    const double alpha = data[(50 + off) * surface->get_stride() + 100 * 4 + 3] / 255.0;
    EXPECT_NEAR(alpha, clock::blurredBandAlpha(3, off + 0.5, 5), 0.06);
  }
  EXPECT_NEAR(stroke.reach(), 3 + 3 * 5, 1e-9);
}

}  // namespace
}  // namespace diro::devices
