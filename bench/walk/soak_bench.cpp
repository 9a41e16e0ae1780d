// The soak of the test suite (testing/walk/tests/soak_test.cpp) made longer, in the optimised
// build: on the real home with the loopback fakes behind it, every destination opens from its
// favourite, takes a tap on its first button and a wheel notch on its first list, and the back
// key brings the home back; 20 rounds (DIRO_SOAK_ROUNDS for another number). After each round
// the resident set, once the allocator has handed back what it holds free, and the round's
// time. GTK's animations are off, as in the test. Prints a Markdown table for docs/performance.md.
#include "walk_bench.h"

#include <diro/testing/screen.h>
#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/soak_step.h>

#include <gtkmm/settings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

}  // namespace

int main(int argc, char** argv) {
  diro::bench::WalkBenchRun run(argc, argv);
  if (!run.ready()) return 1;
  // The rounds wait for each page to stand still, as the test's do: without GTK's animations, as
  // there (the figure is the resident set, not the time).
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  const char* given = std::getenv("DIRO_SOAK_ROUNDS");
  const int rounds = given ? std::atoi(given) : 20;
  diro::testing::WalkedShell shell;
  diro::testing::HomeWalk walk(shell);
  const double loadBefore = loadAverage();
  const double first = static_cast<double>(diro::testing::residentBytes()) / (1024 * 1024);
  std::printf("| round | resident set | against the home's at the start | round time | failures |\n|---|---|---|---|---|\n");
  std::printf("| home, before the first round | %.1f MB | 1.00 | | |\n", first);
  std::fflush(stdout);
  for (int round = 1; round <= rounds; ++round) {
    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    for (const diro::testing::WalkDestination& destination : diro::testing::HomeWalk::destinations()) {
      try {
        walk.open(destination.id);
        diro::testing::interactOnce(walk);
        walk.back();
      } catch (const diro::testing::ScreenTestFailure& failure) {
        ++failures;
        std::fprintf(stderr, "round %d, %s: %s\n", round, destination.id.c_str(), failure.what());
        if (!walk.atHome()) return 1;
      }
    }
    const double resident = static_cast<double>(diro::testing::residentBytes()) / (1024 * 1024);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("| %d | %.1f MB | %.2f | %.1f s | %d |\n", round, resident, resident / first, seconds, failures);
    std::fflush(stdout);
  }
  std::printf("\n%s; load average %.1f at the start, %.1f at the end\n", diro::bench::dateAndCommit().c_str(), loadBefore,
              loadAverage());
  return 0;
}
