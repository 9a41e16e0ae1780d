#pragma once

// A sound tool the test scripts: it records the signals it gets and ends when the script says
// so (by default on SIGINT, SIGTERM or SIGKILL, with minus the signal as its exit code). Every
// tool still running ends when the starter goes, so no wait is left behind.

#include <diro/sound/sound_tool_process.h>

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

  platform::Completer<int> exit;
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
      if (onStart) onStart(*tool, arguments);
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
  std::function<void(ScriptedSoundTool&, const std::vector<std::string>&)> onStart;
};

}  // namespace diro::sound::testing
