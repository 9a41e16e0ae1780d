#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/sound/call_audio_process.h>
#include <diro/testing/fake_tools.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A handle on a live process that a later process given the same id is never mistaken for.
int openProcess(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Whether the process has ended, or ends within `bound`. A killed process closes its files a
// moment before it is gone, so its end is waited for, not looked up once.
bool endsWithin(int process, std::chrono::milliseconds bound) {
  pollfd ended{process, POLLIN, 0};
  return ::poll(&ended, 1, static_cast<int>(bound.count())) == 1;
}

platform::Task<void> recordFailure(platform::Task<CallAudioProcessResult> run, std::string* message, bool* ended) {
  try {
    co_await std::move(run);
  } catch (const FormatError& error) {
    *message = error.what();
  }
  *ended = true;
}

// The ids a tool writes to `file` as "<its own> <its background child's>", read once the file
// is there (it shows up in the file system, not on the main loop: looked for between turns).
struct ToolIds {
  pid_t tool = 0;
  pid_t child = 0;
};

std::optional<ToolIds> awaitIds(const fs::path& file) {
  for (auto until = std::chrono::steady_clock::now() + 20s; !fs::exists(file) && std::chrono::steady_clock::now() < until;) {
    platform::drainMainLoop();
    std::this_thread::sleep_for(5ms);
  }
  std::optional<std::string> text = readFile(file);
  if (!text) return std::nullopt;
  ToolIds ids;
  std::istringstream(*text) >> ids.tool >> ids.child;
  return ids;
}

class CallAudioProcessTest : public ::testing::Test {
 protected:
  // Every run times its limit on a clock that moves only when a test moves it: a loaded
  // machine that takes seconds to start a shell never passes for a stuck tool.
  CallAudioProcessResult run(const fs::path& tool, std::vector<std::string> arguments = {}) {
    return platform::runUntilComplete(runCallAudioProcess(tool, std::move(arguments), {.clock = &clock_}), 20000ms);
  }
  // A shell tool that starts `sleep 300` in the background, writes both ids to `ids` (whole,
  // through a rename) and then runs `rest`.
  fs::path addToolWithBackgroundChild(const fs::path& ids, std::string_view rest) {
    return tools_.addShellTool("paplay", "sleep 300 &\necho \"$$ $!\" > '" + ids.string() + ".part'\n"
                               "mv '" + ids.string() + ".part' '" + ids.string() + "'\n" + std::string(rest));
  }
  // Starts `tool` under the manual clock, with nothing awaiting it: its time-out lands in
  // failed_ and message_.
  void start(const fs::path& tool) {
    platform::spawn(recordFailure(runCallAudioProcess(tool, {}, {.clock = &clock_}), &message_, &failed_));
  }
  platform::ManualClock clock_;
  diro::testing::FakeToolDirectory tools_;
  bool failed_ = false;
  std::string message_;
};

TEST_F(CallAudioProcessTest, KeepsTheFirstMebibyteOfATalkativeTool) {
  auto tool = tools_.addShellTool("pactl", "head -c 3145728 /dev/zero | tr '\\0' a\necho tail >&2\nexit 0");
  CallAudioProcessResult result = run(tool);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.stdoutText, std::string(1048576, 'a'));
  EXPECT_EQ(result.stderrText, "tail\n") << "standard error does not disturb standard output";
}

TEST_F(CallAudioProcessTest, MalformedBytesBecomeReplacementCharacters) {
  auto tool = tools_.addShellTool("pactl", "printf 'ok \\377 \\303\\251 end'");
  EXPECT_EQ(run(tool).stdoutText, "ok \xEF\xBF\xBD \xC3\xA9 end");
}

TEST_F(CallAudioProcessTest, FailingToolReturnsItsExitCodeAndStandardError) {
  auto tool = tools_.addShellTool("pactl", "echo \"$1|$2\"\necho 'No such sink' >&2\nexit 1");
  CallAudioProcessResult result = run(tool, {"set-sink-mute", "two words"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.stdoutText, "set-sink-mute|two words\n");
  EXPECT_EQ(result.stderrText, "No such sink\n");
}

TEST_F(CallAudioProcessTest, ToolThatCannotStartPassesTheStartErrorOn) {
  EXPECT_THROW(run(tools_.directory() / "missing"), std::runtime_error);
}

TEST_F(CallAudioProcessTest, StuckToolAndWhatItForkedAreKilledBeforeTheTimeOutIsReported) {
  const fs::path idsFile = tools_.directory() / "pids";
  auto tool = addToolWithBackgroundChild(idsFile, "wait");
  start(tool);
  std::optional<ToolIds> ids = awaitIds(idsFile);
  ASSERT_TRUE(ids);
  const int toolProcess = openProcess(ids->tool);
  const int childProcess = openProcess(ids->child);
  ASSERT_GE(toolProcess, 0) << "the tool waits for its child";
  ASSERT_GE(childProcess, 0) << "the child sleeps for 300 seconds";
  clock_.advance(3999ms);
  platform::drainMainLoop();
  EXPECT_FALSE(failed_) << "the run has 4 seconds";
  clock_.advance(1ms);
  platform::pumpMainLoopUntil([&] { return failed_; }, 20000ms);
  EXPECT_EQ(message_, "Call audio routing timed out.");
  EXPECT_TRUE(endsWithin(toolProcess, 0ms)) << "the tool is reaped before the time-out is reported";
  EXPECT_TRUE(endsWithin(childProcess, 10s)) << "the forked child would hold the output open";
  ::close(toolProcess);
  ::close(childProcess);
}

// The tool itself has ended and been reaped, but what it left behind still holds the output
// open: the limit ends that too, through the group the tool started, which outlives it.
TEST_F(CallAudioProcessTest, WhatAnEndedToolLeftHoldingTheOutputIsKilledAtTheLimit) {
  const fs::path idsFile = tools_.directory() / "pids";
  auto tool = addToolWithBackgroundChild(idsFile, "exit 0");
  start(tool);
  std::optional<ToolIds> ids = awaitIds(idsFile);
  ASSERT_TRUE(ids);
  const int toolProcess = openProcess(ids->tool);
  const int childProcess = openProcess(ids->child);
  ASSERT_GE(childProcess, 0) << "the child sleeps for 300 seconds";
  if (toolProcess >= 0) {
    ASSERT_TRUE(endsWithin(toolProcess, 10s)) << "the tool exits at once";
    ::close(toolProcess);
  }
  platform::drainMainLoop();
  EXPECT_FALSE(failed_) << "the output is still open";
  clock_.advance(4000ms);
  platform::pumpMainLoopUntil([&] { return failed_; }, 20000ms);
  EXPECT_EQ(message_, "Call audio routing timed out.");
  EXPECT_TRUE(endsWithin(childProcess, 10s)) << "the child of the ended tool is killed";
  ::close(childProcess);
}

}  // namespace
}  // namespace diro::sound
