// What a program costs while nothing moves on its screen: orvonix_os on its home against the
// yardstick, a bare gtkmm window (yardstick_bare_window), one after the other on the display in
// DISPLAY (scripts/bench.sh runs it under one Xvfb). Each is started with an empty home, left
// to settle after its first frame, then watched for a while (30 s unless DIRO_IDLE_SECONDS
// says otherwise): the CPU time of its main thread and of all its threads (from
// /proc/PID/task/TID/stat), its voluntary context switches (each one a wake-up after a wait,
// from /proc/PID/task/TID/status) and its write system calls (/proc/PID/io, most of them to
// the X server). Each figure is per second of watching; CPU as a share of one core.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "started_program.h"

#include <glib.h>

namespace {

constexpr auto kFirstFrameTimeout = std::chrono::seconds(60);
constexpr auto kSettle = std::chrono::seconds(10);

struct Sample {
  double mainCpuSeconds = 0;
  double allCpuSeconds = 0;
  long mainSwitches = 0;
  long allSwitches = 0;
  long writes = 0;
};

Sample sample(pid_t pid) {
  Sample s;
  const std::string proc = "/proc/" + std::to_string(pid);
  if (DIR* tasks = opendir((proc + "/task").c_str())) {
    while (const dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      const std::string task = proc + "/task/" + entry->d_name;
      const double cpu = cpuSecondsOf(task + "/stat");
      const long switches = numberAfter(task + "/status", "voluntary_ctxt_switches:").value_or(0);
      s.allCpuSeconds += cpu;
      s.allSwitches += switches;
      if (std::to_string(pid) == entry->d_name) {
        s.mainCpuSeconds = cpu;
        s.mainSwitches = switches;
      }
    }
    closedir(tasks);
  }
  s.writes = numberAfter(proc + "/io", "syscw:").value_or(0);
  return s;
}

struct Idle {
  double mainCpuShare = 0;
  double allCpuShare = 0;
  double mainWakeups = 0;
  double allWakeups = 0;
  double writes = 0;
};

std::optional<Idle> watch(const char* program, const std::string& dir, std::chrono::seconds seconds) {
  const std::string marker = dir + "/first-frame";
  const std::string home = dir + "/home-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  g_mkdir_with_parents(home.c_str(), 0700);
  const pid_t pid = startWithMarker(program, marker, home);
  const auto begin = std::chrono::steady_clock::now();
  while (access(marker.c_str(), F_OK) != 0) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    if (std::chrono::steady_clock::now() - begin > kFirstFrameTimeout) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return std::nullopt;
    }
    g_usleep(10000);
  }
  std::this_thread::sleep_for(kSettle);
  const Sample before = sample(pid);
  const auto from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(seconds);
  const Sample after = sample(pid);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return Idle{(after.mainCpuSeconds - before.mainCpuSeconds) / elapsed,
              (after.allCpuSeconds - before.allCpuSeconds) / elapsed,
              (after.mainSwitches - before.mainSwitches) / elapsed,
              (after.allSwitches - before.allSwitches) / elapsed, (after.writes - before.writes) / elapsed};
}

void report(const char* name, const std::optional<Idle>& idle) {
  if (!idle) {
    std::printf("%-22s did not show its first frame\n", name);
    return;
  }
  std::printf("%-22s %7.2f %% %7.2f %% %9.1f %9.1f %9.1f\n", name, 100 * idle->mainCpuShare,
              100 * idle->allCpuShare, idle->mainWakeups, idle->allWakeups, idle->writes);
}

}  // namespace

int main() {
  const char* given = std::getenv("DIRO_IDLE_SECONDS");
  const std::chrono::seconds seconds(given ? std::atoi(given) : 30);
  char pattern[] = "/tmp/diro-idle-XXXXXX";
  const std::string dir = g_mkdtemp(pattern);
  // The first GL client of a fresh X server sets up Mesa's screen; a start of the yardstick
  // that is not counted takes that.
  watch(BARE_WINDOW_PROGRAM, dir, std::chrono::seconds(1));
  std::printf("idle over %lld s after %lld s of settling; per second of watching\n",
              static_cast<long long>(seconds.count()), static_cast<long long>(kSettle.count()));
  std::printf("%-22s %9s %9s %9s %9s %9s\n", "program", "main CPU", "all CPU", "main wake", "all wake", "writes");
  report("yardstick_bare_window", watch(BARE_WINDOW_PROGRAM, dir, seconds));
  report("orvonix_os (home)", watch(RUNNER_PROGRAM, dir, seconds));
  return 0;
}
