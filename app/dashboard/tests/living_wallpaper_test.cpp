/*
 * Checks which wallpaper belongs to a time of day, when the next change is due, and how the view
 * follows a clock. The first tests call DiroLivingWallpaper with local times made by at(). The
 * view tests show a real window whose clock moves only by the test's hand and whose pictures come
 * from a temporary asset root, so a test decides which ones exist. They start at 04:59:30 UTC,
 * half a minute before dawn.
 */
#include <diro/dashboard/living_wallpaper.h>
#include <diro/dashboard/living_wallpaper_view.h>

#include <diro/platform/asset_bundle.h>
#include <diro/testing/captured_log.h>
#include <diro/testing/fixture_tree.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/window_state.h>
#include <diro/ui/keys.h>
#include <diro_engine/errors.h>

#include <gtest/gtest.h>

#include <cairo.h>
#include <fstream>

namespace diro::dashboard {
namespace {

// The time comes first and the date last, the reverse of the struct's order, so that most calls
// can leave the date at 15 June 2026.
DiroLocalDateTime at(int hour, int minute, int second = 0, int year = 2026, int month = 6, int day = 15) {
  return {year, month, day, hour, minute, second};
}

// Several rows pair the last minute of a period with the first of the next, such as 18:29 and
// 18:30. Night runs across midnight, from 22:00 to 04:59.
TEST(LivingWallpaperTest, EachMinuteOfTheDayBelongsToItsPeriod) {
  struct Case {
    int hour, minute;
    const char* key;
  } cases[] = {
      {0, 0, "night"},       {4, 59, "night"},      {5, 0, "dawn"},      {5, 59, "dawn"},
      {6, 0, "morning"},     {8, 0, "mid_morning"}, {10, 0, "noon"},     {13, 0, "mid_noon"},
      {15, 0, "afternoon"},  {17, 0, "mid_evening"}, {18, 29, "mid_evening"}, {18, 30, "evening"},
      {19, 30, "dusk"},      {21, 59, "dusk"},      {22, 0, "night"},    {23, 59, "night"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
    // Second 59 shows that the seconds do not count: 04:59:59 is still night.
    EXPECT_EQ(assetKeyOf(DiroLivingWallpaper::periodAt(at(c.hour, c.minute, 59))), c.key);
  }
  EXPECT_EQ(DiroLivingWallpaper::assetFor("word", at(9, 15)),
            "assets/ostrel/wallpapers/living_word_mid_morning_01.png");
}

// The result lies strictly after the current minute. At 05:00:00 it is 06:00, since a timer firing
// on a boundary would otherwise aim at the moment it has just reached. After 22:00 it is 05:00 of
// the next day, which may be in the next year or on 29 February.
TEST(LivingWallpaperTest, TheNextBoundaryIsTheFirstAfterTheCurrentMinuteAcrossDaysAndYears) {
  struct Case {
    DiroLocalDateTime time, expected;
  } cases[] = {
      {at(4, 59, 59), at(5, 0)},
      {at(5, 0, 0), at(6, 0)},  // the boundary of the current minute is behind
      {at(18, 29, 30), at(18, 30)},
      {at(22, 0), at(5, 0, 0, 2026, 6, 16)},
      {at(23, 59, 59), at(5, 0, 0, 2026, 6, 16)},
      {at(23, 30, 0, 2026, 12, 31), at(5, 0, 0, 2027, 1, 1)},
      {at(23, 30, 0, 2028, 2, 28), at(5, 0, 0, 2028, 2, 29)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time.month) + "/" + std::to_string(c.time.day) + " " +
                 std::to_string(c.time.hour) + ":" + std::to_string(c.time.minute));
    EXPECT_EQ(DiroLivingWallpaper::nextBoundary(c.time), c.expected);
  }
}

TEST(LivingWallpaperTest, OnlyTheThreeLivingPersonasHaveWallpapers) {
  EXPECT_TRUE(DiroLivingWallpaper::supports("kaelo"));
  EXPECT_TRUE(DiroLivingWallpaper::supports("god"));
  // Ids are compared with their case.
  EXPECT_FALSE(DiroLivingWallpaper::supports("Kaelo"));
  EXPECT_FALSE(DiroLivingWallpaper::supports(""));
  // Caught by hand because the error's name and value are read too, which EXPECT_THROW does not
  // offer.
  try {
    DiroLivingWallpaper::assetForPeriod("Kaelo", DiroLivingTimePeriod::dawn);
    FAIL() << "an unsupported id must be refused";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "destinationId");
    EXPECT_EQ(error.invalidValue(), "Kaelo");
  }
  // The constructor itself refuses the id, before the view is put in a window.
  EXPECT_THROW(DiroLivingWallpaperView({.destinationId = "messages"}), ArgumentError);
}

// A clock whose timers wait until the test lets them fire, as a suspended device holds them.
class HeldClock final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return now_; }
  // Stands still, so a view measuring with the steady clock would see no time pass; only now()
  // moves.
  std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
  platform::TimerHandle startTimer(platform::Milliseconds delay, std::function<void()> callback) override {
    // Recorded so that a test can check what moment the view aimed at; the timer itself waits in
    // manual_.
    lastDelay = delay;
    return manual_.startTimer(delay, std::move(callback));
  }
  // The device sleeps: time passes, no timer fires.
  void sleep(std::chrono::seconds span) { now_ += span; slept_ += span; }
  // Time passes awake; due timers fire.
  void advance(std::chrono::seconds span) {
    // now_ moves before the timers run, because a callback that asks for the time must see the new
    // one. sleep() has already moved now_ by its span, so only manual_ still has to catch up:
    // after a sleep of 6 h, advance(30 s) moves now_ by 30 s and manual_ by 6 h 30 s.
    now_ += span;
    manual_.advance(std::chrono::duration_cast<platform::Milliseconds>(span + slept_));
    // Cleared once handed on, or the next advance would count the sleep twice.
    slept_ = {};
  }
  void set(std::chrono::system_clock::time_point t) { now_ = t; }
  // -1 until a first timer is started.
  platform::Milliseconds lastDelay{-1};

 private:
  std::chrono::system_clock::time_point now_;
  std::chrono::seconds slept_{0};
  platform::ManualClock manual_;
};

// The directories are made first, as cairo does not create them when writing. The context and the
// surface are plain C references, each released by hand.
void writePng(const std::filesystem::path& file, double red) {
  std::filesystem::create_directories(file.parent_path());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, red, 0.5, 0.5);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
}

class LivingWallpaperViewTest : public ::testing::Test {
 protected:
  LivingWallpaperViewTest() {
    // The root is set through a static call, so it outlasts this object unless reset. It has to be
    // in place before a test builds its view.
    platform::AssetBundle::setRootForTesting(assets_.path());
    auto utc = std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)>(g_time_zone_new_utc(), &g_time_zone_unref);
    clock_.set(diroInstantOf(at(4, 59, 30), utc.get()));
  }
  // Runs before the members are destroyed, so the root no longer names the temporary directory
  // when that is removed.
  ~LivingWallpaperViewTest() override { platform::AssetBundle::setRootForTesting({}); }

  void provide(const char* key) {
    writePng(assets_.path() / ("assets/ostrel/wallpapers/living_word_" + std::string(key) + "_01.png"), 0.9);
  }
  // A matching path does not prove that the picture loaded: a failed one is reported by
  // shownPath() too. Tests therefore also look at showsFailure(). The extra frame lets the view
  // draw after the change.
  bool settled(DiroLivingWallpaperView& view, const std::string& path) {
    if (!testing::pumpUntil([&] { return view.shownPath() == path; }, path)) return false;
    testing::pumpFrame(view);
    return true;
  }

  testing::TemporaryDirectory assets_;
  // Views hold its address. They are locals of the test bodies and so are gone before the
  // fixture's clock.
  HeldClock clock_;
  testing::TestWindow window_{200, 300};
};

TEST_F(LivingWallpaperViewTest, SwitchesAtEachBoundaryAndAMissingPictureShowsTheFailureOnce) {
  provide("night");
  provide("morning");  // dawn's picture is missing
  // Begins before the view exists, so no early failure line escapes the count.
  testing::CapturedLog log(G_LOG_LEVEL_DEBUG);
  DiroLivingWallpaperView view({.destinationId = "word", .clock = &clock_, .timeZone = "UTC"});
  window_.show(view);
  ASSERT_NE(ui::findByKey(view, "living-wallpaper-word"), nullptr);
  ASSERT_TRUE(settled(view, "assets/ostrel/wallpapers/living_word_night_01.png"));
  EXPECT_EQ(clock_.lastDelay, platform::Milliseconds(30000)) << "the timer aims at 05:00:00";
  EXPECT_FALSE(view.showsFailure());

  // Reaches 05:00:00 exactly and fires the timer, asking for the dawn picture that was not
  // provided.
  clock_.advance(std::chrono::seconds(30));
  const std::string dawn = "assets/ostrel/wallpapers/living_word_dawn_01.png";
  ASSERT_TRUE(testing::pumpUntil([&] { return view.showsFailure(); }, "the failure box"));
  EXPECT_EQ(view.shownPath(), dawn);
  EXPECT_TRUE(testing::showsText(view, "Wallpaper could not load"));
  int failures = 0;
  for (const std::string& line : log.lines) {
    // rfind with position 0 matches only at the start of the line; the error text after the path
    // is left open.
    if (line.rfind("Living wallpaper failed: " + dawn + ": ", 0) == 0) ++failures;
  }
  EXPECT_EQ(failures, 1);

  // From 05:00 to 06:00, the next boundary, whose picture exists; the failure has to clear by
  // itself.
  clock_.advance(std::chrono::hours(1));
  ASSERT_TRUE(testing::pumpUntil([&] { return !view.showsFailure(); }, "the next period's picture"));
  EXPECT_EQ(view.shownPath(), "assets/ostrel/wallpapers/living_word_morning_01.png");
}

TEST_F(LivingWallpaperViewTest, ResumingAfterASleepAcrossABoundaryShowsTheCurrentPeriodAtOnce) {
  provide("night");
  provide("noon");
  DiroLivingWallpaperView view({.destinationId = "word", .clock = &clock_, .timeZone = "UTC"});
  window_.show(view);
  ASSERT_TRUE(settled(view, "assets/ostrel/wallpapers/living_word_night_01.png"));

  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  clock_.sleep(std::chrono::hours(6));  // 10:59:30; the 05:00 timer was held back
  // The same state reported again must not count as a resume.
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  EXPECT_EQ(view.shownPath(), "assets/ostrel/wallpapers/living_word_night_01.png") << "paused: nothing yet";
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  // Read without pumping a frame: the view takes the new time while the state change is being
  // handled. No timer helps here, since sleep() fires none.
  EXPECT_EQ(view.shownTime(), at(10, 59, 30));
  ASSERT_TRUE(settled(view, "assets/ostrel/wallpapers/living_word_noon_01.png"));
  // From 10:59:30 to 13:00:00 is 2 h and 30 s, or 7,230,000 ms.
  EXPECT_EQ(clock_.lastDelay, platform::Milliseconds(2 * 3600 * 1000 + 30000)) << "next: 13:00";
  EXPECT_FALSE(view.showsFailure());
}

}  // namespace
}  // namespace diro::dashboard
