// The main of this directory's screen tests when the shared screen test main is not built:
// GTK started on the display that the test command provides.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Screen tests need a display: run them under xvfb-run.\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
