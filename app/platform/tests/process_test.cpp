/*
 * Runs real child processes through runProcess and checks what comes back: outcome, exit code or
 * signal, and the captured text of both streams. Most tests write a small shell script into a fake
 * tool directory, resolve it by name and wait for the task to complete. Endings of the tool
 * itself, including a time-out or a failed start, arrive as a ProcessResult, whereas a relative
 * program path and a cancellation surface as exceptions. The last test covers the name lookup on
 * its own.
 */
#include <diro/platform/process.h>

#include <diro/testing/fake_tools.h>
#include <diro/testing/fixture_tree.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeToolDirectory;

class ProcessTest : public ::testing::Test {
 protected:
  ProcessResult run(std::string_view tool, std::vector<std::string> arguments = {},
                    ProcessOptions options = {}) {
    // The resolver is given only the fake directory, so a system tool of the same name cannot be
    // picked by mistake.
    auto path = ToolResolver({tools_.directory()}).require(tool);
    // The 20 seconds belong to the wait in the test and are separate from options.timeout, which
    // limits the tool.
    return runUntilComplete(runProcess(path, std::move(arguments), std::move(options)), 20000ms);
  }

  FakeToolDirectory tools_;
};

TEST_F(ProcessTest, ExitCodeAndLargeOutputOnBothStreamsAreDrained) {
  // Each stream carries 1 MiB, far more than a pipe normally holds, and stdout is filled before
  // stderr. A reader that waited for the end of stdout before touching stderr would deadlock with
  // the tool.
  tools_.addShellTool("noisy",
                      "head -c 1048576 /dev/zero | tr '\\0' o\n"
                      "head -c 1048576 /dev/zero | tr '\\0' e >&2\n"
                      "echo \"args: $1|$2\"\n"
                      "exit 3");
  // A shell parsing these would split at the space, expand $HOME and end the command at the
  // semicolon.
  ProcessResult result = run("noisy", {"two words", "$HOME;rm"});
  EXPECT_EQ(result.outcome, ProcessOutcome::exited);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.stdoutText.size(), 1048576u + std::string("args: two words|$HOME;rm\n").size());
  EXPECT_EQ(result.stdoutText.substr(1048576), "args: two words|$HOME;rm\n")
      << "arguments reach the tool as they are, with no shell in between";
  EXPECT_EQ(result.stderrText, std::string(1048576, 'e'));
}

TEST_F(ProcessTest, OutputLimitKeepsTheFirstBytesOfEachChannelAndDrainsTheRest) {
  // Past the limit the tool must still be able to write (a full pipe would block it forever).
  tools_.addShellTool("talkative",
                      "head -c 300000 /dev/zero | tr '\\0' o\n"
                      "printf abcdef >&2\n"
                      "exit 4");
  ProcessOptions options;
  // Of the 300000 bytes on stdout, 100000 are kept and 200000 are read and dropped. The script
  // gets to its stderr text and exit code 4 only if that remainder is drained.
  options.outputLimit = 100000;
  ProcessResult result = run("talkative", {}, options);
  EXPECT_EQ(result.outcome, ProcessOutcome::exited);
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_EQ(result.stdoutText, std::string(100000, 'o'));
  EXPECT_EQ(result.stderrText, "abcdef");
  options.outputLimit = 3;
  // The limit counts per channel: the flood on stdout does not use up the three bytes allowed to
  // stderr.
  EXPECT_EQ(run("talkative", {}, options).stderrText, "abc");
}

TEST_F(ProcessTest, StdinTextIsWrittenAndClosed) {
  tools_.addShellTool("echoer", "cat");
  ProcessOptions options;
  options.stdinText = "line one\nline two\n";
  ProcessResult result = run("echoer", {}, options);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.stdoutText, "line one\nline two\n");
  EXPECT_EQ(run("echoer").stdoutText, "") << "without stdin text the tool reads end of file";
}

TEST_F(ProcessTest, ToolThatIgnoresItsInputDoesNotHarmTheApplication) {
  // The tool exits without reading: writing the rest of stdin meets a closed pipe.
  tools_.addShellTool("deaf", "echo done");
  ProcessOptions options;
  // 4 MiB does not fit in a pipe's usual buffer, so input is still unwritten when the tool exits.
  // Writing to a closed pipe raises SIGPIPE, which by default would end the test process itself.
  options.stdinText = std::string(4 * 1024 * 1024, 'x');
  ProcessResult result = run("deaf", {}, options);
  EXPECT_EQ(result.outcome, ProcessOutcome::exited);
  EXPECT_EQ(result.stdoutText, "done\n");
}

TEST_F(ProcessTest, TimeOutKillsTheToolAndWhatItStartedAndKeepsItsOutput) {
  // The background sleep inherits the output pipe. If only the shell were killed, that child would
  // hold the pipe open and its end would not be seen for 30 seconds.
  tools_.addShellTool("hang", "echo started\nsleep 30 &\nsleep 30");
  ProcessOptions options;
  options.timeout = 300ms;
  auto started = std::chrono::steady_clock::now();
  ProcessResult result = run("hang", {}, options);
  EXPECT_EQ(result.outcome, ProcessOutcome::timedOut);
  EXPECT_EQ(result.stdoutText, "started\n");
  // The bound sits well between the 300 ms limit and the 30 second sleeps, leaving room for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(ProcessTest, RunnerLibraryVariablesAreRemovedFromTheEnvironment) {
  tools_.addShellTool("show-env", "env");
  for (const auto& name : scrubbedEnvironmentVariables()) {
    // An empty LD_PRELOAD is harmless to the test's own children.
    ::setenv(name.c_str(), name == "LD_PRELOAD" ? "" : "/runner/lib", 1);
  }
  ProcessOptions options;
  options.environment = {{"DIRO_EXTRA", "kept"}};
  ProcessResult result = run("show-env", {}, options);
  // Clean up before the ASSERT below, which returns from the test on failure and would leave the
  // variables set for later tests.
  for (const auto& name : scrubbedEnvironmentVariables()) ::unsetenv(name.c_str());
  ASSERT_TRUE(result.ok());
  for (const auto& name : scrubbedEnvironmentVariables()) {
    EXPECT_EQ(result.stdoutText.find(name + "="), std::string::npos) << name;
  }
  EXPECT_NE(result.stdoutText.find("DIRO_EXTRA=kept\n"), std::string::npos);
  // HOME shows that the rest of the environment is still inherited and only the listed names are
  // dropped.
  EXPECT_NE(result.stdoutText.find("HOME="), std::string::npos);
}

TEST_F(ProcessTest, AnExactEnvironmentInheritsNothing) {
  ::setenv("DIRO_APPLICATION_ONLY", "leaked", 1);
  ProcessOptions exact;
  exact.inheritEnvironment = false;
  exact.environment = {{"LANG", "C"}, {"DIRO_EXTRA", "kept"}};
  // Runs env directly because a shell script in between may add variables of its own, such as PWD,
  // and spoil the exact comparison below.
  ProcessResult alone = runUntilComplete(runProcess("/usr/bin/env", {}, exact), 20000ms);
  ProcessOptions inherited;
  inherited.environment = {{"DIRO_EXTRA", "kept"}};
  ProcessResult withOurs = runUntilComplete(runProcess("/usr/bin/env", {}, inherited), 20000ms);
  ::unsetenv("DIRO_APPLICATION_ONLY");
  ASSERT_TRUE(alone.ok());
  EXPECT_EQ(alone.stdoutText, "LANG=C\nDIRO_EXTRA=kept\n");
  EXPECT_NE(withOurs.stdoutText.find("DIRO_APPLICATION_ONLY=leaked\n"), std::string::npos);
  EXPECT_NE(withOurs.stdoutText.find("DIRO_EXTRA=kept\n"), std::string::npos);
}

TEST_F(ProcessTest, SignalAndStartFailureAreReported) {
  // In the script $$ is the shell's own process id, so the tool dies from the signal instead of
  // returning an exit code.
  tools_.addShellTool("self-kill", "kill -TERM $$");
  ProcessResult killed = run("self-kill");
  EXPECT_EQ(killed.outcome, ProcessOutcome::signalled);
  EXPECT_EQ(killed.signal, SIGTERM);

  // The path is absolute, so it passes the check on relative programs and fails only when the
  // program is started.
  ProcessResult missing =
      runUntilComplete(runProcess(tools_.directory() / "not-there", {}), 20000ms);
  EXPECT_EQ(missing.outcome, ProcessOutcome::failedToStart);
  EXPECT_FALSE(missing.failure.empty());
}

TEST_F(ProcessTest, RelativeProgramIsRefused) {
  for (const char* program : {"sh", "./sh", "bin/sh"}) {
    SCOPED_TRACE(program);
    // The wait is inside the macro, so the error counts whether it is thrown by the call or
    // through the task.
    EXPECT_THROW(runUntilComplete(runProcess(program, {"-c", "true"})), ArgumentError);
  }
}

TEST_F(ProcessTest, CancellationKillsTheTool) {
  tools_.addShellTool("slow", "sleep 30");
  CancellationSource source;
  ProcessOptions options;
  options.cancel = source.token();
  auto path = ToolResolver({tools_.directory()}).require("slow");
  Task<ProcessResult> running = runProcess(path, {}, options);
  // Posting leaves the cancel to the main loop instead of doing it here, before the wait begins.
  // The lambda holds source by reference, so source must live until it has run.
  postToMainLoop([&source] { source.cancel(); });
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(runUntilComplete(std::move(running), 20000ms), OperationCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST_F(ProcessTest, ResolverFindsOnlyExecutablesInItsDirectories) {
  tools_.addShellTool("pactl", "true");
  // Mode 0644 has no execute bit, so the name exists in the directory but does not count as a
  // tool.
  diro::testing::FixtureTree(tools_.directory()).writeFile("notes", "not a tool", 0644);
  ToolResolver resolver({tools_.directory()});
  EXPECT_EQ(resolver.find("pactl"), tools_.directory() / "pactl");
  EXPECT_EQ(resolver.find("notes"), std::nullopt);
  EXPECT_EQ(resolver.find("nmcli"), std::nullopt);
  EXPECT_THROW(resolver.require("nmcli"), ToolNotFound);
  // A name that could step out of the directory is an argument error, not a failed lookup, even
  // though a pactl tool exists.
  EXPECT_THROW(resolver.find("../pactl"), ArgumentError);
  EXPECT_THROW(resolver.find(""), ArgumentError);
  // A resolver built without directories falls back on its own defaults, which lead to /usr/bin
  // for sh.
  EXPECT_EQ(ToolResolver().find("sh"), std::filesystem::path("/usr/bin/sh"));
}

}  // namespace
}  // namespace diro::platform
