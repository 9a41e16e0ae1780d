// The 3D model screen with the runner's real model viewer beside it on one engine messenger,
// laid over the window as the runner lays it, drawn by Mesa's software renderer: a model
// reaches "ready", the viewer sits on the viewport and follows it, leaving and coming back
// to a tab hides and shows it without a new "open", disposing during "open" closes it, and two
// screens in two tabs each get their own model back.

#include "model_screen_fixture.h"

#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>

#include "diro_engine/engine_view.h"
#include "native_model.h"
#include "native_model_bridge.h"

#include <gtest/gtest.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <array>
#include <memory>

namespace diro::codex {
namespace {

using testing::modelUrl;
namespace screen = diro::testing;

// A window like the runner's: the application's content in an overlay on which the model
// viewer is registered, with the engine view whose messenger the two sides share.
class ViewerWindow {
 public:
  explicit ViewerWindow(testing::ModelLibrary& models) : window(360, 720, models.clock) {
    engine::EngineProject project;
    project.applicationLibraryPath = "/nonexistent/libshell_app.so";
    view_ = engine::EngineView::create(project);
    g_object_ref_sink(view_->widget());
    overlay.add(content);
    diro_native_model_register(window.window().gobj(), overlay.gobj(), view_);
    DiroCodexModelChannel::instance().listen(
        engine::MessengerEndpoint(view_->messenger(), engine::MessengerSide::application));
  }
  ~ViewerWindow() {
    // The closing messages of the screens already gone reach the viewer before it goes.
    screen::pump();
    gtk_widget_destroy(view_->widget());
    g_object_unref(view_->widget());
    screen::pump();
  }

  model::NativeModel& viewer() { return *model::native_model_of(window.window().gobj()); }
  // Where the GL surface sits in the window.
  std::array<int, 4> placement() {
    GtkWidget* area = viewer().area;
    int x = -1, y = -1;
    if (!area || !gtk_widget_translate_coordinates(area, GTK_WIDGET(window.window().gobj()), 0, 0, &x, &y)) {
      return {-1, -1, -1, -1};
    }
    return {x, y, gtk_widget_get_allocated_width(area), gtk_widget_get_allocated_height(area)};
  }
  std::array<int, 4> viewport() {
    Gtk::Widget& box = screen::find(window.window(), "artifact-model-viewport-box", ui::Reach::all);
    int x = -1, y = -1;
    box.translate_coordinates(window.window(), 0, 0, x, y);
    return {x, y, box.get_allocated_width(), box.get_allocated_height()};
  }
  // The colour drawn in the middle of the GL surface.
  guint32 centre() {
    const auto [x, y, width, height] = placement();
    GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gtk_widget_get_window(GTK_WIDGET(window.window().gobj())),
                                                   x + width / 2, y + height / 2, 1, 1);
    if (!pixels) return 0;
    const guchar* p = gdk_pixbuf_get_pixels(pixels);
    const guint32 rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    g_object_unref(pixels);
    return rgb;
  }

  screen::TestWindow window;
  Gtk::Overlay overlay;
  Gtk::Box content{Gtk::ORIENTATION_VERTICAL};

 private:
  engine::EngineView* view_ = nullptr;
};

bool reddish(guint32 rgb) { return ((rgb >> 16) & 0xFF) > 120 && ((rgb >> 8) & 0xFF) < 100; }
bool greenish(guint32 rgb) { return ((rgb >> 8) & 0xFF) > 120 && ((rgb >> 16) & 0xFF) < 100; }

class CodexModelViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    models.putCube("lamp");
    models.putCube("ship", {30, 200, 40});
  }
  std::unique_ptr<DiroCodexModelScreen> screenOf(const std::string& name) {
    return std::make_unique<DiroCodexModelScreen>(modelUrl(name), "The " + name, models.dependencies());
  }

  testing::ModelLibrary models;
};

TEST_F(CodexModelViewerTest, AModelBecomesReadyOnTheViewportAndATabSwitchOnlyHidesAndShowsIt) {
  ViewerWindow frame(models);
  testing::PlainTheme plain(frame.content);
  auto screen = screenOf("lamp");
  Gtk::Stack tabs;
  Gtk::Label other("Another tab");
  tabs.add(*screen, "model");
  tabs.add(other, "other");
  tabs.set_visible_child("model");
  frame.content.pack_start(tabs, Gtk::PACK_EXPAND_WIDGET);
  frame.window.show(frame.overlay);
  ASSERT_TRUE(screen::pumpUntil([&] { return screen->status().empty(); }, "the viewer reported ready", std::chrono::seconds(20)));
  EXPECT_FALSE(screen::find(frame.window.window(), "artifact-model-viewport-text", ui::Reach::all).get_visible());
  const std::int64_t owner = screen->owner();
  EXPECT_EQ(frame.viewer().owner, owner);
  EXPECT_TRUE(frame.viewer().visible);
  EXPECT_EQ(frame.placement(), frame.viewport());
  screen::saveScreenshot(frame.window.window(), "codex-model-360x720");
  EXPECT_TRUE(reddish(frame.centre())) << std::hex << frame.centre();

  tabs.set_visible_child("other");
  ASSERT_TRUE(screen::pumpUntil([&] { return !frame.viewer().visible; }, "hidden with its tab"));
  EXPECT_EQ(frame.viewer().owner, owner);
  tabs.set_visible_child("model");
  ASSERT_TRUE(screen::pumpUntil([&] { return frame.viewer().visible; }, "shown with its tab"));
  // The same session: no new owner, so no new "open".
  EXPECT_EQ(frame.viewer().owner, owner);
  EXPECT_EQ(screen->owner(), owner);

  // A metrics change moves the view with the viewport.
  frame.window.window().resize(360, 600);
  ASSERT_TRUE(screen::pumpUntil([&] { return frame.placement()[3] == frame.viewport()[3] && frame.viewport()[1] + frame.viewport()[3] == 600; },
                                "the view resized"));
  EXPECT_EQ(frame.placement(), frame.viewport());
  tabs.remove(*screen);
  tabs.remove(other);
}

TEST_F(CodexModelViewerTest, DisposingDuringOpenClosesTheView) {
  ViewerWindow frame(models);
  auto screen = screenOf("lamp");
  frame.content.pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
  frame.window.show(frame.overlay);
  // The moment the runner has the view open, before the screen heard the answer.
  ASSERT_TRUE(screen::pumpUntil([&] { return frame.viewer().owner != 0 || screen->status().empty(); }, "the open",
                                std::chrono::seconds(20)));
  ASSERT_EQ(screen->status(), DiroCodexModelScreen::kOpening);
  screen.reset();
  ASSERT_TRUE(screen::pumpUntil([&] { return frame.viewer().owner == 0; }, "the view closed"));
  EXPECT_FALSE(frame.viewer().visible);
}

TEST_F(CodexModelViewerTest, TwoScreensInTwoTabsEachShowTheirOwnModelAfterSwitching) {
  ViewerWindow frame(models);
  auto lamp = screenOf("lamp");
  auto ship = screenOf("ship");
  Gtk::Stack tabs;
  tabs.add(*lamp, "lamp");
  tabs.add(*ship, "ship");
  tabs.set_visible_child("lamp");
  frame.content.pack_start(tabs, Gtk::PACK_EXPAND_WIDGET);
  frame.window.show(frame.overlay);
  auto shownBy = [&](DiroCodexModelScreen& screen, bool (*colour)(guint32), const char* what) {
    ASSERT_TRUE(screen::pumpUntil(
        [&] { return frame.viewer().owner == screen.owner() && frame.viewer().visible && screen.status().empty() && colour(frame.centre()); },
        what, std::chrono::seconds(20)))
        << std::hex << frame.centre();
  };
  shownBy(*lamp, reddish, "the lamp drawn");
  for (int round = 0; round < 2; ++round) {
    tabs.set_visible_child("ship");
    shownBy(*ship, greenish, "the ship drawn");
    tabs.set_visible_child("lamp");
    shownBy(*lamp, reddish, "the lamp drawn again");
  }
  EXPECT_EQ(screen::maybeFind(frame.window.window(), "artifact-model-retry"), nullptr);
  tabs.remove(*lamp);
  tabs.remove(*ship);
}

TEST_F(CodexModelViewerTest, TheDrawnModelReadsInEveryPresentation) {
  for (const screen::PresentationCase& look : screen::allPresentations()) {
    SCOPED_TRACE(look.name);
    ViewerWindow frame(models);
    screen::Presented presented(frame.content, look);
    auto screen = screenOf("lamp");
    frame.content.pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
    frame.window.show(frame.overlay);
    ASSERT_TRUE(screen::pumpUntil([&] { return screen->status().empty() && reddish(frame.centre()); }, "the lamp drawn",
                                  std::chrono::seconds(20)));
    ASSERT_TRUE(screen::pumpUntil([&] { return frame.placement() == frame.viewport(); }, "the view on the viewport"))
        << frame.placement()[1] << " " << frame.placement()[3] << " / " << frame.viewport()[1] << " " << frame.viewport()[3];
    screen::saveScreenshot(frame.window.window(), look.screenshotName("codex-model-presented-360x720"));
    frame.content.remove(*screen);
  }
}

}  // namespace
}  // namespace diro::codex
