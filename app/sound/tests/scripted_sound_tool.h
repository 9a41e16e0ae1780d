#pragma once

// A sound tool the test scripts: it records the signals it gets and ends when the script says
// so (by default on SIGINT, SIGTERM or SIGKILL, with minus the signal as its exit code). A
// recording tool (one asked for a WAV file) writes its file when its capture begins: at once
// unless the script holds it back, to be begun later. Every tool still running ends when the
// starter goes, so no wait is left behind.

#include "voice_wav.h"

#include <diro/sound/sound_tool_process.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace diro::sound::testing {

class ScriptedSoundTool final : public DiroSoundToolProcess {
 public:
  platform::Completer<int> exitCode() override { return exit; }
  bool kill(int signal) override {
    if (exit.isCompleted()) return false;
    signals.push_back(signal);
    if (!ignored.contains(signal)) exit.tryComplete(-signal);
    return true;
  }
  void end(int code) { exit.tryComplete(code); }
  bool running() const { return !exit.isCompleted(); }
  // Writes the recording's header and `audio` of silence, as the sound server's tool does once
  // its stream runs.
  void beginCapture(std::chrono::milliseconds audio) {
    writeBytes(output, wavFile(std::vector<std::int16_t>(static_cast<std::size_t>(audio.count()) * 48, 0)));
  }

  platform::Completer<int> exit;
  // The file a recording tool writes (its last argument); empty for other tools.
  std::filesystem::path output;
  std::vector<int> signals;
  // Signals the tool takes no notice of.
  std::set<int> ignored;
};

class ScriptedToolStarter {
 public:
  struct Start {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::shared_ptr<ScriptedSoundTool> tool;
  };

  ~ScriptedToolStarter() {
    for (const Start& start : starts) start.tool->end(0);
  }

  DiroSoundToolStarter starter() {
    return [this](const std::filesystem::path& executable, const std::vector<std::string>& arguments)
               -> std::shared_ptr<DiroSoundToolProcess> {
      if (!failure.empty()) throw std::runtime_error(failure);
      auto tool = std::make_shared<ScriptedSoundTool>();
      tool->ignored = ignoring;
      if (std::find(arguments.begin(), arguments.end(), "--file-format=wav") != arguments.end()) {
        tool->output = arguments.back();
      }
      if (onStart) onStart(*tool, arguments);
      // As much audio as a test's capture lasts at most, so that a stop finds what it is owed.
      if (capturesAtOnce && !tool->output.empty() && tool->running()) tool->beginCapture(std::chrono::seconds(30));
      starts.push_back({executable, arguments, tool});
      return tool;
    };
  }
  ScriptedSoundTool& last() { return *starts.back().tool; }

  std::vector<Start> starts;
  // While set, starting fails with it.
  std::string failure;
  // Signals every new tool ignores.
  std::set<int> ignoring;
  // Whether a recording tool's capture begins as soon as it starts; else the test calls
  // beginCapture.
  bool capturesAtOnce = true;
  std::function<void(ScriptedSoundTool&, const std::vector<std::string>&)> onStart;
};

}  // namespace diro::sound::testing
