#include <gtest/gtest.h>
#include <gtk/gtk.h>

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
