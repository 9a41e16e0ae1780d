#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <diro/testing/window_input.h>

#include "diro_engine/engine_view.h"
#include "diro_engine/method_channel.h"

using namespace diro::engine;

namespace {

template <typename Predicate>
bool pumpUntil(Predicate done) {
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

void pumpFor(gint64 milliseconds) {
  const gint64 deadline = g_get_monotonic_time() + milliseconds * 1000;
  while (g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
}

class EngineViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (Xvfb)"; }
};

TEST_F(EngineViewTest, StartsTheApplicationWithItsArgumentsAndSignalsTheFirstFrame) {
  EngineProject project = EngineProject::besideDirectory(FAKE_BUNDLE_DIR);
  project.entrypointArguments = {"a", "b"};
  EngineView* view = EngineView::create(project);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view->widget());

  std::optional<EncodableValue> arguments;
  MethodChannel started(view->nativeMessenger(), "test/started");
  started.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    arguments = call.arguments;
    result->success();
  });
  int firstFrames = 0;
  view->onFirstFrame([&] { ++firstFrames; });
  gtk_widget_show_all(window);

  ASSERT_TRUE(pumpUntil([&] { return arguments.has_value() && firstFrames == 1; }));
  EXPECT_EQ(*arguments, EncodableValue(EncodableList{EncodableValue("a"), EncodableValue("b")}));
  EXPECT_TRUE(view->startError().empty());
  gtk_widget_queue_draw(window);
  pumpFor(300);  // a few more frames: the callback must not run again
  EXPECT_EQ(firstFrames, 1);
  gtk_widget_destroy(window);
}

GtkWidget* focusOf(GtkWidget* window) { return gtk_window_get_focus(GTK_WINDOW(window)); }

const char* nameOf(GtkWidget* widget) { return widget ? gtk_widget_get_name(widget) : "none"; }

// The widget named `name` anywhere below `root`, or null.
GtkWidget* childNamed(GtkWidget* root, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* at = children; at && !found; at = at->next) found = childNamed(GTK_WIDGET(at->data), name);
  g_list_free(children);
  return found;
}

TEST_F(EngineViewTest, TheKeyboardReachesTheApplicationAndTheFocusComesBackToIt) {
  EngineView* view = EngineView::create(EngineProject::besideDirectory(FAKE_BUNDLE_DIR));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 720);
  // Beside the view, as a native surface lies over it.
  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* surface = gtk_button_new_with_label("surface");
  gtk_widget_set_name(surface, "surface");
  gtk_widget_set_halign(surface, GTK_ALIGN_END);
  gtk_widget_set_valign(surface, GTK_ALIGN_END);
  gtk_container_add(GTK_CONTAINER(overlay), view->widget());
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), surface);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  int clicks = 0;
  MethodChannel started(view->nativeMessenger(), "test/started");
  started.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "clicked") ++clicks;
    result->success();
  });
  bool drawn = false;
  view->onFirstFrame([&] { drawn = true; });
  gtk_widget_show_all(window);
  ASSERT_TRUE(pumpUntil([&] { return drawn; }));

  // Tab goes into the application (the view itself takes no focus), and Return presses there.
  diro::testing::input::key(window, GDK_KEY_Tab);
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-first");
  diro::testing::input::key(window, GDK_KEY_Tab);
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-second");
  diro::testing::input::key(window, GDK_KEY_Tab, GDK_SHIFT_MASK);
  diro::testing::input::key(window, GDK_KEY_Return);
  ASSERT_TRUE(pumpUntil([&] { return clicks == 1; }));

  // The surface takes the focus; given back, it returns to the control that had it.
  gtk_widget_grab_focus(surface);
  view->takeFocusBack();
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-first");
  view->takeFocusBack();  // already in the application: stays
  EXPECT_STREQ(nameOf(focusOf(window)), "fake-first");
  // A control that is no longer shown does not get it back: nothing has the focus then.
  gtk_widget_grab_focus(surface);
  gtk_widget_hide(childNamed(view->widget(), "fake-first"));
  view->takeFocusBack();
  EXPECT_EQ(focusOf(window), nullptr);
  gtk_widget_destroy(window);
}

TEST_F(EngineViewTest, MissingLibraryShowsTheReasonInsteadOfCrashing) {
  EngineView* view = EngineView::create(EngineProject::besideDirectory("/nonexistent"));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), view->widget());
  bool drawn = false;
  view->onFirstFrame([&] { drawn = true; });
  gtk_widget_show_all(window);
  ASSERT_TRUE(pumpUntil([&] { return drawn; }));
  EXPECT_NE(view->startError().find("could not be loaded"), std::string::npos);
  gtk_widget_destroy(window);
}

TEST(EngineProjectTest, IsolatedBundleNeedsAllThreeParts) {
  char dirTemplate[] = "/tmp/diro-bundle-XXXXXX";
  const std::string root = g_mkdtemp(dirTemplate);
  EXPECT_FALSE(EngineProject::isolatedBundle(root));
  g_mkdir_with_parents((root + "/lib").c_str(), 0700);
  g_file_set_contents((root + "/lib/libshell_app.so").c_str(), "", 0, nullptr);
  EXPECT_FALSE(EngineProject::isolatedBundle(root));
  g_mkdir_with_parents((root + "/data/diro_assets").c_str(), 0700);
  EXPECT_FALSE(EngineProject::isolatedBundle(root));
  g_file_set_contents((root + "/data/icudtl.dat").c_str(), "", 0, nullptr);
  auto project = EngineProject::isolatedBundle(root);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->applicationLibraryPath, root + "/lib/libshell_app.so");
  EXPECT_EQ(project->assetsPath, root + "/data/diro_assets");
  EXPECT_EQ(project->icuDataPath, root + "/data/icudtl.dat");
  g_spawn_command_line_sync(("rm -rf " + root).c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
