// The test main of the runner's surface tests while no shared screen test main exists: GTK
// must be initialised (under Xvfb) before any widget is made.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Settings stay in memory: tests have no session bus.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  // A critical warning is a fault of the code under test, not noise.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run the screen tests under Xvfb\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
