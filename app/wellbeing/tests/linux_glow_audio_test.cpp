/*
 * Checks the start, the stop and the level stream of the audio capture against real child
 * processes. Most cases put shell scripts named pactl and parec into a directory of their own and
 * drive the main loop until the capture reacts; the last one plays a tone through a private
 * PulseAudio server with the installed tools. The starter from optionsOver() notes each tool and
 * process id in a Runs, which lets the tests wait for a child or see that it was reaped.
 */
#include <diro/wellbeing/linux_glow_audio.h>

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace diro::wellbeing {
namespace {

using namespace std::chrono_literals;

// The fake tools' runs, by name, through the same starter the application uses.
struct Runs {
  // Filled before the start and pids after it, so a start that throws leaves a name here without
  // an id there.
  std::vector<std::string> tools;
  std::vector<pid_t> pids;
};

// The returned starter keeps a reference to the runs, so they must outlive the capture built from
// these options.
DiroLinuxGlowAudioOptions optionsOver(const platform::ToolResolver& tools, Runs& runs) {
  DiroLinuxGlowAudioOptions options;
  const DiroGlowProcessStarter real = diroGlowProcessStarter(&tools);
  options.startProcess = [real, &runs](const std::string& tool, const std::vector<std::string>& arguments,
                                       platform::ChildProcessOptions child) {
    runs.tools.push_back(tool);
    std::unique_ptr<platform::ChildProcess> process = real(tool, arguments, std::move(child));
    runs.pids.push_back(process->pid());
    return process;
  };
  return options;
}

using diro::testing::failureOf;

// A child that ended before its start returned was reaped already and has no id left (0).
bool gone(pid_t pid) { return pid == 0 || (::kill(pid, 0) != 0 && errno == ESRCH); }

class FakeCaptureTest : public ::testing::Test {
 protected:
  testing::FakeToolDirectory fakes;
  // Takes its search path from the fakes, which must therefore be declared before it.
  platform::ToolResolver tools{std::vector<std::filesystem::path>{fakes.directory()}};
  Runs runs;
};

// Each case gets its own tool directory. In the voice cases pactl would fail if it were run, so an
// error that comes from parec shows that the sink was not looked up. The malformed output ends in
// the byte 0xFF, which is not valid UTF-8.
TEST_F(FakeCaptureTest, StartsFailWithTheSentenceOfWhatWentWrong) {
  struct Case {
    const char* what;
    bool voice;
    const char* pactl;
    const char* parec;
    std::string failure;
  };
  const std::vector<Case> cases{
      {"pactl fails", false, "exit 1", "exec sleep 30", "Playback monitor unavailable."},
      {"pactl prints only a line end", false, "echo", "exec sleep 30", "Playback monitor unavailable."},
      {"pactl prints malformed text", false, "printf 'sink\\377'", "exec sleep 30", "Playback monitor unavailable."},
      {"parec ends before any data", true, "exit 1", "exit 0", "Audio capture unavailable."},
      {"parec is missing", true, "exit 1", nullptr, "The tool \"parec\" is not installed."},
  };
  for (const Case& c : cases) {
    testing::FakeToolDirectory dir;
    platform::ToolResolver resolver{std::vector<std::filesystem::path>{dir.directory()}};
    dir.addShellTool("pactl", c.pactl);
    if (c.parec) dir.addShellTool("parec", c.parec);
    Runs seen;
    DiroLinuxGlowAudio audio(optionsOver(resolver, seen));
    const std::string failure = failureOf(audio.start(c.voice));
    // Compares only the beginning, since a message may go on after the expected sentence.
    EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << c.what << ": " << failure;
    // Children are reaped while the main loop runs, so their end is awaited and not tested at
    // once.
    for (pid_t pid : seen.pids) EXPECT_TRUE(platform::pumpMainLoopUntil([pid] { return gone(pid); }, 3s)) << c.what;
    if (c.voice) EXPECT_EQ(std::count(seen.tools.begin(), seen.tools.end(), "pactl"), 0) << c.what << ": voice asks no sink";
  }
}

TEST_F(FakeCaptureTest, AStopBeforeTheFirstSoundCancelsTheStartAndEndsParec) {
  fakes.addShellTool("parec", "exec sleep 30");
  DiroLinuxGlowAudio audio(optionsOver(tools, runs));
  auto start = testing::startTask(audio.start(true));
  // The start must have its child before the stop is asked for; otherwise the test would not cover
  // ending a running parec. The script prints nothing, so the start is still waiting for data
  // then.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return runs.pids.size() == 1; }, 3s));
  auto stop = testing::startTask(audio.stop());
  ASSERT_TRUE(start.finish());
  EXPECT_EQ(start.failure(), "Capture cancelled.");
  ASSERT_TRUE(stop.finish());
  // Tested without pumping the loop again: the stop may finish only after the child is reaped.
  EXPECT_TRUE(gone(runs.pids[0]));
}

TEST_F(FakeCaptureTest, AParecThatIgnoresTerminationIsKilledWithinTwoSecondsAndReaped) {
  // The shell ignores SIGTERM, sends 3200 zero bytes so that the start can complete, and then
  // loops without exec so that the ignoring process itself stays alive.
  fakes.addShellTool("parec", "trap '' TERM; head -c 3200 /dev/zero; while :; do sleep 0.1; done");
  DiroLinuxGlowAudio audio(optionsOver(tools, runs));
  std::shared_ptr<DiroGlowLevels> levels = platform::runUntilComplete(audio.start(true));
  std::vector<double> heard;
  bool ended = false;
  levels->listen({.data = [&](double level) { heard.push_back(level); }, .error = {}, .done = [&] { ended = true; }});
  const auto began = std::chrono::steady_clock::now();
  platform::runUntilComplete(audio.stop());
  // Half a second of slack on top of the two seconds granted before the kill.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2500ms);
  EXPECT_TRUE(gone(runs.pids[0])) << "no zombie is left";
  EXPECT_TRUE(ended) << "the level stream is closed";
  platform::runUntilComplete(audio.stop());  // a second stop is harmless
}

TEST_F(FakeCaptureTest, ParecEndingLaterReachesTheStreamAndASecondStartReplacesTheFirst) {
  // The 1600 bytes let the start succeed, and the pause puts the end of parec after it, so the end
  // must arrive through the stream and not as a failed start.
  fakes.addShellTool("parec", "head -c 1600 /dev/zero; sleep 0.3");
  DiroLinuxGlowAudio audio(optionsOver(tools, runs));
  std::shared_ptr<DiroGlowLevels> first = platform::runUntilComplete(audio.start(true));
  std::string error;
  first->listen({.data = {}, .error = [&](std::exception_ptr e) {
                   try {
                     std::rethrow_exception(e);
                   } catch (const std::exception& x) {
                     error = x.what();
                   }
                 },
                 .done = {}});
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !error.empty(); }, 3s));
  EXPECT_EQ(error, "Audio capture ended.");
  EXPECT_FALSE(first->isClosed()) << "the stream stays open until the stop";

  // Started while the first stream is still open, without a stop in between. The second parec may
  // also end early, but that reports an error and leaves its stream open, so the checks do not
  // depend on timing.
  std::shared_ptr<DiroGlowLevels> second = platform::runUntilComplete(audio.start(true));
  EXPECT_TRUE(first->isClosed()) << "the first capture was stopped";
  EXPECT_FALSE(second->isClosed());
  platform::runUntilComplete(audio.stop());
  EXPECT_TRUE(second->isClosed());
}

// Three seconds of a 440 Hz tone at half scale, as a WAV file.
std::filesystem::path writeTone(const std::filesystem::path& file) {
  // 8000 samples a second for 3 seconds are 24000 samples, or 48000 bytes of 16-bit sound.
  const std::uint32_t rate = 8000, samples = rate * 3;
  std::vector<std::int16_t> data(samples);
  for (std::uint32_t i = 0; i < samples; ++i) {
    data[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 440 * i / rate));
  }
  std::ofstream out(file, std::ios::binary);
  // Both writers copy the number's bytes as they lie in memory, which gives the little-endian
  // order of WAV only on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header and 48000
  // of sound make 48036.
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  // A 16-byte format block: PCM, one channel, the sample rate, 16000 bytes a second, 2 bytes a
  // frame, 16 bits a sample.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out << "data";
  u32(samples * 2);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(samples * 2));
  return file;
}

TEST(RealCapture, AToneIntoTheDefaultSinkGivesLevelsAboveSilence) {
  testing::PrivatePulseServer server;
  DIRO_REQUIRE_PEER(server.running()) << server.failure();
  // Set before the capture starts its tools, because they inherit the variable and find the
  // private server through it.
  testing::ScopedEnvironment environment("PULSE_SERVER", server.address().c_str());
  testing::TemporaryDirectory dir;
  Runs runs;
  DiroLinuxGlowAudio audio(optionsOver(platform::ToolResolver::shared(), runs));
  // parec sends silence from the null sink's monitor from the start.
  std::shared_ptr<DiroGlowLevels> levels = platform::runUntilComplete(audio.start(false));
  EXPECT_EQ(runs.tools, (std::vector<std::string>{"pactl", "parec"}));
  double loudest = 0;
  // Listening begins before the player is spawned, so the tone's first levels are not missed.
  levels->listen({.data = [&](double level) { loudest = std::max(loudest, level); }, .error = {}, .done = {}});
  GSubprocess* player = server.spawn({"/usr/bin/paplay", "--device=speaker", writeTone(dir / "tone.wav").string()});
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return loudest > 0.1; }, 5s)) << "loudest " << loudest;
  platform::runUntilComplete(audio.stop());
  // The player is awaited before the directory with its WAV file and the server go out of scope.
  testing::waitFor(player);
  for (pid_t pid : runs.pids) EXPECT_TRUE(gone(pid));
}

}  // namespace
}  // namespace diro::wellbeing
