// Start-up of orvonix_os against a bare gtkmm window (yardstick_bare_window), on the display in
// DISPLAY (scripts/bench.sh runs it under one Xvfb). Each iteration starts both programs, one
// after the other, in alternating order, so that a machine that grows busier or quieter during
// the run weighs on both alike. For each start: wall time from fork to the first-frame marker,
// and the proportional and the resident set size 2 s after the marker
// (/proc/PID/smaps_rollup). The counters
// are the medians of each program and the ratios of the shell's median to the yardstick's.
// The programs' own files are dropped from the page cache first, so that they are read from the
// disk as after an installation or a reboot: a file the linker has just written is held in the
// page cache in other pieces than one the kernel reads, and the kernel maps every cached piece
// that a first touch falls in, so a freshly linked library would look larger than it is.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "started_program.h"

#include <benchmark/benchmark.h>
#include <glib.h>

namespace {

constexpr auto kSettleAfterFirstFrame = std::chrono::seconds(2);
constexpr auto kFirstFrameTimeout = std::chrono::seconds(30);

struct Start {
  double firstFrameMs = 0;
  double pssMb = 0;
  double rssMb = 0;
  int threads = 0;
  int libraries = 0;
};

// Writes back and drops from the page cache what the file holds there (nothing when it cannot
// be opened).
void dropFromPageCache(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// The program and the shared libraries in the lib/ beside it.
void dropProgramFromPageCache(const std::string& program) {
  dropFromPageCache(program);
  const std::string lib = program.substr(0, program.rfind('/') + 1) + "lib";
  if (DIR* dir = opendir(lib.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::string(entry->d_name).find(".so") != std::string::npos) dropFromPageCache(lib + "/" + entry->d_name);
    }
    closedir(dir);
  }
}

int mappedLibraries(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) names.insert(line.substr(slash));
  }
  return static_cast<int>(names.size());
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts `program` with the marker and home given, waits for its first frame, lets it settle,
// measures it and ends it. No value when it ended or stayed silent before its first frame.
std::optional<Start> startOnce(const char* program, const std::string& marker, const std::string& home) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = startWithMarker(program, marker, home);
  std::optional<Start> start;
  while (access(marker.c_str(), F_OK) != 0) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    if (std::chrono::steady_clock::now() - begin > kFirstFrameTimeout) break;
    g_usleep(500);
  }
  if (access(marker.c_str(), F_OK) == 0) {
    start.emplace();
    start->firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    g_usleep(std::chrono::duration_cast<std::chrono::microseconds>(kSettleAfterFirstFrame).count());
    const std::string proc = "/proc/" + std::to_string(pid);
    start->pssMb = static_cast<double>(numberAfter(proc + "/smaps_rollup", "Pss:").value_or(0)) / 1024.0;
    // The resident set beside it: the proportional set moves with what else maps the same
    // libraries at that moment (other programs of the display), the resident set does not.
    start->rssMb = static_cast<double>(numberAfter(proc + "/smaps_rollup", "Rss:").value_or(0)) / 1024.0;
    start->threads = static_cast<int>(numberAfter(proc + "/status", "Threads:").value_or(0));
    start->libraries = mappedLibraries(pid);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return start;
}

void BM_StartupAgainstBareWindow(benchmark::State& state) {
  char pattern[] = "/tmp/diro-bench-XXXXXX";
  const std::string dir = g_mkdtemp(pattern);
  const std::string marker = dir + "/first-frame";
  const std::string home = dir + "/home";
  g_mkdir_with_parents(home.c_str(), 0700);
  dropProgramFromPageCache(RUNNER_PROGRAM);
  dropProgramFromPageCache(BARE_WINDOW_PROGRAM);

  // One start of the yardstick that is not counted: the first GL client of a fresh X server
  // has Mesa set up its screen (LLVM included), which no later client pays.
  startOnce(BARE_WINDOW_PROGRAM, marker, home);
  std::vector<Start> shell;
  std::vector<Start> bare;
  bool shellFirst = true;
  for (auto _ : state) {
    std::optional<Start> a = startOnce(shellFirst ? RUNNER_PROGRAM : BARE_WINDOW_PROGRAM, marker, home);
    std::optional<Start> b = startOnce(shellFirst ? BARE_WINDOW_PROGRAM : RUNNER_PROGRAM, marker, home);
    if (!a || !b) {
      state.SkipWithError("a program ended or stayed silent before its first frame");
      break;
    }
    shell.push_back(shellFirst ? *a : *b);
    bare.push_back(shellFirst ? *b : *a);
    state.SetIterationTime((shellFirst ? a : b)->firstFrameMs / 1000.0);
    shellFirst = !shellFirst;
  }
  g_autofree gchar* rm = g_strdup_printf("rm -rf '%s'", dir.c_str());
  if (system(rm) != 0) state.SkipWithError("the temporary directory could not be removed");
  if (shell.empty()) return;

  auto medianOf = [](const std::vector<Start>& starts, double Start::*field) {
    std::vector<double> values;
    for (const Start& start : starts) values.push_back(start.*field);
    return median(values);
  };
  auto medianCount = [](const std::vector<Start>& starts, int Start::*field) {
    std::vector<double> values;
    for (const Start& start : starts) values.push_back(start.*field);
    return median(values);
  };
  const double shellMs = medianOf(shell, &Start::firstFrameMs);
  const double bareMs = medianOf(bare, &Start::firstFrameMs);
  const double shellMb = medianOf(shell, &Start::pssMb);
  const double bareMb = medianOf(bare, &Start::pssMb);
  state.counters["shell_ms"] = shellMs;
  state.counters["bare_ms"] = bareMs;
  state.counters["frame_ratio"] = shellMs / bareMs;
  state.counters["shell_pss_MB"] = shellMb;
  state.counters["bare_pss_MB"] = bareMb;
  state.counters["pss_ratio"] = shellMb / bareMb;
  const double shellRss = medianOf(shell, &Start::rssMb);
  const double bareRss = medianOf(bare, &Start::rssMb);
  state.counters["shell_rss_MB"] = shellRss;
  state.counters["bare_rss_MB"] = bareRss;
  state.counters["rss_ratio"] = shellRss / bareRss;
  state.counters["shell_threads"] = medianCount(shell, &Start::threads);
  state.counters["bare_threads"] = medianCount(bare, &Start::threads);
  state.counters["shell_libs"] = medianCount(shell, &Start::libraries);
  state.counters["bare_libs"] = medianCount(bare, &Start::libraries);
}
BENCHMARK(BM_StartupAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
