#pragma once

// Stand-ins for the audio lesson player's tools: a probe that answers a chosen duration (and can
// be held), and a launch of a fake ffplay, a shell script that writes each line the test gives
// its standard input to its standard error (with "\r" and "\n" escapes), as ffplay writes its
// statistics, and ends with "exit <code>".
//
//   FakeAudioTools tools;
//   ZuvoAudioPlayer player(tools.options(&clock));
//   ...; tools.say("   0.00 M-A: 0\\r");

#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_tools.h>
#include <diro/university/zuvo_audio_player.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace diro::university::test {

inline constexpr const char* kFakePlayer =
    "while IFS= read -r line; do\n"
    "  case \"$line\" in\n"
    "    exit*) exit ${line#exit } ;;\n"
    "    *) printf '%b' \"$line\" >&2 ;;\n"
    "  esac\n"
    "done\n";

class FakeAudioTools {
 public:
  explicit FakeAudioTools(bool deafToTerm = false)
      : program_(directory_.addShellTool("ffplay", std::string(deafToTerm ? "trap '' TERM\n" : "") + kFakePlayer)) {}
  ~FakeAudioTools() { gate.tryComplete(); }

  ZuvoAudioPlayerOptions options(platform::Clock* clock) {
    ZuvoAudioPlayerOptions made;
    made.probe = [this](ZuvoAudioSource source) { return measure(std::move(source)); };
    made.launch = [this](std::vector<std::string> arguments, platform::ChildProcessOptions given) {
      return start(std::move(arguments), std::move(given));
    };
    made.clock = clock;
    return made;
  }

  // Writes `line` to the running fake player's standard input.
  void say(const std::string& line) const { process->write(line + "\n"); }
  // The "-ss" value of launch `index`.
  std::string startOf(std::size_t index) const { return launches.at(index).at(8); }

  std::chrono::milliseconds duration{10000};
  bool holdProbe = false;
  bool failLaunch = false;
  // Holds the probe (holdProbe) or the launch (holdLaunch) until `gate` completes.
  bool holdLaunch = false;
  platform::Completer<void> gate;
  std::vector<ZuvoAudioSource> probed;
  std::vector<std::vector<std::string>> launches;
  // The latest fake player; it lives as long as the player keeps it.
  platform::ChildProcess* process = nullptr;
  // Every fake player started, by process id.
  std::vector<pid_t> started;

 private:
  platform::Task<std::chrono::milliseconds> measure(ZuvoAudioSource source) {
    probed.push_back(source);
    if (holdProbe) co_await gate;
    co_return duration;
  }

  platform::Task<std::unique_ptr<platform::ChildProcess>> start(std::vector<std::string> arguments,
                                                                platform::ChildProcessOptions options) {
    launches.push_back(arguments);
    if (holdLaunch) co_await gate;
    if (failLaunch) throw StateError("The program could not be started.");
    std::unique_ptr<platform::ChildProcess> child = platform::ChildProcess::start(program_, arguments, std::move(options));
    process = child.get();
    started.push_back(child->pid());
    co_return child;
  }

  diro::testing::FakeToolDirectory directory_;
  std::filesystem::path program_;
};

}  // namespace diro::university::test
