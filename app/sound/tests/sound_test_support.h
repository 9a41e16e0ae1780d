#pragma once

// What the speaker-contour filter's tests share: a stand-in for pactl and paplay (answers per
// argument list, records every run with its time limit, in order), a recorder around the real
// runner, the failure message of a task and a silent WAV file.

#include <diro/platform/errors.h>
#include <diro/sound/call_audio_process.h>

#include <cstdint>
#include <fstream>

#include <functional>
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
  // Runs before each run is answered (a fake server changes its answers here).
  void onRun(std::function<void(const std::vector<std::string>&)> hook) { state_->hook = std::move(hook); }

  CallAudioRunner runner() const {
    return [state = state_](std::filesystem::path tool, std::vector<std::string> arguments,
                            CallAudioRunOptions options) { return run(state, std::move(tool), std::move(arguments), options); };
  }
  const std::vector<RecordedRun>& runs() const { return state_->runs; }

 private:
  struct State {
    std::map<std::vector<std::string>, CallAudioProcessResult> answers;
    std::vector<RecordedRun> runs;
    std::function<void(const std::vector<std::string>&)> hook;
  };
  static platform::Task<CallAudioProcessResult> run(std::shared_ptr<State> state, std::filesystem::path tool,
                                                    std::vector<std::string> arguments, CallAudioRunOptions options) {
    state->runs.push_back({tool.filename().string(), arguments, options.timeLimit});
    if (state->hook) state->hook(arguments);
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

// The message a task fails with (an ArgumentError's without its name and value), or "" when
// it succeeds.
template <class T>
std::string failureOf(platform::Task<T> task) {
  try {
    platform::runUntilComplete(std::move(task), std::chrono::milliseconds(20000));
  } catch (const ArgumentError& error) {
    return error.message();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// A PCM WAV of silence: 16-bit samples at `rate`, `channels` of them, an optional LIST chunk
// before the format (players and readers must skip it).
inline void writeSilentWav(const std::filesystem::path& file, double seconds, std::uint32_t rate = 44100,
                           std::uint16_t channels = 2, bool listChunk = false) {
  const std::uint32_t frame = 2u * channels;
  const std::uint32_t bytes = static_cast<std::uint32_t>(seconds * rate) * frame;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&out](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
  auto u16 = [&out](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
  out << "RIFF";
  u32(36 + bytes + (listChunk ? 12 : 0));
  out << "WAVE";
  if (listChunk) {
    out << "LIST";
    u32(4);
    out << "INFO";
  }
  out << "fmt ";
  u32(16), u16(1), u16(channels), u32(rate), u32(rate * frame), u16(static_cast<std::uint16_t>(frame)), u16(16);
  out << "data";
  u32(bytes);
  out << std::string(bytes, '\0');
}

}  // namespace diro::sound::testing
