#pragma once

// What the benchmarks that walk the whole home (testing/walk) share. A run gets a home of its
// own, as a test run does (the pages write under the XDG directories, and a benchmark never
// touches the user's files), and gtkmm starts on the display in DISPLAY as the screen tests
// start it: settings in memory, GTK's own input method. Animations stay on, as in the program.
//
//   int main(int argc, char** argv) {
//     diro::bench::WalkBenchRun run(argc, argv);
//     if (!run.ready()) return 1;
//     diro::testing::WalkedShell shell;
//     ...
//   }

#include <diro/testing/walk/home_walk.h>

#include <filesystem>
#include <string>
#include <vector>

namespace diro::bench {

class WalkBenchRun {
 public:
  WalkBenchRun(int& argc, char**& argv);
  // Removes the run's home.
  ~WalkBenchRun();
  WalkBenchRun(const WalkBenchRun&) = delete;
  WalkBenchRun& operator=(const WalkBenchRun&) = delete;

  // False (after saying why) when no display could be opened.
  bool ready() const { return ready_; }

 private:
  std::filesystem::path home_;
  bool ready_ = false;
};

// "2026-12-28, commit 1a2b3c4" (the commit from DIRO_BENCH_COMMIT, which scripts/bench.sh
// sets), for the heading of a table of figures.
std::string dateAndCommit();

// The destinations DIRO_DESTINATIONS names (ids separated by commas; all when it is not set), in
// the catalogue's order.
std::vector<testing::WalkDestination> chosenDestinations();

}  // namespace diro::bench
