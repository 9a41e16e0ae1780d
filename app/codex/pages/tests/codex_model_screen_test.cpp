// The 3D model screen as the user meets it, against a scripted runner on one engine messenger
// and the loopback public library: what it sends and when, its failures and Retry, the
// readiness wait on the manual clock, gestures made with real touches, reduced motion, and
// the visibility that follows the route, the tab and the window.

#include "model_screen_fixture.h"

#include <diro/page_services/appearance.h>
#include <diro/testing/presentations.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/testing/window_input.h>
#include <diro/testing/window_state.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>

#include <memory>

namespace diro::codex {
namespace {

using engine::MessengerEndpoint;
using engine::MessengerSide;
using testing::modelUrl;
using testing::RunnerRecorder;
using Calls = std::vector<std::string>;
namespace screen = diro::testing;

// Collects what reaches the debug log under "DIRO_NATIVE_MODEL ".
class ModelLog {
 public:
  // A null domain means GLib's default log domain. GLib takes a plain function pointer, so the
  // lambda captures nothing and gets the object as `data`; the object must therefore stay at its
  // address while the handler is installed. Debug messages of that domain without the prefix are
  // dropped.
  ModelLog() {
    handler_ = g_log_set_handler(nullptr, G_LOG_LEVEL_DEBUG, [](const gchar*, GLogLevelFlags, const gchar* message,
                                                                gpointer data) {
      const std::string text = message;
      if (text.starts_with("DIRO_NATIVE_MODEL ")) static_cast<ModelLog*>(data)->lines.push_back(text);
    }, this);
  }
  // GLib holds a raw pointer to this object, so the handler has to go before `lines` does.
  ~ModelLog() { g_log_remove_handler(nullptr, handler_); }
  std::vector<std::string> lines;

 private:
  guint handler_ = 0;
};

// This is a setting of the whole process, not of one window, so a test that turns it off affects
// the later ones until it is turned on again.
void setAnimations(bool enabled) { Gtk::Settings::get_default()->property_gtk_enable_animations() = enabled; }

// The members are in dependency order: the channel and the recorder are built on the messenger,
// and the window on the clock in `models`. Destruction runs the other way, so the window goes
// first, while the clock and the messenger still exist.
class CodexModelScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAnimations(true);
    models.putCube("lamp");
    models.putCube("ship");
    DiroCodexModelChannel::instance().listen(MessengerEndpoint(messenger, MessengerSide::application));
  }
  void TearDown() override {
    // Restored here as well as in the tests, because a failed ASSERT leaves a test before its own
    // restoring line.
    setAnimations(true);
    // The last closing messages reach the runner while its messenger still exists.
    screen::pump();
  }

  // The name picks both the address and the title. Only "lamp" and "ship" have a file from the
  // start; another name gives an address the library answers with 404 until putCube() adds it.
  std::unique_ptr<DiroCodexModelScreen> screenOf(const std::string& name = "lamp") {
    return std::make_unique<DiroCodexModelScreen>(modelUrl(name), "The " + name, models.dependencies());
  }
  // Shows `page` and waits until the runner was told to show it.
  void showAndOpen(Gtk::Widget& page, DiroCodexModelScreen& screen) {
    window.show(page);
    // "visibility" is sent after an accepted open, so one such call proves both steps. A failing
    // ASSERT here leaves only this helper, and the test goes on after the call.
    ASSERT_TRUE(screen::pumpUntil([&] { return !runner.of("visibility").empty(); }, "the view was opened and shown"));
  }
  // Goes through `runner.calls`, which keeps the whole recording, so messages already consumed by
  // take() appear in the failure text too.
  std::string everything() {
    std::string all;
    for (const auto& call : runner.calls) all += call.brief() + "; ";
    return all;
  }
  bool shows(const std::string& text) { return screen::showsText(window.window(), text); }

  testing::ModelLibrary models;
  engine::BinaryMessenger messenger;
  engine::MethodChannel runnerChannel{MessengerEndpoint(messenger, MessengerSide::native),
                                      DiroCodexModelChannel::kChannel};
  // take() hands out the short forms of the calls since the previous take(), while `calls` and
  // of() go on counting from the start. The waits in the tests therefore use running totals.
  RunnerRecorder runner{runnerChannel};
  screen::TestWindow window{360, 720, models.clock};
};

TEST_F(CodexModelScreenTest, AGoodRunOpensTheResolvedFileAtTheViewportAndClearsTheTextOnReady) {
  // The local `screen` does not hide the namespace alias of the same name: in `screen::` C++ looks
  // up only namespaces and types, so both can be used side by side.
  auto screen = screenOf();
  window.show(*screen);
  // The first texts: preparing while the model downloads, then opening.
  EXPECT_TRUE(shows(DiroCodexModelScreen::kPreparing) || shows(DiroCodexModelScreen::kOpening));
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.calls.size() >= 2; }, "open and visibility"));
  const std::int64_t owner = screen->owner();
  EXPECT_EQ(runner.take(), (Calls{"open " + std::to_string(owner), "visibility " + std::to_string(owner) + " true"}));

  const testing::RunnerCall& open = runner.calls[0];
  const engine::EncodableValue* path = open.arguments.find(std::string("path"));
  ASSERT_TRUE(path && path->is<std::string>());
  // The runner gets a path on the disk, not the address: the file in which the cache keeps this
  // model.
  EXPECT_EQ(path->get<std::string>(), models.cache.cacheFileOf(modelUrl("lamp")).string());
  // The rectangle is the viewport's, in window coordinates: under the bar, to the bottom.
  Gtk::Widget& box = screen::find(window.window(), "artifact-model-viewport-box");
  int x = -1, y = -1;
  ASSERT_TRUE(box.translate_coordinates(window.window(), 0, 0, x, y));
  EXPECT_EQ(open.number("x"), x);
  EXPECT_EQ(open.number("y"), y);
  // The bar takes at least 48 px at the top, so a smaller y would put the native view over it.
  EXPECT_GE(open.number("y"), 48);
  EXPECT_EQ(open.number("width"), 360);
  // Position and height together must end exactly at the bottom of the 720 px window; for example,
  // y = 48 would need a height of 672.
  EXPECT_EQ(open.number("y") + open.number("height"), 720);
  EXPECT_TRUE(shows(DiroCodexModelScreen::kOpening));

  testing::reportState(runnerChannel, owner, "ready");
  EXPECT_EQ(screen->status(), "");
  // The text widget stays in the tree and is only hidden, so it is looked up with Reach::all
  // before its visibility is checked.
  EXPECT_FALSE(screen::find(window.window(), "artifact-model-viewport-text", ui::Reach::all).get_visible());
  // Once ready the readiness wait is over: the view stays.
  models.clock.advance(DiroCodexModelScreen::kReadinessWait * 2);
  EXPECT_EQ(screen->status(), "");

  // Reset, and a rotation that stops itself after ten seconds.
  screen::press(window.window(), "artifact-model-reset");
  auto& rotate = screen::find<Gtk::Button>(window.window(), "artifact-model-rotate");
  EXPECT_EQ(rotate.get_tooltip_text(), "Rotate for 10 seconds");
  screen::press(rotate);
  EXPECT_EQ(rotate.get_tooltip_text(), "Rotation stops automatically");
  // Stopping one millisecond short and then adding it pins the end of the rotation to kRotation
  // exactly, neither earlier nor later.
  models.clock.advance(DiroCodexModelScreen::kRotation - platform::Milliseconds(1));
  EXPECT_EQ(rotate.get_tooltip_text(), "Rotation stops automatically");
  models.clock.advance(platform::Milliseconds(1));
  EXPECT_EQ(rotate.get_tooltip_text(), "Rotate for 10 seconds");
  screen::pump();
  const std::string o = std::to_string(owner);
  // One press of rotate gives two messages: "spin true" at once, and "spin false" from the timer
  // without another press.
  EXPECT_EQ(runner.take(), (Calls{"reset " + o, "spin " + o + " true", "spin " + o + " false"}));
  EXPECT_EQ(models.library.fileRequests().size(), 1u);
}

TEST_F(CodexModelScreenTest, UnsupportedAddressesShowOneSentenceWithoutRetryAndSendNothing) {
  const std::string folder = "https://" + models.library.libraryHost() + "/artifacts/models/";
  // Each address breaks one condition. The first is 241 characters long in all: the folder, as
  // many 'a' as are still needed, and the 4 of ".glb". The second has another host, the third
  // another extension.
  for (const std::string& url : {folder + std::string(241 - folder.size() - 4, 'a') + ".glb",
                                 std::string("https://elsewhere.invalid/artifacts/models/lamp.glb"),
                                 folder + "lamp.gltf"}) {
    SCOPED_TRACE(url);
    auto screen = std::make_unique<DiroCodexModelScreen>(url, "Lamp", models.dependencies());
    window.show(*screen);
    // Two frames are run so that a download or an open put off to a later frame would show up in
    // the checks after the loop.
    screen::pumpFrame(*screen);
    screen::pumpFrame(*screen);
    EXPECT_TRUE(shows(DiroCodexModelScreen::kUnsupported));
    // A retry would meet the same unsupported address, so none is offered.
    EXPECT_EQ(screen::maybeFind(window.window(), "artifact-model-retry"), nullptr);
    EXPECT_FALSE(screen::find<Gtk::Button>(window.window(), "artifact-model-reset").get_sensitive());
  }
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_TRUE(models.library.fileRequests().empty());
}

TEST_F(CodexModelScreenTest, RefusalsShowTheirSentenceAndRetryOpensUnderANewOwner) {
  ModelLog log;
  // Only "open" is refused. The "close" that follows gets a normal answer, so the test sees one
  // failure and not two.
  runner.answerWith([](const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == "open") {
      result.error("busy", "Another model view is active");
    } else {
      result.success();
    }
  });
  auto screen = screenOf();
  window.show(*screen);
  ASSERT_TRUE(screen::pumpUntil([&] { return shows(DiroCodexModelScreen::kOpenFailed); }, "the refusal"));
  screen::pump();
  // Kept as text now, because the retry gives the screen another owner number.
  const std::string first = std::to_string(screen->owner());
  // Nothing was opened, so only "close" follows.
  EXPECT_EQ(runner.take(), (Calls{"open " + first, "close " + first}));
  // Only the short code is logged, not the sentence that the runner sent along with it.
  EXPECT_EQ(log.lines, Calls{"DIRO_NATIVE_MODEL busy"});
  EXPECT_FALSE(screen::find<Gtk::Button>(window.window(), "artifact-model-rotate").get_sensitive());

  // An empty function puts the recorder back to answering every call with success.
  runner.answerWith({});
  screen::press(window.window(), "artifact-model-retry");
  // A running total again: "open" and "close" of the refused attempt, then "open" and "visibility"
  // of the second.
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.calls.size() >= 4; }, "the second open"));
  const std::string second = std::to_string(screen->owner());
  EXPECT_NE(first, second);
  EXPECT_EQ(runner.take(), (Calls{"open " + second, "visibility " + second + " true"}));
  EXPECT_TRUE(shows(DiroCodexModelScreen::kOpening));
  // The model was resolved again from the disk, not the network.
  EXPECT_EQ(models.library.fileRequests().size(), 1u);

  // Without a handler on the channel the viewer is missing altogether.
  screen.reset();
  auto alone = screenOf("ship");
  // The screen exists already but talks to the runner only after it is shown, so removing the
  // handler at this point is early enough.
  runner.removeHandler();
  window.show(*alone);
  ASSERT_TRUE(screen::pumpUntil([&] { return shows(DiroCodexModelScreen::kNoViewer); }, "no viewer"));
  // A missing viewer still offers Retry, unlike an unsupported address.
  EXPECT_NE(screen::maybeFind(window.window(), "artifact-model-retry"), nullptr);
}

TEST_F(CodexModelScreenTest, AModelThatCannotBePreparedOffersRetryAndTalksToNobody) {
  auto screen = screenOf("missing");
  window.show(*screen);
  ASSERT_TRUE(screen::pumpUntil([&] { return shows(DiroCodexModelScreen::kPrepareFailed); }, "the 404"));
  // The runner hears only of a model that is ready on the disk; a failed download sends neither
  // "open" nor "close".
  EXPECT_TRUE(runner.calls.empty());
  // The same address now has a file, so the retry succeeds only if it asks the library again
  // instead of keeping the 404.
  models.putCube("missing");
  screen::press(window.window(), "artifact-model-retry");
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.of("open").size() == 1; }, "the open after the retry"));
}

TEST_F(CodexModelScreenTest, StatesOfOtherOwnersAreIgnoredAndNoReadyInEightSecondsFails) {
  ModelLog log;
  auto screen = screenOf();
  showAndOpen(*screen, *screen);
  const std::int64_t owner = screen->owner();
  // Three reports that must change nothing: a failure for a lower owner number, a "ready" for a
  // higher one, and a state of the right owner that is neither "ready" nor an error.
  testing::reportState(runnerChannel, owner - 1, "error:gpu");
  testing::reportState(runnerChannel, owner + 1, "ready");
  testing::reportState(runnerChannel, owner, "drawing");
  EXPECT_EQ(screen->status(), DiroCodexModelScreen::kOpening);

  // One millisecond before the limit the screen still waits, and the next one fails it. The
  // reports above must not have restarted or ended the wait.
  models.clock.advance(DiroCodexModelScreen::kReadinessWait - platform::Milliseconds(1));
  EXPECT_EQ(screen->status(), DiroCodexModelScreen::kOpening);
  models.clock.advance(platform::Milliseconds(1));
  EXPECT_TRUE(shows(DiroCodexModelScreen::kViewFailed));
  // The runner reported no error for this owner; the screen makes this code itself when the wait
  // runs out.
  EXPECT_EQ(log.lines, Calls{"DIRO_NATIVE_MODEL error:readiness-timeout"});
  screen::pump();
  // Drops what the timed-out attempt sent, so that the next take() starts with the second "open".
  runner.take();

  // A state error of the current owner fails the screen as well; later states change nothing.
  screen::press(window.window(), "artifact-model-retry");
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.of("open").size() == 2; }, "the second open"));
  screen::pump();
  const std::string second = std::to_string(screen->owner());
  testing::reportState(runnerChannel, screen->owner(), "error:texture");
  EXPECT_TRUE(shows(DiroCodexModelScreen::kViewFailed));
  // A failed attempt is final for its owner. A late "ready" must not clear the failure text, since
  // the view is being closed.
  testing::reportState(runnerChannel, screen->owner(), "ready");
  EXPECT_TRUE(shows(DiroCodexModelScreen::kViewFailed));
  EXPECT_EQ(log.lines.back(), "DIRO_NATIVE_MODEL error:texture");
  screen::pump();
  // After a failure the view is closed straight away, without a "visibility false" before it;
  // disposing an opened screen does hide first.
  EXPECT_EQ(runner.take(), (Calls{"open " + second, "visibility " + second + " true", "close " + second}));
  // The failed session was closed once: going away sends nothing more.
  screen.reset();
  screen::pump();
  EXPECT_TRUE(runner.take().empty());
}

TEST_F(CodexModelScreenTest, TouchesDragPinchInStepsOfAtMostAQuarterAndDoubleTapResets) {
  auto screen = screenOf();
  showAndOpen(*screen, *screen);
  screen::pump();
  runner.take();
  const std::string o = std::to_string(screen->owner());
  Gtk::Widget& viewport = screen::find(window.window(), "artifact-model-viewport");
  using diro::testing::TouchPhase;

  // One finger drags.
  screen::swipe(viewport, 1, {100, 300}, {130, 340}, 1000, 100, 2);
  screen::pump();
  Calls calls = runner.take();
  ASSERT_FALSE(calls.empty());
  // How many "drag" messages the swipe becomes is left open. Their sum has to be the whole way,
  // 130 - 100 = 30 and 340 - 300 = 40, so nothing may be lost at the start or between steps.
  double dx = 0, dy = 0;
  // The short form of a drag carries only the method and the owner, so the distances are read from
  // the full calls.
  for (const testing::RunnerCall& call : runner.calls) {
    if (call.method == "drag") dx += call.number("dx"), dy += call.number("dy");
  }
  EXPECT_DOUBLE_EQ(dx, 30);
  EXPECT_DOUBLE_EQ(dy, 40);
  EXPECT_EQ(calls[0], "drag " + o);

  // Two fingers 100 apart: a spread of 100.1 is jitter, 200 is a doubling, sent as 1.25.
  screen::touch(viewport, TouchPhase::begin, 2, {100, 300}, 2000);
  screen::touch(viewport, TouchPhase::begin, 3, {200, 300}, 2010);
  // 100.1 / 100 is a factor of 1.001, too small to send. The base stays at 100, so the next update
  // is measured from there.
  screen::touch(viewport, TouchPhase::update, 3, {200.1, 300}, 2020);
  screen::pump();
  EXPECT_TRUE(runner.take().empty());
  // 200 / 100 = 2 is above the largest step and goes out as 1.25.
  screen::touch(viewport, TouchPhase::update, 3, {300, 300}, 2030);
  screen::pump();
  EXPECT_EQ(runner.take(), Calls{"zoom " + o + " 1.25"});
  // Steps are measured from the last one sent: the doubled spread.
  screen::touch(viewport, TouchPhase::update, 3, {305, 300}, 2035);
  screen::pump();
  EXPECT_EQ(runner.take(), Calls{"zoom " + o + " 1.025"});
  // Back to 50 quarters it, sent as 0.8.
  screen::touch(viewport, TouchPhase::update, 3, {150, 300}, 2040);
  screen::touch(viewport, TouchPhase::end, 3, {150, 300}, 2050);
  screen::touch(viewport, TouchPhase::end, 2, {100, 300}, 2060);
  screen::pump();
  EXPECT_EQ(runner.take(), Calls{"zoom " + o + " 0.8"});

  // Two quick taps reset the view; two slow ones do not.
  for (std::uint32_t gap : {600u, 200u}) {
    const std::uint32_t start = 5000 + gap * 10;
    screen::touch(viewport, TouchPhase::begin, 4, {180, 400}, start);
    screen::touch(viewport, TouchPhase::end, 4, {180, 400}, start + 40);
    screen::touch(viewport, TouchPhase::begin, 5, {182, 401}, start + 40 + gap);
    screen::touch(viewport, TouchPhase::end, 5, {182, 401}, start + 80 + gap);
    screen::pump();
    EXPECT_EQ(runner.take(), gap < 300 ? Calls{"reset " + o} : Calls{}) << gap;
  }
}

TEST_F(CodexModelScreenTest, ReducedMotionDisablesRotationAndStopsASpin) {
  auto screen = screenOf();
  showAndOpen(*screen, *screen);
  testing::reportState(runnerChannel, screen->owner(), "ready");
  screen::pump();
  runner.take();
  const std::string o = std::to_string(screen->owner());
  auto& rotate = screen::find<Gtk::Button>(window.window(), "artifact-model-rotate");
  screen::press(rotate);
  screen::pump();
  EXPECT_EQ(runner.take(), Calls{"spin " + o + " true"});
  setAnimations(false);
  // The change of the setting reaches the screen through the main loop, so the test waits for the
  // button instead of checking it at once.
  ASSERT_TRUE(screen::pumpUntil([&] { return !rotate.get_sensitive(); }, "rotation disabled"));
  screen::pump();
  // Disabling the button is not enough: a spin already running on the runner has to be stopped by
  // its own message.
  EXPECT_EQ(runner.take(), Calls{"spin " + o + " false"});
  EXPECT_EQ(rotate.get_tooltip_text(), "Rotate for 10 seconds");
  // The stopped rotation's timer is gone: nothing more at ten seconds.
  models.clock.advance(DiroCodexModelScreen::kRotation);
  screen::pump();
  EXPECT_TRUE(runner.take().empty()) << everything();
  setAnimations(true);
  ASSERT_TRUE(screen::pumpUntil([&] { return rotate.get_sensitive(); }, "rotation enabled again"));
}

TEST_F(CodexModelScreenTest, ACoveringRouteAndTheBackgroundHideTheViewAndComingBackShowsItWithoutOpening) {
  ui::Navigator navigator;
  auto owned = screenOf();
  // The route takes ownership of the screen, so a plain pointer is kept for reading its state. It
  // stays valid because this route is not popped.
  DiroCodexModelScreen* screen = owned.get();
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned), ui::RouteSettings{"model", {}}));
  showAndOpen(navigator, *screen);
  screen::pump();
  runner.take();
  const std::string o = std::to_string(screen->owner());

  auto over = std::make_unique<Gtk::Label>("Over");
  over->show();
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(over), ui::RouteSettings{"over", {}}));
  // Counts over the whole recording: 1 is the first showing, 2 and 3 are the covering route coming
  // and going, 4 and 5 the window leaving and returning.
  auto visibilities = [&](std::size_t count) { return runner.of("visibility").size() >= count; };
  ASSERT_TRUE(screen::pumpUntil([&] { return visibilities(2); }, "hidden under the route"));
  navigator.pop();
  ASSERT_TRUE(screen::pumpUntil([&] { return visibilities(3); }, "shown again"));
  screen::pump();
  // The same owner appears in both messages and there is no "open": a view that was merely hidden
  // is still this screen's and need not load again.
  EXPECT_EQ(runner.take(), (Calls{"visibility " + o + " false", "visibility " + o + " true"}));

  screen::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  ASSERT_TRUE(screen::pumpUntil([&] { return visibilities(4); }, "hidden in the background"));
  // This state lacks the iconified flag, which the screen has to take as being in the foreground
  // again.
  screen::reportWindowState(window.window(), GDK_WINDOW_STATE_FOCUSED);
  ASSERT_TRUE(screen::pumpUntil([&] { return visibilities(5); }, "shown in the foreground"));
  screen::pump();
  EXPECT_EQ(runner.take(), (Calls{"visibility " + o + " false", "visibility " + o + " true"}));
}

TEST_F(CodexModelScreenTest, AMetricsChangeSendsResizeAndASmallViewportSendsNothingUntilItGrows) {
  // Something above the page leaves it too little room for a viewport of 200 by 200.
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label above("Above the artifact");
  // Of the 720 px, 220 remain, and the bar takes at least 48 of them. At most 172 are left for the
  // viewport, below the 200 it needs.
  above.set_size_request(-1, 500);
  auto screen = screenOf();
  column.pack_start(above, Gtk::PACK_SHRINK);
  column.pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
  // The test brings its own metrics so that it can change them later while the window keeps its
  // size.
  ui::MediaQuery media(ui::MediaQueryData{.width = 360, .height = 720});
  ui::ScopeAttachment attached = media.attachTo(column);
  window.show(column);
  // The model is already resolved and the text says opening, though nothing has been sent: the
  // open waits for a large enough rectangle.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen->status() == DiroCodexModelScreen::kOpening; }, "resolved"));
  for (int i = 0; i < 4; ++i) screen::pumpFrame(*screen);
  EXPECT_TRUE(runner.calls.empty()) << everything();

  // Gives the 500 px back. The screen must notice its new size by itself, since nobody presses
  // anything.
  above.hide();
  ASSERT_TRUE(screen::pumpUntil([&] { return !runner.of("visibility").empty(); }, "opened once big enough"));
  screen::pump();
  const std::string o = std::to_string(screen->owner());
  EXPECT_EQ(runner.take(), (Calls{"open " + o, "visibility " + o + " true"}));

  // A metrics change sends "resize" even when the rectangle stays as it was.
  media.update(ui::MediaQueryData{.width = 360, .height = 720, .viewInsets = {.bottom = 1}});
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.calls.size() >= 3; }, "resized"));
  EXPECT_EQ(runner.take(), Calls{"resize " + o});
  EXPECT_EQ(runner.calls.back().number("height") + runner.calls.back().number("y"), window.window().get_allocated_height());
  // A sync with an unchanged rectangle sends nothing.
  screen::reportWindowState(window.window(), GDK_WINDOW_STATE_FOCUSED);
  for (int i = 0; i < 3; ++i) screen::pumpFrame(*screen);
  EXPECT_TRUE(runner.take().empty());
  // A new window size moves the view.
  window.window().resize(360, 700);
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.calls.size() >= 4 && window.window().get_allocated_height() == 700; },
                                "resized with the window"));
  EXPECT_EQ(runner.take(), Calls{"resize " + o});
  EXPECT_EQ(runner.calls.back().number("height") + runner.calls.back().number("y"), window.window().get_allocated_height());
  // Compares the last two "resize" calls: with the window 20 px lower the height has to be a new
  // one, not a repeat of the old rectangle.
  EXPECT_NE(runner.calls.back().number("height"), runner.calls[runner.calls.size() - 2].number("height"));
  // The screen belongs to its unique_ptr and not to the column, so it is taken out before both are
  // destroyed.
  column.remove(*screen);
}

TEST_F(CodexModelScreenTest, DisposingWhileOpenIsOutstandingSendsClose) {
  std::unique_ptr<engine::MethodResult> held;
  // The open stays unanswered: the handler keeps its result.
  runnerChannel.setMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const engine::EncodableMap* map = call.arguments.getIf<engine::EncodableMap>();
    // This handler replaces the recorder's own, so it has to enter the calls itself for take() and
    // of() to see them.
    runner.calls.push_back({call.method, map ? *map : engine::EncodableMap{}});
    if (call.method == "open") {
      held = std::move(result);
    } else {
      result->success();
    }
  });
  auto screen = screenOf();
  window.show(*screen);
  ASSERT_TRUE(screen::pumpUntil([&] { return held != nullptr; }, "the open on its way"));
  const std::string o = std::to_string(screen->owner());
  screen.reset();
  screen::pump();
  // The answer arrives when the screen is already gone, so whatever handles it must not touch the
  // screen any more.
  held->success();
  held.reset();
  screen::pump();
  // No "visibility" appears between the two: the view was never shown, so there is nothing to
  // hide, but the runner may have opened it and must be told to close.
  EXPECT_EQ(runner.take(), (Calls{"open " + o, "close " + o}));

  // Disposing an opened screen hides its view, then closes it; a refused hiding skips the close.
  runner.record();
  for (bool hidingRefused : {false, true}) {
    runner.answerWith([hidingRefused](const engine::MethodCall& call, engine::MethodResult& result) {
      // Only hiding is refused. Opening and showing succeed, so both rounds reach the same opened
      // state before the screen is disposed.
      if (hidingRefused && call.method == "visibility" && !call.arguments.member("visible")->get<bool>()) {
        result.error("visible", "A boolean is required");
      } else {
        result.success();
      }
    });
    auto opened = screenOf();
    // The recording keeps growing over both rounds, so the wait is for one call more than there
    // were.
    const std::size_t before = runner.of("visibility").size();
    window.show(*opened);
    ASSERT_TRUE(screen::pumpUntil([&] { return runner.of("visibility").size() == before + 1; }, "opened"));
    screen::pump();
    runner.take();
    const std::string owner = std::to_string(opened->owner());
    opened.reset();
    // The close waits for the answer to the hiding, so the messages go out one after the other;
    // the second pump leaves room for the later one.
    screen::pump();
    screen::pump();
    Calls expected{"visibility " + owner + " false"};
    if (!hidingRefused) expected.push_back("close " + owner);
    EXPECT_EQ(runner.take(), expected) << hidingRefused;
  }
}

TEST_F(CodexModelScreenTest, TwoScreensInTwoTabsEachTakeTheViewBackWhenShownAgain) {
  Gtk::Stack tabs;
  auto lamp = screenOf("lamp");
  auto ship = screenOf("ship");
  tabs.add(*lamp, "lamp");
  tabs.add(*ship, "ship");
  tabs.set_visible_child("lamp");
  showAndOpen(tabs, *lamp);
  screen::pump();
  runner.take();
  // Stored as text because the lamp screen gets another owner later in this test.
  const std::string a = std::to_string(lamp->owner());

  tabs.set_visible_child("ship");
  // The third "visibility" in all: lamp shown, lamp hidden, ship shown.
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.of("visibility").size() >= 3; }, "the second tab shown")) << everything();
  screen::pump();
  const std::string b = std::to_string(ship->owner());
  // The leaving tab hides its view before the other opens. The runner has one view, and the
  // accepted open of b makes b its owner.
  EXPECT_EQ(runner.take(), (Calls{"visibility " + a + " false", "open " + b, "visibility " + b + " true"}));

  // Back on the first tab: its old owner counts for nothing on the runner now, so it opens anew.
  tabs.set_visible_child("lamp");
  ASSERT_TRUE(screen::pumpUntil([&] { return runner.of("visibility").size() >= 5; }, "the first tab again"));
  screen::pump();
  const std::string renewed = std::to_string(lamp->owner());
  // Unlike the covering route, where nobody else opened and the owner was kept, here ship took the
  // view. The lamp therefore needs a new number and a full open.
  EXPECT_NE(renewed, a);
  EXPECT_EQ(runner.take(), (Calls{"visibility " + b + " false", "open " + renewed, "visibility " + renewed + " true"}));
  // The states of each owner reach its own screen.
  testing::reportState(runnerChannel, lamp->owner(), "ready");
  EXPECT_EQ(lamp->status(), "");
  // Nobody reported "ready" for the ship's owner, so its text must stay even though the lamp's is
  // cleared.
  EXPECT_EQ(ship->status(), DiroCodexModelScreen::kOpening);
  // The stack does not own the two screens, so they leave it before their unique_ptrs destroy
  // them.
  tabs.remove(*lamp);
  tabs.remove(*ship);
}

// Outside a dashboard palette the screen's ground and bar take the appearance's colour, and
// follow a change of the appearance while the screen is open; the title's one line is 1.2
// times its 22 px high.
TEST_F(CodexModelScreenTest, TheGroundFollowsTheAppearanceWhileOpenAndTheTitleKeepsItsLineHeight) {
  // Without a viewer the screen settles on its failure sentence, which gives a still page whose
  // pixels can be sampled.
  runner.removeHandler();
  page_services::DiroAppearanceController appearance(page_services::DiroAppearance::dream);
  Gtk::Box root;
  ui::ScopeAttachment scope = page_services::DiroAppearanceScope::attach(root, appearance);
  auto page = screenOf();
  root.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
  window.show(root);
  ASSERT_TRUE(screen::pumpUntil([&] { return shows(DiroCodexModelScreen::kNoViewer); }, "no viewer"));
  // The point is given relative to the named widget, while drawnPixel() reads the window, so it is
  // translated first. Looking the widget up on each call keeps the sample right if it has moved.
  auto drawnAt = [&](const char* key, int x, int y) {
    Gtk::Widget& widget = screen::find(window.window(), key);
    int inWindowX = 0, inWindowY = 0;
    widget.translate_coordinates(window.window(), x, y, inWindowX, inWindowY);
    return screen::drawnPixel(window.window(), inWindowX, inWindowY);
  };
  // The ground beside the failure sentence, and the bar beside its title.
  const auto ground = [&] { return drawnAt("artifact-model-message", 2, 2); };
  EXPECT_EQ(ground(), 0xFF090D1Au);
  EXPECT_EQ(drawnAt("diro-app-bar", 4, 4), 0xFF090D1Au);
  // The screen is neither rebuilt nor shown again; one frame after the change both colours have to
  // be the new ones.
  appearance.setValue(page_services::DiroAppearance::awake);
  screen::pumpFrame(window.window());
  EXPECT_EQ(ground(), 0xFF0C1715u) << "the awake ground while the screen stays open";
  EXPECT_EQ(drawnAt("diro-app-bar", 4, 4), 0xFF0C1715u);

  auto& title = screen::find<Gtk::Label>(window.window(), "artifact-model-title");
  int width = 0, height = 0;
  // Measures the text layout and not the label's allocation, which could include extra room from
  // the bar. The size comes in whole pixels, hence the tolerance of 1 around 26.4.
  title.get_layout()->get_pixel_size(width, height);
  EXPECT_NEAR(height, 22 * 1.2, 1) << "one line of 26.4 px";
  root.remove(*page);
}

TEST_F(CodexModelScreenTest, TheFailureReadsInTheCodexThemeAndInEveryPresentation) {
  runner.removeHandler();
  {
    Gtk::Box root;
    testing::PlainTheme plain(root);
    auto screen = screenOf();
    root.pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
    window.show(root);
    ASSERT_TRUE(screen::pumpUntil([&] { return shows(DiroCodexModelScreen::kNoViewer); }, "no viewer"));
    screen::saveScreenshot(window.window(), "codex-model-failed-360x720");
    root.remove(*screen);
  }
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Each presentation gets a window of its own, so nothing drawn or styled for the previous one
    // reaches its screenshot.
    screen::TestWindow presentedWindow(360, 720, models.clock);
    Gtk::Box root;
    screen::Presented presented(root, look);
    auto screen = screenOf();
    root.pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
    presentedWindow.show(root);
    // The fixture's shows() searches only the fixture's window, so the text is looked up in this
    // one directly.
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::showsText(presentedWindow.window(), DiroCodexModelScreen::kNoViewer); },
                                  "no viewer"));
    // The file name is made from the presentation, so the loop does not write over its own
    // pictures.
    screen::saveScreenshot(presentedWindow.window(), look.screenshotName("codex-model-failed-presented-360x720"));
    root.remove(*screen);
  }
}

}  // namespace
}  // namespace diro::codex
