/*
 * Runs real programs and small shell scripts through ChildProcess and checks their output, input,
 * signals, exit status and clean-up. Callbacks arrive on the main loop, so a test starts a child,
 * pumps the loop until a line or an exit has come, and then looks at the collected lines. Grace
 * periods run on a manual clock that moves only when a test advances it, while the waits for the
 * processes themselves take real time. Scripts therefore print a line once their traps are set,
 * and tests wait for that line before they send a signal.
 */
#include <diro/platform/child_process.h>

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_tools.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeToolDirectory;
using Lines = std::vector<std::string>;

// Still running: present and not a zombie.
bool processRuns(pid_t pid) {
  // The file is missing once the process has been reaped, which leaves the text empty.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  if (text.empty()) return false;
  // The state letter follows the command name, which stands in parentheses and may hold a ")"
  // itself. The last ")" is therefore the one that counts: in "12 (a) b) S 1" it is followed by a
  // space and then "S".
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

class ChildProcessTest : public ::testing::Test {
 protected:
  ChildProcessOptions collecting() {
    ChildProcessOptions options;
    // The callbacks write into the fixture, so these lists hold the lines of every child a test
    // starts with these options; tests that loop over several children clear output_ between them.
    options.onOutputLine = [this](std::string line) { output_.push_back(std::move(line)); };
    options.onErrorLine = [this](std::string line) { errors_.push_back(std::move(line)); };
    options.clock = &clock_;
    return options;
  }

  void pumpUntil(const std::function<bool()>& condition) {
    // A failed assertion here returns from this helper only. The test is marked as failed but goes
    // on after the call.
    ASSERT_TRUE(pumpMainLoopUntil(condition, 10000ms));
  }
  // Starts stopping `child`; `stopped` holds how it ended once it has.
  static void startStop(ChildProcess& child, std::optional<ChildExit>& stopped) {
    // The child and the result are parameters and not captures: a coroutine keeps its parameters
    // in its frame, while the lambda itself is gone after this statement. Both are references, so
    // what they name must outlive the stop.
    spawn([](ChildProcess& child, std::optional<ChildExit>& stopped) -> Task<void> {
      stopped = co_await child.stop();
    }(child, stopped));
  }

  FakeToolDirectory tools_;
  ManualClock clock_;
  Lines output_;
  Lines errors_;
};

TEST_F(ChildProcessTest, TheChildGetsExactlyTheChosenEnvironment) {
  ChildProcessOptions options = collecting();
  options.environment = {{"A", "1"}, {"B", "two words"}};
  auto child = ChildProcess::start("/usr/bin/env", {}, options);
  ChildExit exit = runUntilComplete(child->exited(), 10000ms);
  EXPECT_TRUE(exit.ok());
  // The whole list is compared, so a variable leaking in from the test's own environment, such as
  // PATH, would show as an extra line.
  EXPECT_EQ(output_, (Lines{"A=1", "B=two words"}));
  EXPECT_FALSE(child->running());
}

TEST_F(ChildProcessTest, RawOutputArrivesByteForByteBesideTheLines) {
  // Binary output: NUL bytes, line ends and bytes that are no text, in more than one read.
  const auto tool = tools_.addShellTool("raw", "printf 'a\\000b\\nc\\377'\nhead -c 10000 /dev/zero\nprintf 'end\\n'");
  std::string raw;
  ChildProcessOptions options = collecting();
  options.onOutputBytes = [&raw](std::string_view bytes) { raw.append(bytes); };
  auto child = ChildProcess::start(tool, {}, options);
  EXPECT_TRUE(runUntilComplete(child->exited(), 10000ms).ok());
  // The first part is 6 bytes long: a, NUL, b, line end, c and 0xff. The lengths are given because
  // a plain literal would end at the NUL.
  EXPECT_EQ(raw, std::string("a\0b\nc\377", 6) + std::string(10000, '\0') + "end\n");
  // The second line is everything after the first line end: 2 bytes, 10000 NULs and "end", 10005
  // bytes that the default line limit must not split.
  ASSERT_EQ(output_.size(), 2u) << "the lines still arrive";
  EXPECT_EQ(output_[0], std::string("a\0b", 3));

  std::string only;
  ChildProcessOptions bytesOnly;
  // No line callback is set here, so the bytes must arrive without one.
  bytesOnly.onOutputBytes = [&only](std::string_view bytes) { only.append(bytes); };
  auto second = ChildProcess::start(tool, {}, bytesOnly);
  EXPECT_TRUE(runUntilComplete(second->exited(), 10000ms).ok());
  EXPECT_EQ(only, raw);
}

TEST_F(ChildProcessTest, RawErrorsArriveUnsplitAndDrainedFollowsTheReader) {
  // Progress lines ended by "\r" come through as they are; a writer that waits for drained()
  // learns when the child took its bytes, and that nothing more can reach it once input closed.
  const auto tool = tools_.addShellTool("progress", "printf '1.0 M-A:\r2.0 M-A:\r' >&2\nhead -c 5 >/dev/null\nexec 0<&-\nsleep 0.2");
  std::string raw;
  ChildProcessOptions options = collecting();
  options.onErrorBytes = [&raw](std::string_view bytes) { raw.append(bytes); };
  auto child = ChildProcess::start(tool, {}, options);
  std::optional<bool> first;
  spawn([](ChildProcess& child, std::optional<bool>& reached) -> Task<void> {
    // Exactly the five bytes that the script's head reads before the script closes its input.
    child.write("abcde");
    reached = co_await child.drained();
  }(*child, first));
  pumpUntil([&] { return first.has_value(); });
  EXPECT_TRUE(*first);
  EXPECT_TRUE(runUntilComplete(child->exited(), 10000ms).ok());
  EXPECT_EQ(raw, "1.0 M-A:\r2.0 M-A:\r");
  // A "\r" alone ends no line, so both progress steps form one line. Only the "\r" at the very end
  // is dropped, which the raw bytes above still have.
  EXPECT_EQ(errors_, (Lines{"1.0 M-A:\r2.0 M-A:"})) << "the lines still arrive beside the bytes";
  child->write("late");
  EXPECT_FALSE(runUntilComplete(child->drained(), 10000ms)) << "an ended child takes nothing more";
}

TEST_F(ChildProcessTest, InputIsWrittenInOrderAndOutputArrivesLineByLine) {
  const auto echo = tools_.addShellTool(
      "echo-lines",
      "while read -r line; do echo \"got $line\"; echo \"err $line\" >&2; done\n"
      "printf 'abcdefghij'\n"
      "exit 4");
  ChildProcessOptions options = collecting();
  // Eight bytes just fit "got two\r", which the script echoes with the carriage return it was
  // sent. The ten bytes "abcdefghij" do not fit and come as 8 and 2.
  options.maxLineBytes = 8;
  auto child = ChildProcess::start(echo, {}, options);
  child->write("one\n");
  pumpUntil([&] { return output_.size() == 1; });
  EXPECT_EQ(output_, Lines{"got one"}) << "a line arrives while the child still runs";
  child->write("two\r\n");
  child->write("six\n");
  // The end of input ends the script's read loop, which lets it go on to its printf and its exit
  // code.
  child->closeInput();
  // Input after the close is dropped: no "got lost" may appear below.
  child->write("lost\n");
  ChildExit exit = runUntilComplete(child->exited(), 10000ms);
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.exitCode, 4);
  // "\r\n" ends a line too; the last line has no line end; a line longer than the limit
  // arrives in pieces.
  EXPECT_EQ(output_, (Lines{"got one", "got two", "got six", "abcdefgh", "ij"}));
  EXPECT_EQ(errors_, (Lines{"err one", "err two", "err six"}));
}

TEST_F(ChildProcessTest, StopSendsTermThenKillsTheWholeGroupAfterTheGracePeriod) {
  // An ignored signal stays ignored in programs the shell starts, so the helper is deaf to SIGTERM
  // as well and only SIGKILL to the whole group can end it.
  const auto stubborn = tools_.addShellTool(
      "stubborn", "trap '' TERM\nsleep 1000 &\necho \"helper $!\"\nwait\n");
  ChildProcessOptions options = collecting();
  options.stopGracePeriod = 2000ms;
  auto child = ChildProcess::start(stubborn, {}, options);
  pumpUntil([&] { return output_.size() == 1; });
  const pid_t helper = std::stoi(output_[0].substr(std::string("helper ").size()));
  ASSERT_TRUE(processRuns(helper));

  std::optional<ChildExit> stopped;
  startStop(*child, stopped);
  drainMainLoop();
  // One millisecond short of the 2000 ms. The loop was drained first so that the stop is under way
  // before the clock moves.
  clock_.advance(1999ms);
  drainMainLoop();
  EXPECT_TRUE(child->running()) << "SIGTERM is ignored, and the grace period has not passed";
  EXPECT_TRUE(processRuns(child->pid()));

  clock_.advance(1ms);
  pumpUntil([&] { return stopped.has_value(); });
  EXPECT_FALSE(stopped->exited);
  EXPECT_EQ(stopped->signal, SIGKILL);
  // The helper is the script's child and not the test's, so its end is read from /proc; a zombie
  // counts as ended.
  pumpUntil([&] { return !processRuns(helper); });
  // Asking again only reports the end.
  EXPECT_EQ(runUntilComplete(child->stop(), 10000ms).signal, SIGKILL);
}

TEST_F(ChildProcessTest, KillEndsAChildDeafToTermAtOnceAndLaterCallsDoNothing) {
  const auto stubborn = tools_.addShellTool("stubborn", "trap '' TERM\necho up\nwhile :; do sleep 0.05; done\n");
  auto child = ChildProcess::start(stubborn, {}, collecting());
  // The line proves that the trap is set, so a mere SIGTERM could not end the script.
  pumpUntil([&] { return output_.size() == 1; });
  child->kill();
  ChildExit exit = runUntilComplete(child->exited(), 10000ms);
  EXPECT_FALSE(exit.exited);
  EXPECT_EQ(exit.signal, SIGKILL);
  EXPECT_EQ(clock_.pendingTimers(), 0u) << "no grace period runs";
  child->kill();
  EXPECT_EQ(runUntilComplete(child->stop(), 10000ms).signal, SIGKILL);
}

TEST_F(ChildProcessTest, AChildThatEndsOnTermIsNotKilledLater) {
  auto child = ChildProcess::start("/bin/sleep", {"1000"}, collecting());
  ChildExit exit = runUntilComplete(child->stop(), 10000ms);
  EXPECT_FALSE(exit.exited);
  // The clock is never advanced, so no later step of the stop can have played a part; the empty
  // timer list below shows that none is left waiting either.
  EXPECT_EQ(exit.signal, SIGTERM);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

// A file that cannot be opened reads as empty, so a missing recording fails the comparison.
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A recorder that finishes its file when interrupted, as capture tools do on Ctrl+C.
constexpr const char* kRecorder =
    "trap 'echo trailer >> \"$1\"; exit 0' INT\n"
    "echo header > \"$1\"\n"
    "echo recording\n"
    "while :; do sleep 0.05; done\n";

TEST_F(ChildProcessTest, AStopByInterruptLetsARecorderWriteTheEndOfItsFile) {
  const auto recorder = tools_.addShellTool("recorder", kRecorder);
  for (const bool interruptFirst : {true, false}) {
    SCOPED_TRACE(interruptFirst ? "SIGINT first" : "SIGTERM");
    const std::filesystem::path file = tools_.directory() / (interruptFirst ? "first.rec" : "second.rec");
    output_.clear();
    ChildProcessOptions options = collecting();
    options.interruptBeforeTerminate = interruptFirst;
    auto child = ChildProcess::start(recorder, {file.string()}, options);
    // The script prints this line after it has set its trap and written the header, so the signal
    // finds both in place.
    pumpUntil([&] { return output_.size() == 1; });
    ChildExit exit = runUntilComplete(child->stop(), 10000ms);
    if (interruptFirst) {
      // The trap ends the script with exit 0, so the stop reports a normal exit and no signal.
      EXPECT_TRUE(exit.ok());
      EXPECT_EQ(contents(file), "header\ntrailer\n");
    } else {
      EXPECT_EQ(exit.signal, SIGTERM);
      EXPECT_EQ(contents(file), "header\n") << "SIGTERM leaves the file unfinished";
    }
    EXPECT_EQ(clock_.pendingTimers(), 0u);
  }
}

TEST_F(ChildProcessTest, AChildDeafToInterruptsGetsTermAfterTheInterruptGraceThenKill) {
  const auto deaf = tools_.addShellTool("deaf", "trap '' INT\necho ready\nwhile :; do sleep 0.05; done\n");
  const auto deafer = tools_.addShellTool("deafer", "trap '' INT TERM\necho ready\nwhile :; do sleep 0.05; done\n");
  struct Case {
    std::filesystem::path tool;
    int endingSignal;
  };
  // Counted from the stop, SIGINT comes at 0 ms, SIGTERM at 500 ms and SIGKILL at 1500 ms. The
  // first script ends at the second step, the other at the third.
  for (const Case& c : {Case{deaf, SIGTERM}, Case{deafer, SIGKILL}}) {
    SCOPED_TRACE(c.tool.filename().string());
    output_.clear();
    ChildProcessOptions options = collecting();
    options.interruptBeforeTerminate = true;
    options.interruptGracePeriod = 500ms;
    options.stopGracePeriod = 1000ms;
    auto child = ChildProcess::start(c.tool, {}, options);
    pumpUntil([&] { return output_.size() == 1; });
    std::optional<ChildExit> stopped;
    startStop(*child, stopped);
    drainMainLoop();
    clock_.advance(499ms);
    // The condition never holds, so this simply runs the loop for 100 ms of real time, in which a
    // child wrongly ended would be noticed.
    pumpMainLoopUntil([] { return false; }, 100ms);
    EXPECT_TRUE(child->running()) << "only SIGINT so far, which it ignores";
    clock_.advance(1ms);
    if (c.endingSignal == SIGKILL) {
      // Lets the stop go on to its SIGTERM step before the clock moves again, so that the 1000 ms
      // are counted from there.
      pumpMainLoopUntil([] { return false; }, 100ms);
      clock_.advance(999ms);
      pumpMainLoopUntil([] { return false; }, 100ms);
      EXPECT_TRUE(child->running()) << "it ignores SIGTERM too, and the grace period has not passed";
      clock_.advance(1ms);
    }
    pumpUntil([&] { return stopped.has_value(); });
    // pumpUntil cannot end the test when its wait fails, so the value is checked again before it
    // is read.
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->signal, c.endingSignal);
  }
}

TEST_F(ChildProcessTest, PauseStopsTheOutputAndResumeLetsItGoOn) {
  const auto counter = tools_.addShellTool("counter", "i=0\nwhile :; do echo $i; i=$((i+1)); sleep 0.02; done\n");
  auto child = ChildProcess::start(counter, {}, collecting());
  pumpUntil([&] { return output_.size() >= 3; });
  child->pause();
  EXPECT_TRUE(child->paused());
  // What was written before the stop still arrives; then nothing does.
  pumpMainLoopUntil([] { return false; }, 150ms);
  // Counted only after the settling time above, so that lines already in the pipe are not taken
  // for new ones.
  const std::size_t whilePaused = output_.size();
  pumpMainLoopUntil([] { return false; }, 300ms);
  EXPECT_EQ(output_.size(), whilePaused);

  child->resume();
  EXPECT_FALSE(child->paused());
  pumpUntil([&] { return output_.size() >= whilePaused + 3; });
  // The script counts from 0, so line n holds n - 1: with 7 lines the last is "6". A lost line or
  // a restarted count would break this.
  EXPECT_EQ(output_.back(), std::to_string(output_.size() - 1)) << "the count goes on where it stopped";

  // A paused child that is stopped goes on long enough to end; no kill is needed.
  child->pause();
  pumpMainLoopUntil([] { return false; }, 150ms);
  ChildExit exit = runUntilComplete(child->stop(), 10000ms);
  // A stopped process does not act on SIGTERM until it is continued, so this end shows that stop()
  // also wakes the child. The clock stands still, so no SIGKILL can have helped.
  EXPECT_EQ(exit.signal, SIGTERM);
  EXPECT_FALSE(child->paused());
  child->resume();  // after the end: nothing happens
}

TEST_F(ChildProcessTest, TheChildCreatesItsFilesUnderTheChosenMask) {
  const auto maker = tools_.addShellTool("maker", "touch \"$1\"\nstat -c %a \"$1\"\n");
  // touch asks for mode 666 and the mask takes bits away: 077 leaves 600 and 027 leaves 640. A
  // mask of 0 is a chosen value too, unlike an empty optional, and leaves 666.
  const std::pair<std::optional<mode_t>, std::string> cases[] = {{077, "600"}, {027, "640"}, {0, "666"}};
  int made = 0;
  for (const auto& [mask, mode] : cases) {
    output_.clear();
    ChildProcessOptions options = collecting();
    options.umask = mask;
    // Each run needs a new name, since touch would leave the mode of an existing file as it was.
    const auto file = tools_.directory() / ("made-" + std::to_string(++made));
    auto child = ChildProcess::start(maker, {file.string()}, options);
    EXPECT_TRUE(runUntilComplete(child->exited(), 10000ms).ok());
    EXPECT_EQ(output_, Lines{mode}) << "umask " << std::oct << *mask;
  }
}

TEST_F(ChildProcessTest, NoDescriptorOfTheApplicationIsInherited) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // Descriptors without close-on-exec, as a careless library might leave them.
  ASSERT_EQ(::dup2(pipeEnds[0], 100), 100);
  ASSERT_EQ(::dup2(pipeEnds[1], 101), 101);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  // Checks the premise: dup2 makes copies without the close-on-exec flag, so nothing but the start
  // itself can keep them from the child.
  ASSERT_EQ(::fcntl(100, F_GETFD) & FD_CLOEXEC, 0);

  auto child = ChildProcess::start("/bin/ls", {"/proc/self/fd"}, collecting());
  EXPECT_TRUE(runUntilComplete(child->exited(), 10000ms).ok());
  ::close(100);
  ::close(101);
  ASSERT_FALSE(output_.empty());
  for (const std::string& descriptor : output_) {
    // 0 to 2 are the standard streams, and 3 is the directory that ls has open while it lists it.
    EXPECT_LE(std::stoi(descriptor), 3) << "descriptor " << descriptor << " reached the child";
  }
}

TEST_F(ChildProcessTest, DroppingARunningChildKillsAndReapsItWithoutFurtherCallbacks) {
  // Both lines are written at once, so the second may already have been read when the first
  // callback drops the child. The exec makes the sleep take over the shell's process id.
  const auto chatty = tools_.addShellTool("chatty", "echo first; echo second; exec sleep 1000");
  std::unique_ptr<ChildProcess> child;
  ChildProcessOptions options;
  // The owner goes away from inside its own callback.
  options.onOutputLine = [&](std::string line) {
    // Stored before the reset, because destroying the child may destroy this closure along with
    // it.
    output_.push_back(std::move(line));
    child.reset();
  };
  child = ChildProcess::start(chatty, {}, options);
  const pid_t pid = child->pid();
  pumpUntil([&] { return child == nullptr; });
  // A zombie keeps its /proc entry, so its absence proves that the child was reaped and not only
  // killed.
  pumpUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); });
  drainMainLoop();
  EXPECT_EQ(output_, Lines{"first"});
}

// A child can end, and be reaped, before its start has returned, while what it started lives
// on in its group. Here the spawn step lets the child end first; its id is still the one it
// had, and the group it left is still signalled.
TEST_F(ChildProcessTest, AChildThatEndedBeforeItsStartReturnedKeepsItsIdAndItsGroup) {
  const auto record = tools_.directory() / "ids";
  // The ids are written to a side file and then renamed, so once the record exists it holds both:
  // the shell's own id and that of the sleep it leaves behind.
  const auto quick = tools_.addShellTool("quick", "sleep 1000 &\necho \"$$ $!\" > \"$1.part\"\nmv \"$1.part\" \"$1\"\n");
  pid_t shell = 0;
  pid_t helper = 0;
  ChildProcessOptions options;
  options.spawn = [&](const ChildLaunch& launch) {
    SpawnedChild child = spawnChild(launch);
    // One deadline in real time covers both waits, so a script that fails cannot hang the test.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    std::ifstream(record) >> shell >> helper;
    // Waits until the shell has been reaped as well. The main loop does not run during this hook,
    // so the reaping cannot depend on it.
    while (std::filesystem::exists("/proc/" + std::to_string(shell)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    return child;
  };
  auto child = ChildProcess::start(quick, {record.string()}, options);
  // Stays 0 when the record never came, which ends the test before an id that means nothing is
  // used.
  ASSERT_GT(helper, 0);
  ASSERT_FALSE(std::filesystem::exists("/proc/" + std::to_string(shell))) << "the child has been reaped";
  ASSERT_TRUE(processRuns(helper));
  EXPECT_EQ(child->pid(), shell);
  child->kill();
  pumpUntil([&] { return !processRuns(helper); });
  // The shell had already ended with status 0; killing its group afterwards must not change the
  // exit it reports.
  EXPECT_TRUE(runUntilComplete(child->exited(), 10000ms).ok());
}

TEST_F(ChildProcessTest, AProgramThatCannotStartIsRefused) {
  // A relative path is refused as a wrong argument, while an absolute path with no program behind
  // it fails as a StateError.
  EXPECT_THROW(ChildProcess::start("bin/sleep", {"1"}), ArgumentError);
  try {
    ChildProcess::start("/nonexistent/diro-tool", {});
    ADD_FAILURE() << "started";
  } catch (const StateError& error) {
    // Finding the text at position 0 makes this a test of the beginning only; the reason after the
    // colon is left open.
    EXPECT_EQ(std::string(error.what()).rfind(
                  "The program \"/nonexistent/diro-tool\" could not be started: ", 0),
              0u)
        << error.what();
  }
}

}  // namespace
}  // namespace diro::platform
