// The camera pages as a user meets them, over the real camera session with stand-in tools:
// the shutter waits for the first frame, a photo's path in the status line, the recording
// counter on the manual clock, and a recording saved when the application goes to the
// background.

#include "../../tests/fake_camera_tools.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/devices/pages/diro_camera_pages.h>
#include <diro/platform/main_loop.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/window_state.h>

#include <gdkmm/pixbuf.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/settings.h>

#include <ctime>
#include <fstream>
#include <optional>

namespace diro::devices {
namespace {

using std::chrono::milliseconds;

// A real JPEG picture, 480 x 640, of soft bands, so the preview shows something.
std::string pictureJpeg() {
  // The bands stay inside a byte at the far corner: at y = 639 and x = 479, red is 40 + 127 = 167,
  // green 80 + 119 = 199 and blue 150 - 79 = 71. A larger picture or a smaller divisor could wrap
  // the cast to guint8.
  auto pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, 480, 640);
  guint8* pixels = pixbuf->get_pixels();
  for (int y = 0; y < 640; ++y) {
    for (int x = 0; x < 480; ++x) {
      // Rows are stepped by the rowstride, not by 480 * 3, because a pixbuf may pad the end of
      // each row.
      guint8* p = pixels + y * pixbuf->get_rowstride() + x * 3;
      p[0] = static_cast<guint8>(40 + y / 5);
      p[1] = static_cast<guint8>(80 + x / 4);
      p[2] = static_cast<guint8>(150 - y / 8);
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  // The pixbuf allocates the buffer and hands it over, so it is copied into the string with its
  // length (JPEG data holds zero bytes) and then released with g_free.
  pixbuf->save_to_buffer(buffer, size, "jpeg");
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

// The round button's fill as drawn, beside its icon.
std::string drawnFill(Gtk::Button& button) {
  // Twelve pixels in from the left edge at half the height lies inside the round shape and clear
  // of the icon in the middle. A change to the button's size or icon can move this point off the
  // plain fill.
  return ui::cssColor(testing::drawnPixel(button, 12, button.get_allocated_height() / 2));
}

// The presentation's fill of a button that cannot be pressed.
std::string disabledFill(Gtk::Widget& page) { return ui::cssColor(dashboard::diroDashMaterialTheme(page).palette().panel); }

template <class Page>
class CameraPageHarness {
 public:
  // The members are built in the order they are declared, not in the order of this list: clock_
  // exists before window_ takes it, and root_ before presented_ does.
  explicit CameraPageHarness(const testing::PresentationCase& look = testing::allPresentations().front())
      : window_(360, 720, clock_), presented_(root_, look) {
    ::tzset();
    // The whole set of tools is written first; the gst-launch-1.0 added below then takes the place
    // of the one in the set, so the two steps can't be swapped.
    testing_camera::writeCameraTools(tools_, pictureJpeg());
    // The stream waits for the test's word, so the page can be seen before its first frame.
    const std::string dir = tools_.directory().string();
    // The script polls every 20 ms for a file named "go" and only then runs the normal capture.
    // The file stays once made, so a later launch of the same script, as for a recording, doesn't
    // wait again.
    tools_.addShellTool("gst-launch-1.0", "while [ ! -e '" + dir + "/go' ]; do sleep 0.02; done\n" +
                                              testing_camera::captureScript(tools_.directory()));
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds_.engine));
    window_.show(root_);
  }
  // The page goes first, while the clock, the tools and the window it uses are still alive. The
  // condition is false throughout, so the main loop runs for the full 300 ms and work the page
  // left behind can end before the members are destroyed.
  ~CameraPageHarness() {
    page_.reset();
    platform::pumpMainLoopUntil([] { return false; }, milliseconds(300));
  }

  // Makes the page, not yet in the window.
  Page& make() {
    DiroCameraPageDependencies dependencies;
    // The factory reads `configure` when the page asks for its session, so a test must set it
    // before that. It hands out pointers to members, which is why the page may not outlive the
    // harness.
    dependencies.session = [this] {
      return DiroLinuxCameraSession::create(
          {.home = home_.path().string(), .tools = &resolver_, .clock = &clock_, .configure = configure});
    };
    dependencies.clock = &clock_;
    page_ = std::make_unique<Page>(std::move(dependencies));
    return *page_;
  }
  // Puts the page made in the window and paints it.
  void show() {
    // root_ is already on screen by now, so a page packed into it needs its own show() to appear.
    root_.pack_start(*page_);
    page_->show();
    testing::pumpFrame(root_);
  }
  Page& open() {
    make();
    show();
    return *page_;
  }
  // An empty file is enough, since the waiting script tests only that it exists. The temporary
  // stream closes it at the end of the statement.
  void releaseFrames() { std::ofstream(tools_.directory() / "go") << ""; }
  Gtk::Button& button(const char* key) { return testing::find<Gtk::Button>(window_, key); }
  std::string status() { return page_->statusText(); }
  // Moving the clock alone isn't enough: the main loop must also run, so that what fell due
  // reaches the page before the test reads it.
  void advance(milliseconds step) {
    clock_.advance(step);
    testing::pump();
  }

  // Declared first, so TZ is UTC before any other member is built and is put back after all of
  // them are gone. The constructor's tzset() makes the C library take up the new zone, on which
  // the times in the saved files' names depend.
  testing::TestWindow& window() { return window_; }
  // Stands in for the set-up of the camera's links when set (none: the media-ctl stand-in).
  std::function<platform::Task<void>()> configure;
  testing::FakeToolDirectory& tools() { return tools_; }
  const testing::TemporaryDirectory& home() const { return home_; }

 private:
  testing::ScopedEnvironment timeZone_{"TZ", "UTC"};
  platform::ManualClock clock_;
  testing::TemporaryDirectory home_;
  testing::FakeToolDirectory tools_;
  platform::ToolResolver resolver_{{tools_.directory()}};
  testing::TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  testing::Presented presented_;
  testing::OsSoundEngineHarness sounds_;
  std::vector<ui::ScopeAttachment> scopes_;
  std::unique_ptr<Page> page_;
};

TEST(DiroOstrelSnapPageTest, TheShutterWaitsForTheFirstFrameAndASavedPhotoShowsItsPath) {
  CameraPageHarness<DiroOstrelSnapPage> harness;
  DiroOstrelSnapPage& page = harness.open();
  EXPECT_EQ(harness.status(), "Starting the rear camera\u2026");
  EXPECT_FALSE(harness.button("ostrel-snap-shutter").get_sensitive());
  EXPECT_TRUE(testing::find(harness.window(), "camera-loading").get_visible()) << "the Loading emblem";
  EXPECT_EQ(harness.button("ostrel-snap-shutter").get_tooltip_text(), "Take photo");

  harness.releaseFrames();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
  EXPECT_TRUE(harness.button("ostrel-snap-shutter").get_sensitive());
  EXPECT_EQ(harness.status(), "Ready \u00B7 480 \u00D7 640");
  // By now the emblem is hidden, so the lookup has to reach hidden widgets too; the same lookup
  // above, made while it was visible, needed no such option.
  EXPECT_FALSE(testing::find(harness.window(), "camera-loading", ui::Reach::all).get_visible());
  // The result is not used: finding the preview is the check.
  testing::find(harness.window(), "camera-preview");

  testing::press(harness.window(), "ostrel-snap-shutter");
  // The clock hasn't been advanced, so the name carries its starting moment, midnight on 1 January
  // 2026 in UTC. Without the fixed zone the hour, and perhaps the date, would differ from machine
  // to machine.
  const std::string path = harness.home().path().string() + "/Pictures/Ostrel Snap/ostrel-snap-20260101-000000.jpg";
  ASSERT_TRUE(testing::pumpUntil([&] { return harness.status() == "Saved to " + path; }, "the saved photo"));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(harness.button("ostrel-snap-shutter").get_sensitive());
}

// The camera's set-up and stream are child processes, and starting one holds the main loop while
// the application is copied into the child: the camera starts once the page's first frame is
// painted, and a page made but never shown starts none.
TEST(DiroOstrelSnapPageTest, TheCameraStartsOnceThePageHasBeenPainted) {
  // Both variables stand before the harness because its `configure` refers to them, and the
  // harness still runs the main loop while it is destroyed.
  int painted = 0;
  // Empty means the set-up never ran, which a plain number couldn't tell from a set-up that ran
  // before any paint.
  std::optional<int> paintedAtSetUp;
  CameraPageHarness<DiroOstrelSnapPage> harness;
  harness.configure = [&painted, &paintedAtSetUp]() -> platform::Task<void> {
    paintedAtSetUp = painted;
    co_return;
  };
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(harness.window().window().gobj()));
  ASSERT_NE(clock, nullptr);
  // The swapped form passes &painted as the handler's first argument, so the handler needs no
  // other parameter. The plus sign turns the lambda into a function pointer, which G_CALLBACK can
  // cast.
  const gulong counted =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &painted);
  DiroOstrelSnapPage& page = harness.make();
  // Gives a camera started too early 200 ms of real time to show itself; checking straight after
  // make() would miss a start that waits for the main loop.
  platform::pumpMainLoopUntil([] { return false; }, milliseconds(200));
  EXPECT_FALSE(paintedAtSetUp.has_value()) << "a page that is not on screen starts no camera";
  // The empty window may have been painted already. Counting afresh from here means that a count
  // of 1 at set-up is a paint made after the page was put in the window.
  painted = 0;
  harness.show();
  harness.releaseFrames();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
  g_signal_handler_disconnect(clock, counted);
  ASSERT_TRUE(paintedAtSetUp.has_value());
  EXPECT_GE(*paintedAtSetUp, 1) << "the page was painted before the camera's set-up began";
  EXPECT_TRUE(harness.button("ostrel-snap-shutter").get_sensitive());
}

// The page with a frame in each presentation; the screenshot's text check sees every one.
TEST(DiroOstrelSnapPageTest, ThePageWithAFrameInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    CameraPageHarness<DiroOstrelSnapPage> harness(look);
    DiroOstrelSnapPage& page = harness.open();
    harness.releaseFrames();
    ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
    // Having a frame in the page doesn't mean that it has been drawn, so one more paint is run
    // before the picture is taken.
    testing::pumpFrame(harness.window().window());
    testing::saveScreenshot(harness.window().window(), look.screenshotName("ostrel-snap-360x720"));
  }
}

TEST(DiroOstrelSnapPageTest, AFailedPhotoSaysNothingWasOverwrittenAndKeepsTheShutter) {
  CameraPageHarness<DiroOstrelSnapPage> harness;
  harness.tools().addShellTool("chmod", "exit 1");
  DiroOstrelSnapPage& page = harness.open();
  harness.releaseFrames();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
  testing::press(harness.window(), "ostrel-snap-shutter");
  // Waits for the end of the work and not for the sentence, so a wrong sentence shows up as a
  // plain mismatch below instead of a timeout.
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the end of the save"));
  EXPECT_EQ(harness.status(), "Photo could not be saved. Nothing was overwritten.");
  EXPECT_TRUE(harness.button("ostrel-snap-shutter").get_sensitive());
}

// Frames the window paints in half a second of the main loop running by itself.
int framesPaintedWhileStill(Gtk::Window& window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  int frames = 0;
  const gulong painted = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* count) { ++*count; }), &frames);
  // The time here is real, not the manual clock's: the condition never holds, so the loop runs its
  // full 500 ms and paints only what the widgets themselves ask for.
  platform::pumpMainLoopUntil([] { return false; }, milliseconds(500));
  g_signal_handler_disconnect(clock, painted);
  return frames;
}

// A phone without a working camera: its set-up fails, or the stream ends before its first
// frame. The page says so where the user looks, and the Loading emblem, which would turn for
// ever since no frame can come, is gone and asks for no frames.
struct NoCameraCase {
  const char* what;
  const char* tool;     // the stand-in that fails once the test has seen the page starting
  std::string sentence;
};

// Runs one failure on either page: it sees the emblem turning, lets the chosen tool fail, then
// checks the sentence, the button and the stillness. The first look matters, because a page that
// never moved would pass the last check for the wrong reason.
template <class Page>
void expectANoCameraPageSaysSoAndStandsStill(const char* buttonKey, const NoCameraCase& failure) {
  SCOPED_TRACE(failure.what);
  // The emblem turns only while animations are on, as on the phone.
  struct AnimationsOn {
    // The setting belongs to the whole process, so the destructor turns it off again for the tests
    // that follow. Being declared before the harness, it also outlasts the page.
    AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
    ~AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
  } animationsOn;
  CameraPageHarness<Page> harness;
  const std::string dir = harness.tools().directory().string();
  // Replaces one tool with a script that hangs until "fail" exists, then writes a line to its
  // error output and exits with 1. When this is the stream's tool, the harness's wait for "go" is
  // replaced with it, so releaseFrames() isn't needed.
  harness.tools().addShellTool(failure.tool, "while [ ! -e '" + dir + "/fail' ]; do sleep 0.02; done\n"
                                             "echo 'no such device' >&2; exit 1");
  harness.open();
  // At 60 frames a second, half a second holds about 30 paints, so asking for more than 5 leaves
  // room for a slow machine.
  EXPECT_GT(framesPaintedWhileStill(harness.window().window()), 5) << "the emblem turns while the camera starts";
  std::ofstream(harness.tools().directory() / "fail") << "";
  ASSERT_TRUE(testing::pumpUntil([&] { return harness.status() == failure.sentence; }, "the failure sentence"));
  EXPECT_TRUE(testing::showsText(harness.window(), failure.sentence));
  EXPECT_FALSE(harness.button(buttonKey).get_sensitive());
  EXPECT_EQ(drawnFill(harness.button(buttonKey)), disabledFill(harness.button(buttonKey)))
      << "the button does not look as if it could be pressed";
  // A navigator or tab host that shows the page (again) shows every part not marked to stay hidden.
  harness.window().window().show_all();
  EXPECT_FALSE(testing::find(harness.window(), "camera-loading", ui::Reach::all).get_visible());
  // show_all() can itself cause a repaint. It is let through here so that it isn't counted as
  // movement in the next line, which still allows one late frame.
  testing::pumpFrame(harness.window().window());
  EXPECT_LE(framesPaintedWhileStill(harness.window().window()), 1) << "nothing moves, nothing is painted";
}

TEST(DiroOstrelSnapPageTest, ACameraThatCannotStartIsToldInTheStatusLineAndNothingTurns) {
  // The two sentences come about differently: a failed set-up gives a fixed text, while a stream
  // that ends adds the words the tool wrote to its error output.
  const NoCameraCase cases[] = {
      {"the set-up fails", "media-ctl", "Camera is unavailable. Close other camera apps and try again."},
      {"the stream ends at once", "gst-launch-1.0", "Camera stopped unexpectedly. no such device"},
  };
  for (const NoCameraCase& failure : cases) {
    expectANoCameraPageSaysSoAndStandsStill<DiroOstrelSnapPage>("ostrel-snap-shutter", failure);
  }
}

TEST(DiroVideoPageTest, AVideoCameraThatCannotStartIsToldInTheStatusLineAndNothingTurns) {
  const NoCameraCase cases[] = {
      {"the set-up fails", "media-ctl", "Video camera is unavailable. Close other camera apps and try again."},
      {"the stream ends at once", "gst-launch-1.0", "Camera stopped unexpectedly. no such device"},
  };
  for (const NoCameraCase& failure : cases) expectANoCameraPageSaysSoAndStandsStill<DiroVideoPage>("video-record", failure);
}

TEST(DiroVideoPageTest, TheCounterRunsOnTheClockAndBackgroundingSavesTheRecording) {
  CameraPageHarness<DiroVideoPage> harness;
  DiroVideoPage& page = harness.open();
  EXPECT_FALSE(harness.button("video-record").get_sensitive());
  EXPECT_EQ(drawnFill(harness.button("video-record")), disabledFill(page)) << "no camera can record yet";
  harness.releaseFrames();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
  EXPECT_EQ(harness.status(), "Ready \u00B7 480 \u00D7 640 \u00B7 10 fps");
  testing::pumpFrame(harness.window().window());
  EXPECT_NE(drawnFill(harness.button("video-record")), disabledFill(page)) << "the camera can record";

  // Backgrounding while not recording changes nothing.
  testing::reportWindowState(harness.window().window(), GDK_WINDOW_STATE_ICONIFIED);
  testing::pump();
  EXPECT_EQ(harness.status(), "Ready \u00B7 480 \u00D7 640 \u00B7 10 fps");
  testing::reportWindowState(harness.window().window(), GDK_WINDOW_STATE_FOCUSED);

  testing::press(harness.window(), "video-record");
  // recording() alone isn't enough to go on: the start must also have finished, or the next steps
  // would meet a page that is still busy.
  ASSERT_TRUE(testing::pumpUntil([&] { return page.recording() && !page.busy(); }, "the recording"));
  EXPECT_EQ(harness.status(), "Recording \u00B7 00:00");
  EXPECT_EQ(harness.button("video-record").get_tooltip_text(), "Stop recording");
  // The counter shows whole seconds passed, rounded down: 999 ms is still 00:00, one more makes
  // 1000 ms and 00:01, and a further 1000 ms gives 00:02.
  harness.advance(milliseconds(999));
  EXPECT_EQ(harness.status(), "Recording \u00B7 00:00");
  harness.advance(milliseconds(1));
  EXPECT_EQ(harness.status(), "Recording \u00B7 00:01");
  harness.advance(milliseconds(1000));
  EXPECT_EQ(harness.status(), "Recording \u00B7 00:02");

  testing::reportWindowState(harness.window().window(), GDK_WINDOW_STATE_ICONIFIED);
  // The clock stands two seconds later than at the start, yet the name ends in 000000: it is the
  // time the recording began, not the time it was saved.
  const std::string path = harness.home().path().string() + "/Videos/Ostrel Video/ostrel-video-20260101-000000.mp4";
  ASSERT_TRUE(testing::pumpUntil([&] { return harness.status() == "Saved to " + path; }, "the saved video"));
  EXPECT_FALSE(page.recording());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(harness.button("video-record").get_tooltip_text(), "Start recording");
  // If the counter were still running, these 3 seconds would bring it to 5.
  harness.advance(milliseconds(3000));
  EXPECT_EQ(page.seconds(), 2) << "the counter stopped";
}

TEST(DiroVideoPageTest, ACameraCrashDuringARecordingStopsTheCounterWithTheCamerasWords) {
  CameraPageHarness<DiroVideoPage> harness;
  DiroVideoPage& page = harness.open();
  harness.releaseFrames();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
  const std::string dir = harness.tools().directory().string();
  // Replaced only after the first frame, so the preview started normally and the new script is met
  // by the launch that the recording makes. It ends with an error once "crash" exists, which lets
  // the test choose the moment.
  harness.tools().addShellTool("gst-launch-1.0",
                               testing_camera::captureScript(harness.tools().directory(),
                                                             "while [ ! -e '" + dir + "/crash' ]; do sleep 0.02; done\n"
                                                             "echo 'boom' >&2; exit 1"));
  testing::press(harness.window(), "video-record");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.recording() && !page.busy(); }, "the recording"));
  std::ofstream(harness.tools().directory() / "crash") << "";
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.recording(); }, "the crash"));
  EXPECT_EQ(harness.status(), "Camera stopped unexpectedly. boom");
  EXPECT_EQ(harness.button("video-record").get_tooltip_text(), "Start recording");
  // Read after the crash and compared with itself, so the check is that the count stands still,
  // whatever its value.
  const int seconds = page.seconds();
  harness.advance(milliseconds(2000));
  EXPECT_EQ(page.seconds(), seconds);
}

TEST(DiroVideoPageTest, TheButtonWaitsWhileAStopRunsAndAFailedStopAsksForANewTry) {
  CameraPageHarness<DiroVideoPage> harness;
  // The video cannot be secured, and finalising it takes a moment.
  harness.tools().addShellTool("chmod", "exit 1");
  const std::string dir = harness.tools().directory().string();
  // Puts a 0.4 second sleep at the front of the script's trap, so that the stop lasts long enough
  // to be looked at. The 6 is the length of "trap '". If captureScript stopped containing that
  // text, find would return npos and replace would throw. The wait for "go" is repeated because
  // this script takes the place of the harness's own.
  harness.tools().addShellTool("gst-launch-1.0",
                               "while [ ! -e '" + dir + "/go' ]; do sleep 0.02; done\n" +
                                   testing_camera::captureScript(harness.tools().directory()).replace(
                                       testing_camera::captureScript(harness.tools().directory()).find("trap '"),
                                       6, "trap 'sleep 0.4; "));
  DiroVideoPage& page = harness.open();
  harness.releaseFrames();
  ASSERT_TRUE(testing::pumpUntil([&] { return page.frame().has_value(); }, "the first frame"));
  testing::press(harness.window(), "video-record");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.recording() && !page.busy(); }, "the recording"));
  // The same button now stops the recording. The checks that follow run at once, within the 0.4
  // seconds that the trap adds.
  testing::press(harness.window(), "video-record");
  EXPECT_TRUE(page.busy());
  EXPECT_FALSE(harness.button("video-record").get_sensitive()) << "a second press while the stop runs does nothing";
  EXPECT_EQ(drawnFill(harness.button("video-record")), disabledFill(page)) << "no longer the recording's red";
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the end of the stop"));
  EXPECT_EQ(harness.status(), "Video could not be recorded. Please try again.");
  EXPECT_FALSE(page.recording());
  EXPECT_TRUE(harness.button("video-record").get_sensitive()) << "the last frame is still shown";
  EXPECT_EQ(harness.button("video-record").get_tooltip_text(), "Start recording");
}

TEST(DiroVideoPageTest, DurationsAreMinutesAndSeconds) {
  // 125 is 2 * 60 + 5, so 02:05. The last two cases sit on either side of the two-digit limit:
  // 5999 is 99:59, and 6000 grows to three digits of minutes instead of wrapping or turning into
  // hours.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "00:00"}, {59, "00:59"}, {125, "02:05"}, {5999, "99:59"}, {6000, "100:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DiroVideoPage::duration(seconds), text) << seconds;
}

}  // namespace
}  // namespace diro::devices
