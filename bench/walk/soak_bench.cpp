// The soak of the test suite (testing/walk/tests/soak_test.cpp) made longer, in the optimised
// build: on the real home with the loopback fakes behind it, every destination opens from its
// favourite, takes a tap on its first button and a wheel notch on its first list, and the back
// key brings the home back; 20 rounds (DIRO_SOAK_ROUNDS for another number). After each round
// the resident set, once the allocator has handed back what it holds free, and the round's
// time (DIRO_DESTINATIONS for some destinations only). GTK's animations are off, as in the test. Prints a Markdown table for docs/performance.md,
// then which destinations the heap grew across from the second round on (bytes malloc holds in
// use, before and after each visit): the first round's growth is what a first opening loads for
// good, what recurs after it is what each visit keeps.
#include "walk_bench.h"

#include <diro/testing/screen.h>
#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/soak_step.h>

#include <gtkmm/settings.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

long long heapInUse() { return static_cast<long long>(mallinfo2().uordblks); }

void printHeapGrowth(const std::map<std::string, long long>& grown, int rounds) {
  if (rounds < 2) return;
  std::vector<std::pair<std::string, long long>> sorted(grown.begin(), grown.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  long long total = 0;
  for (const auto& [id, bytes] : sorted) total += bytes;
  std::printf("\nHeap kept per visit from round 2 on (%.1f KB a round in all):\n\n| destination | per visit |\n|---|---|\n",
              static_cast<double>(total) / 1024 / (rounds - 1));
  // The most and the least: what a visit frees late (a worker's result, a page destroyed after
  // the next frame) counts against the visit after it.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i >= 20 && i + 5 < sorted.size()) continue;
    std::printf("| %s | %.1f KB |\n", sorted[i].first.c_str(), static_cast<double>(sorted[i].second) / 1024 / (rounds - 1));
  }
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
  const std::vector<diro::testing::WalkDestination> destinations = diro::bench::chosenDestinations();
  std::map<std::string, long long> heapGrown;
  for (int round = 1; round <= rounds; ++round) {
    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    for (const diro::testing::WalkDestination& destination : destinations) {
      try {
        const long long before = heapInUse();
        walk.open(destination.id);
        diro::testing::interactOnce(walk);
        walk.back();
        if (round > 1) heapGrown[destination.id] += heapInUse() - before;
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
  printHeapGrowth(heapGrown, rounds);
  std::printf("\n%s; load average %.1f at the start, %.1f at the end\n", diro::bench::dateAndCommit().c_str(), loadBefore,
              loadAverage());
  return 0;
}
