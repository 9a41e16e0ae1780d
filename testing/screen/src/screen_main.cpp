// The main of every screen test: starts GTK and gtkmm on the display that the test command
// provides (a virtual X server), then runs the tests.

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <gtkmm/settings.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Settings stay in memory: tests have no session bus, and some widgets (file choosers)
  // wait for one otherwise.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  // Typing goes through GTK's own input method, the same on every machine (no input method
  // daemon is asked), so composed characters and pre-edits behave alike in every run.
  g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
  // A critical warning is a fault of the code under test, not noise.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr,
                 "Screen tests need a display, and none could be opened. Run them under a "
                 "virtual X server: xvfb-run -a -s \"-screen 0 1440x900x24\" ctest ...\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  // Screens change at once, so a test sees the end state of every transition.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  return RUN_ALL_TESTS();
}
