/*
 * Runs the real program in a temporary directory and judges it by its log on standard error, the
 * files it writes and its exit status. The fixture lays out the program, its probe and its
 * libraries; tests swap the probe or set environment variables, then call run(), which collects
 * output until the probe's line and the marker are there, the program exits or time runs out. A
 * program still running at that point is ended by run() itself. The refused managed start is
 * spawned directly, because run() removes the variable that test needs.
 */
#include <diro/testing/read_file.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using diro::testing::readFile;

// The whole line of `log` that holds `text`; empty when none does.
std::string lineWith(const std::string& log, const std::string& text) {
  // With the log "a\nbcd\ne" and the text "c", the newlines found are at 1 and 5, so the result is
  // "bcd". A match on the first or last line has no newline on that side and runs to the end of
  // the log there.
  const auto at = log.find(text);
  if (at == std::string::npos) return {};
  const auto begin = log.rfind('\n', at);
  const auto end = log.find('\n', at);
  return log.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? std::string::npos : end - (begin == std::string::npos ? 0 : begin + 1));
}

// A copy of the program and its GPU probe beside a lib/ with the engine and the stand-in
// application.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/diro-runner-XXXXXX";
    // g_mkdtemp fills in the X's within the array itself, so the pattern cannot be a string
    // constant.
    dir_ = g_mkdtemp(pattern);
    fs::create_directories(dir_ / "lib");
    // The program is a real copy because it looks for its probe beside itself; the probe and the
    // libraries can be links.
    fs::copy_file(RUNNER_PROGRAM, dir_ / "orvonix_os");
    fs::permissions(dir_ / "orvonix_os", fs::perms::owner_all);
    fs::create_symlink(GPU_PROBE_PROGRAM, dir_ / "orvonix_os_gpu_probe");
    fs::create_symlink(ENGINE_LIBRARY, dir_ / "lib" / fs::path(ENGINE_LIBRARY).filename());
    fs::create_symlink(FAKE_SHELL_APP, dir_ / "lib" / "libshell_app.so");
  }
  // Removes the links themselves, not the built files they point to.
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    // The program's own exit code, or -1 when it never started, was still running when run()
    // stopped waiting, or was ended by a signal.
    int status = -1;
    std::string log;
  };

  // Puts a shell script in place of the GPU probe; no script: no probe at all.
  void replaceProbe(const std::string& script) {
    // The probe is first a link to the built one; removing it before writing keeps the script from
    // being written through the link into that file.
    fs::remove(dir_ / "orvonix_os_gpu_probe");
    if (script.empty()) return;
    std::ofstream(dir_ / "orvonix_os_gpu_probe") << "#!/bin/sh\n" << script << "\n";
    fs::permissions(dir_ / "orvonix_os_gpu_probe", fs::perms::owner_all);
  }

  // Runs the program until `done` sees its output or its marker, then ends it.
  Result run(std::vector<std::string> args, std::vector<std::string> env, const fs::path& marker) {
    // Holds pointers into `program` and `args`, so neither may change before the spawn.
    std::vector<char*> argv;
    std::string program = (dir_ / "orvonix_os").string();
    argv.push_back(program.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar** envp = g_get_environ();
    for (const auto& entry : env) {
      // Splits at the first '=', so a value may hold more of them, and "DIRO_FIRST_FRAME_FILE="
      // sets an empty value rather than unsetting the variable. The array may move as it grows,
      // hence the reassignment.
      const auto eq = entry.find('=');
      envp = g_environ_setenv(envp, entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), TRUE);
    }
    // Comes after the loop, so neither the caller's environment nor `env` can pass this variable
    // on.
    envp = g_environ_unsetenv(envp, "DIRO_MANAGED_LEASE_FD");
    GPid pid;
    gint errFd = -1;
    GError* error = nullptr;
    // Without the do-not-reap flag GLib would put a process in between, and waitpid below could
    // not see the program's end.
    const bool started = g_spawn_async_with_pipes(nullptr, argv.data(), envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                                  nullptr, &pid, nullptr, nullptr, &errFd, &error);
    g_strfreev(envp);
    EXPECT_TRUE(started) << (error ? error->message : "");
    Result result;
    if (!started) return result;
    // With a blocking read, a quiet program would hold the loop below past its deadline and hide
    // its exit.
    fcntl(errFd, F_SETFL, O_NONBLOCK);
    const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    int status = 0;
    bool exited = false;
    char buffer[4096];
    while (g_get_monotonic_time() < deadline) {
      ssize_t n;
      while ((n = read(errFd, buffer, sizeof buffer)) > 0) result.log.append(buffer, n);
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      // The runner writes the marker and its "ready" line before it starts the probe, so a
      // DIRO_GPU line means both steps are behind it. With no marker given, the log alone decides.
      if (result.log.find("DIRO_GPU") != std::string::npos && (marker.empty() || fs::exists(marker))) break;
      g_usleep(20000);
    }
    if (!exited) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
    }
    // Takes what was written between the last read in the loop and the program's end.
    ssize_t n;
    while ((n = read(errFd, buffer, sizeof buffer)) > 0) result.log.append(buffer, n);
    close(errFd);
    // `exited` is true only if the program ended by itself; one ended by the SIGTERM above gives
    // -1 whatever its wait status says.
    result.status = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  fs::path dir_;
};

TEST_F(ProgramTest, WritesTheFirstFrameMarkerProbesTheRendererAndPassesArguments) {
  const fs::path marker = dir_ / "ff";
  const fs::path argumentsFile = dir_ / "arguments";
  Result result = run({"a", "b"},
                      {"DIRO_FIRST_FRAME_FILE=" + marker.string(), "DIRO_TEST_ARGUMENTS_FILE=" + argumentsFile.string()},
                      marker);
  EXPECT_EQ(readFile(marker), "ready\n");
  EXPECT_NE(result.log.find("DIRO_FIRST_FRAME ready"), std::string::npos) << result.log;
  // lineWith gives an empty string when the report is missing, and that fails here too, so one
  // check covers both the report and its level.
  EXPECT_NE(lineWith(result.log, "DIRO_GPU GL_VENDOR=").find("Message:"), std::string::npos) << result.log;
  EXPECT_EQ(readFile(argumentsFile), "a\nb\n");
}

// The probe runs as a program of its own: what it reports reaches the runner's log at the level
// it gave, anything else it prints does not, and a missing or silent probe is a warning only.
TEST_F(ProgramTest, GpuProbeReportsReachTheLogAndItsFailuresAreWarnings) {
  struct Case {
    std::string script;
    std::string report;  // the log line's text from "DIRO_GPU" on
    std::string level;   // how GLib marks the line's level
    // Text that must appear nowhere in the log.
    std::string absent;
  };
  // The doubled backslashes leave \t and \n for the shell's printf to turn into a tab and a
  // newline. The third script fails both filters: its first line lacks the DIRO_GPU prefix, its
  // second has an unknown level. Exit codes 1 and 3 change nothing, since only the output counts;
  // the killed script prints nothing, and the empty one leaves no program to start.
  const std::vector<Case> cases = {
      {"printf 'message\\tDIRO_GPU GL_VENDOR=v; GL_RENDERER=r; GL_VERSION=2\\n'",
       "DIRO_GPU GL_VENDOR=v; GL_RENDERER=r; GL_VERSION=2", "Message:", "probe ended"},
      {"printf 'warning\\tDIRO_GPU context unavailable: no GLX\\n'; exit 1",
       "DIRO_GPU context unavailable: no GLX", "WARNING **", "probe ended"},
      {"printf 'message\\tsomething else\\nnotice\\tDIRO_GPU odd level\\n'; exit 3",
       "DIRO_GPU probe ended without a result", "WARNING **", "odd level"},
      {"kill -SEGV $$", "DIRO_GPU probe ended without a result", "WARNING **", "GL_VENDOR"},
      {"", "DIRO_GPU probe unavailable: ", "WARNING **", "probe ended"},
  };
  for (const Case& probe : cases) {
    replaceProbe(probe.script);
    const fs::path marker = dir_ / "ff";
    // A marker left by the case before would satisfy both run() and the check below.
    fs::remove(marker);
    Result result = run({}, {"DIRO_FIRST_FRAME_FILE=" + marker.string()}, marker);
    const std::string line = lineWith(result.log, probe.report);
    EXPECT_NE(line.find(probe.level), std::string::npos) << probe.script << "\n" << result.log;
    EXPECT_EQ(result.log.find("something else"), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find(probe.absent), std::string::npos) << probe.script << "\n" << result.log;
    EXPECT_EQ(readFile(marker), "ready\n") << probe.script;
    // Had the program exited by itself, its code of 0 or more would stand here.
    EXPECT_EQ(result.status, -1) << "the program runs on: " << probe.script;
  }
}

// An empty variable counts as unset, so no marker is tried and no warning appears. A path in a
// directory that does not exist makes the write fail, which must stop neither the ready line nor
// the probe.
TEST_F(ProgramTest, MarkerProblemsAreLoggedAndTheProgramRunsOn) {
  Result empty = run({}, {"DIRO_FIRST_FRAME_FILE="}, {});
  EXPECT_NE(empty.log.find("DIRO_FIRST_FRAME ready"), std::string::npos) << empty.log;
  EXPECT_EQ(empty.log.find("marker unavailable"), std::string::npos);

  Result missing = run({}, {"DIRO_FIRST_FRAME_FILE=" + (dir_ / "no" / "such" / "ff").string()}, {});
  EXPECT_NE(missing.log.find("DIRO_FIRST_FRAME marker unavailable: "), std::string::npos) << missing.log;
  EXPECT_NE(missing.log.find("DIRO_FIRST_FRAME ready"), std::string::npos);
  EXPECT_NE(missing.log.find("DIRO_GPU"), std::string::npos);
}

// Wrong case, a trailing space and an empty value each have to give the phone's size.
TEST_F(ProgramTest, OnlyTheExactDesktopPresentationChoosesTheDesktopWindow) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DIRO_PRESENTATION=kaelo-dash", "1440x900"},
      {"DIRO_PRESENTATION=Kaelo-Dash", "360x720"},
      {"DIRO_PRESENTATION=kaelo-dash ", "360x720"},
      {"DIRO_PRESENTATION=", "360x720"},
  };
  for (const auto& [presentation, size] : cases) {
    const fs::path marker = dir_ / "ff";
    const fs::path windowFile = dir_ / "window";
    fs::remove(marker);
    fs::remove(windowFile);
    run({}, {presentation, "DIRO_FIRST_FRAME_FILE=" + marker.string(), "DIRO_TEST_WINDOW_FILE=" + windowFile.string()},
        marker);
    EXPECT_EQ(readFile(windowFile), size) << presentation;
  }
}

TEST_F(ProgramTest, IncompleteIsolatedBundleEndsTheProcessWithoutAWindow) {
  // This machine has no bundle under /opt/phone; "true" and "01" are not the switch.
  ASSERT_FALSE(fs::exists("/opt/phone/lib/libshell_app.so"));
  // No probe line comes in this run: the loop in run() ends because the program aborts, before a
  // view is created.
  Result isolated = run({}, {"DIRO_ISOLATED_NATIVE=1"}, {});
  EXPECT_NE(isolated.log.find("DIRO isolated native bundle is unavailable"), std::string::npos) << isolated.log;
  EXPECT_NE(isolated.log.find("DIRO isolated native project creation refused"), std::string::npos);
  EXPECT_EQ(isolated.log.find("DIRO_FIRST_FRAME ready"), std::string::npos);
  for (const std::string value : {"true", "01"}) {
    Result plain = run({}, {"DIRO_ISOLATED_NATIVE=" + value}, {});
    EXPECT_NE(plain.log.find("DIRO_FIRST_FRAME ready"), std::string::npos) << value << "\n" << plain.log;
  }
}

// The variable is set but its value is not accepted, so main returns before it makes the
// application.
TEST_F(ProgramTest, RefusedManagedStartExitsWith75) {
  std::string program = (dir_ / "orvonix_os").string();
  std::string out, err;
  gint status = 0;
  gchar* argv[] = {program.data(), nullptr};
  gchar** envp = g_environ_setenv(g_get_environ(), "DIRO_MANAGED_LEASE_FD", "007", TRUE);
  // Waits until the program ends by itself. `status` is a raw wait status, so the exit code is
  // read from it with the wait macros.
  ASSERT_TRUE(g_spawn_sync(nullptr, argv, envp, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status, nullptr));
  g_strfreev(envp);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 75);
}

}  // namespace
