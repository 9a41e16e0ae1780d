// The main of every screen test: starts GTK and gtkmm on the display that the test command
// provides (a virtual X server), then runs the tests.

#include <diro/ui/control_names.h>
#include <diro/ui/unseen_spinners.h>

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <gtkmm/settings.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Removes "--diro_source=<file>" from the arguments and returns the file it names.
std::optional<std::string> takeSourceOption(int& argc, char** argv) {
  constexpr std::string_view prefix = "--diro_source=";
  std::optional<std::string> source;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, prefix.size()) == prefix) {
      source = std::string(argument.substr(prefix.size()));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return source;
}

// Several test files can share one program (each linking the whole home would cost a
// gigabyte of disk apiece); the build runs each file's tests as a test of its own by naming
// the file. Returns the filter that selects exactly the tests defined in it, or an empty
// string when it defines none (a misspelt name must not pass as an empty run).
std::string filterForSource(const std::string& file) {
  std::string filter;
  const auto* unit = ::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit->total_test_suite_count(); ++s) {
    const auto* suite = unit->GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); ++t) {
      const auto* test = suite->GetTestInfo(t);
      if (std::filesystem::path(test->file()).filename() != file) continue;
      if (!filter.empty()) filter += ':';
      filter += std::string(test->test_suite_name()) + "." + test->name();
    }
  }
  return filter;
}

}  // namespace

int main(int argc, char** argv) {
  const auto source = takeSourceOption(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (source) {
    if (GTEST_FLAG_GET(filter) != "*") {
      std::fprintf(stderr, "--diro_source and a test filter cannot be combined.\n");
      return 1;
    }
    const auto filter = filterForSource(*source);
    if (filter.empty()) {
      std::fprintf(stderr, "No test of this program is defined in %s.\n", source->c_str());
      return 1;
    }
    GTEST_FLAG_SET(filter, filter);
  }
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
  // Controls read as they do in the program.
  diro::ui::nameControlsByTheirTooltips();
  diro::ui::holdSpinnersWhileUnseen();
  // Screens change at once, so a test sees the end state of every transition.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  return RUN_ALL_TESTS();
}
