// Wall time from starting orvonix_os to its first-frame marker, on the display in DISPLAY
// (scripts/bench.sh runs it under Xvfb).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <glib.h>

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
  char pattern[] = "/tmp/diro-bench-XXXXXX";
  const std::string dir = g_mkdtemp(pattern);
  const std::string marker = dir + "/ff";
  for (auto _ : state) {
    unlink(marker.c_str());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DIRO_FIRST_FRAME_FILE", marker.c_str(), 1);
      freopen("/dev/null", "w", stderr);
      execl(RUNNER_PROGRAM, RUNNER_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    while (access(marker.c_str(), F_OK) != 0) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        state.SkipWithError("the program ended before its first frame");
        break;
      }
      g_usleep(500);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  unlink(marker.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
