#pragma once

// A stand-in for pactl and paplay in the sound service's tests: answers per argument list,
// records every run (with its time limit) in order.

#include <diro/sound/call_audio_process.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace diro::sound::testing {

struct RecordedRun {
  std::string tool;  // file name: "pactl", "paplay"
  std::vector<std::string> arguments;
  platform::Milliseconds timeLimit{0};
};

class FakePactl {
 public:
  // What a run with exactly these arguments answers; unanswered runs exit 1.
  void answer(std::vector<std::string> arguments, std::string output, int exitCode = 0) {
    state_->answers[arguments] = {exitCode, std::move(output), ""};
  }
  void refuse(std::vector<std::string> arguments) { answer(std::move(arguments), "", 1); }

  CallAudioRunner runner() const {
    return [state = state_](std::filesystem::path tool, std::vector<std::string> arguments,
                            CallAudioRunOptions options) { return run(state, std::move(tool), std::move(arguments), options); };
  }
  const std::vector<RecordedRun>& runs() const { return state_->runs; }

 private:
  struct State {
    std::map<std::vector<std::string>, CallAudioProcessResult> answers;
    std::vector<RecordedRun> runs;
  };
  static platform::Task<CallAudioProcessResult> run(std::shared_ptr<State> state, std::filesystem::path tool,
                                                    std::vector<std::string> arguments, CallAudioRunOptions options) {
    state->runs.push_back({tool.filename().string(), arguments, options.timeLimit});
    auto found = state->answers.find(arguments);
    if (found == state->answers.end()) co_return CallAudioProcessResult{1, "", "unexpected"};
    co_return found->second;
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Wraps the real runner (tools on the test's sound server) and records every run.
class RecordingRunner {
 public:
  CallAudioRunner runner() const {
    return [runs = runs_](std::filesystem::path tool, std::vector<std::string> arguments, CallAudioRunOptions options) {
      runs->push_back({tool.filename().string(), arguments, options.timeLimit});
      return runCallAudioProcess(std::move(tool), std::move(arguments), options);
    };
  }
  const std::vector<RecordedRun>& runs() const { return *runs_; }
  void clear() { runs_->clear(); }

 private:
  std::shared_ptr<std::vector<RecordedRun>> runs_ = std::make_shared<std::vector<RecordedRun>>();
};

}  // namespace diro::sound::testing
