// The radio's players with the real ffplay (playing into a PulseAudio server of the test's own)
// and with stand-in tools that print what ffplay prints.

#include <diro/sound/radio_playback.h>

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/read_file.h>
#include <diro/testing/required_peer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <cstdlib>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::runUntilComplete;
using platform::Task;

// `seconds` of a quiet 440 Hz tone, 8 kHz mono 16-bit PCM.
std::string toneWav(int seconds) {
  const std::uint32_t rate = 8000;
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(seconds);
  std::string wav;
  auto put = [&wav](std::uint32_t value, int bytes) {
    // Writes the lowest byte first, as WAV requires: 8000 in four bytes is 40 1F 00 00.
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  wav += "RIFF";
  // The RIFF size counts all that follows it: 36 header bytes plus two per sample, so one second
  // gives 36 + 16000 = 16036.
  put(36 + samples * 2, 4);
  wav += "WAVEfmt ";
  // In order: a 16-byte format block, PCM, one channel, the sample rate, the bytes per second, 2
  // bytes per frame and 16 bits per sample.
  put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
  wav += "data";
  put(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // The product starts with a double, so i / rate is never a whole-number division. The peak of
    // 2000 is far below the 32767 that 16 bits allow.
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(2000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
  }
  return wav;
}

using diro::testing::readFile;

// Skips the search for ffplay and runs the given tool with the same arguments and callbacks.
DiroRadioProcessStarter fakeTool(std::filesystem::path tool) {
  return [tool](std::vector<std::string> arguments, platform::ChildProcessOptions options)
             -> Task<std::unique_ptr<platform::ChildProcess>> {
    co_return platform::ChildProcess::start(tool, arguments, std::move(options));
  };
}

// Returns the message of the error the task threw, or an empty text if it finished normally.
template <class T>
std::string failureOf(Task<T> task) {
  try {
    runUntilComplete(std::move(task), 30000ms);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

TEST(RadioPlayerTest, ThePlayerIsReadyOnlyOnceTheClockMovesAndOtherwiseGivesUp) {
  testing::FakeToolDirectory tools;
  // Exits before its clock moved.
  auto quitter = runUntilComplete(startDiroRadioPlayer(
      {"https://radio.example.test/a", "1", {}, 1000ms}, 0ms,
      {.startProcess = fakeTool(tools.addShellTool("quits", "printf '   0.00 M-A: 0\\r' >&2\nexit 3"))}));
  // A single clock value is no movement, so it is the exit that settles ready(), with a failure.
  EXPECT_EQ(failureOf(quitter->ready()), "Audio did not start.");
  EXPECT_EQ(runUntilComplete(quitter->ended()), 3);
  EXPECT_EQ(failureOf(quitter->setPaused(true)), "Audio player is no longer running.");

  // Buffers for ever: 20 s on the clock without a move fails it and ends the tool.
  platform::ManualClock clock;
  auto stuck = runUntilComplete(startDiroRadioPlayer(
      {"https://radio.example.test/a", "1", {}, 1000ms}, 0ms,
      {.startProcess = fakeTool(tools.addShellTool("buffers", "while :; do printf '   0.00 M-A: 0\\r' >&2; sleep 0.05; done")),
       .clock = &clock}));
  // Real time for the tool to print its value several times; the manual clock stands still
  // meanwhile.
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  clock.advance(19999ms);
  platform::pumpMainLoopUntil([] { return false; }, 50ms);
  // 19999 + 1 reaches the 20000 ms of the watchdog exactly.
  clock.advance(1ms);
  EXPECT_EQ(failureOf(stuck->ready()), "Audio did not start.");
  EXPECT_NE(runUntilComplete(stuck->ended(), 10000ms), 0) << "ended by SIGTERM";

  // A clock that moves makes it ready; the arguments are ffplay's.
  const auto moving = tools.addShellTool(
      "moves", "echo \"$@\" > \"$0.args\"\nprintf '   1.00 M-A: 0\\r   1.2' >&2\nsleep 0.1\nprintf '0 M-A: 0\\r' >&2\nsleep 30");
  // The tool prints 1.2 and, 0.1 s later, the 0 that completes it. The move from 1.00 to 1.20 can
  // be seen only when the two pieces are joined into one line.
  auto player = runUntilComplete(startDiroRadioPlayer({"https://radio.example.test/a.mp3", "1", {}, 300000ms}, 65432ms,
                                                      {.startProcess = fakeTool(moving)}));
  runUntilComplete(player->ready());
  runUntilComplete(player->stop());
  // A second stop must finish too, although the process has already gone.
  runUntilComplete(player->stop());
  EXPECT_EQ(readFile(moving.string() + ".args"),
            "-nodisp -autoexit -loglevel warning -stats -ss 65.432 https://radio.example.test/a.mp3\n");
}

// ffplay itself, against a loopback server and a private sound server.
class RealFfplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DIRO_REQUIRE_PEER(pulse_.running()) << pulse_.failure();
    // Skipping in SetUp also keeps the test body from running.
    if (!pulse_.running()) GTEST_SKIP();
    // ffplay is pointed to the private sound server through the environment, so this has to be set
    // before a test starts it.
    setenv("PULSE_SERVER", pulse_.address().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    server_.route("/tone.wav", testing::ScriptedResponse::text(toneWav(6), 200, "audio/wav"));
  }
  void TearDown() override {
    // The variables belong to the whole test process and would otherwise reach later tests.
    unsetenv("PULSE_SERVER");
    unsetenv("SDL_AUDIODRIVER");
  }
  DiroRadioStation station() const {
    return {"https://127.0.0.1:" + std::to_string(server_.port()) + "/tone.wav", "1", {}, 6000ms};
  }

  testing::PrivatePulseServer pulse_;
  testing::LoopbackHttpsServer server_;
};

TEST_F(RealFfplayTest, FfplayBecomesReadyAndAFrozenOneStillStopsWithinAboutThreeSeconds) {
  // Joining 1 s into a 6 s tone leaves enough sound for the clock to move before the pause.
  auto player = runUntilComplete(startDiroRadioPlayer(station(), 1000ms), 10000ms);
  runUntilComplete(player->ready(), 20000ms);
  runUntilComplete(player->setPaused(true));
  const auto before = std::chrono::steady_clock::now();
  runUntilComplete(player->stop(), 10000ms);
  // A frozen process cannot act on SIGTERM. The limit allows the 3 s before SIGKILL plus 1.5 s of
  // slack.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 4500ms);
  EXPECT_NE(runUntilComplete(player->ended()), 0) << "it was stopped, not played out";
}

TEST_F(RealFfplayTest, APipedStreamPlaysOutAndEndsWhenItsSourceEnds) {
  const std::string wav = toneWav(1);
  std::size_t sent = 0;
  bool cancelled = false;
  auto playback = runUntilComplete(startDiroRadioStream(
      [&]() -> Task<std::optional<std::string>> {
        // One second of tone is 44 + 16000 = 16044 bytes, so the source hands out three chunks of
        // 4096 and one of 3756 before it reports its end.
        if (sent >= wav.size()) co_return std::nullopt;
        std::string chunk = wav.substr(sent, 4096);
        sent += chunk.size();
        co_return chunk;
      },
      [&] { cancelled = true; }), 10000ms);
  runUntilComplete(playback->ready(), 20000ms);
  EXPECT_EQ(runUntilComplete(playback->ended(), 20000ms), 0) << "played to its end (-autoexit)";
  EXPECT_EQ(sent, wav.size());
  // The source is cancelled even after it ended by itself. That happens in a detached coroutine,
  // so the loop may have to run a little longer.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return cancelled; }, 2000ms));
}

TEST(RadioStreamTest, ASourceIsReleasedWhenThePlayerCannotStart) {
  bool cancelled = false;
  // The starter throws before a playback exists, so no pump ever runs. The release must come from
  // startDiroRadioStream itself, which then passes the same error on.
  const std::string failure = failureOf(startDiroRadioStream(
      []() -> Task<std::optional<std::string>> { co_return std::nullopt; }, [&] { cancelled = true; },
      {.startProcess = [](std::vector<std::string>, platform::ChildProcessOptions)
           -> Task<std::unique_ptr<platform::ChildProcess>> { throw StateError("The program could not be started."); }}));
  EXPECT_EQ(failure, "The program could not be started.");
  EXPECT_TRUE(cancelled);
}

}  // namespace
}  // namespace diro::sound
