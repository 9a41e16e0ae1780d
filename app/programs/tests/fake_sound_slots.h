#pragma once

// The sound slots of a profile adapter record as a test sets them: each answers what the test
// says (by default what the home's slots answer on success), records what it was asked, and,
// while `holding` is set, waits until the test releases it. The slots keep the fake alive, so
// an answer may come after the page that asked has closed.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/programs/canonical_adapters.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace diro::programs::testing {

using sound::DiroOsSoundDiagnosticsSnapshot;
using sound::DiroOsSoundSettingsState;
using sound::DiroOsSoundTheme;

// A snapshot of an engine in its defaults (the figures of the generated test package).
inline DiroOsSoundDiagnosticsSnapshot fakeSnapshot(DiroOsSoundSettingsState settings = {}) {
  return DiroOsSoundDiagnosticsSnapshot{.activeTheme = settings.theme,
                                        .settings = settings,
                                        .manifestVersion = 1,
                                        .themeCount = 5,
                                        .eventCount = 90,
                                        .assetCount = 270,
                                        .packagedBytes = 12'345'678,
                                        .maximumBytes = 200'000'000,
                                        .budgetRemainingBytes = 200'000'000 - 12'345'678,
                                        .resolverReady = true,
                                        .playbackBackendReady = true,
                                        .verifiedFilteredSink = false,
                                        .callSuppressed = false,
                                        .lastSuccess = std::nullopt,
                                        .failures = {},
                                        .pendingCount = 0,
                                        .essentialTestRunning = false,
                                        .essentialTestResult = std::nullopt,
                                        .disposed = false};
}

// One slot: its calls, its answer and its gate.
template <class Result, class Argument>
struct FakeSlot {
  explicit FakeSlot(std::function<Result(const Argument&)> answer) : answer(std::move(answer)) {}

  std::function<Result(const Argument&)> answer;
  // Thrown instead of answering while set.
  std::optional<std::string> throws;
  bool holding = false;
  std::vector<Argument> calls;

  platform::Task<Result> call(Argument argument) {
    calls.push_back(argument);
    if (holding) {
      platform::Completer<void> gate;
      held_.push_back(gate);
      co_await gate;
    }
    if (throws) throw std::runtime_error(*throws);
    co_return answer(argument);
  }
  // Lets the earliest held call answer; false when none waits.
  bool release() {
    if (held_.empty()) return false;
    platform::Completer<void> gate = held_.front();
    held_.pop_front();
    gate.complete();
    return true;
  }
  std::size_t heldCount() const { return held_.size(); }

 private:
  std::deque<platform::Completer<void>> held_;
};

struct FakeSoundSlots {
  using SettingsResult = DiroCanonicalAdapterResult<DiroOsSoundSettingsState>;
  using NoValueResult = DiroCanonicalAdapterResult<DiroNoValue>;
  using SnapshotResult = DiroCanonicalAdapterResult<DiroOsSoundDiagnosticsSnapshot>;

  FakeSlot<SettingsResult, DiroOsSoundSettingsState> commit{
      [](const DiroOsSoundSettingsState& settings) {
        return SettingsResult::success("System Sounds settings saved.", settings);
      }};
  FakeSlot<NoValueResult, DiroOsSoundTheme> preview{[](const DiroOsSoundTheme& theme) {
    return NoValueResult::success(std::string(sound::themeLabel(theme)) + " preview complete.");
  }};
  FakeSlot<NoValueResult, DiroNoValue> run{
      [](const DiroNoValue&) { return NoValueResult::success("Essential sound test completed."); }};
  FakeSlot<NoValueResult, DiroNoValue> stop{
      [](const DiroNoValue&) { return NoValueResult::success("Essential sound test stopped."); }};
  // The settings last committed, in a fresh snapshot.
  FakeSlot<SnapshotResult, DiroNoValue> refresh{[this](const DiroNoValue&) {
    return SnapshotResult::success("System Sounds diagnostics refreshed.",
                                   fakeSnapshot(commit.calls.empty() ? DiroOsSoundSettingsState{} : commit.calls.back()));
  }};

  // Every slot answers unavailable with this sentence, as the home's do before the sound
  // runtime has started.
  void answerUnavailable(const std::string& message) {
    commit.answer = [message](const DiroOsSoundSettingsState&) { return SettingsResult::unavailable(message); };
    preview.answer = [message](const DiroOsSoundTheme&) { return NoValueResult::unavailable(message); };
    run.answer = [message](const DiroNoValue&) { return NoValueResult::unavailable(message); };
    stop.answer = [message](const DiroNoValue&) { return NoValueResult::unavailable(message); };
    refresh.answer = [message](const DiroNoValue&) { return SnapshotResult::unavailable(message); };
  }
};

// A record whose sound slots are `slots` (all seven filled), with these settings and snapshot.
inline DiroCanonicalProfileAdapters recordWith(const std::shared_ptr<FakeSoundSlots>& slots,
                                               std::optional<DiroOsSoundSettingsState> settings = DiroOsSoundSettingsState{},
                                               std::optional<DiroOsSoundDiagnosticsSnapshot> snapshot = fakeSnapshot()) {
  DiroCanonicalProfileAdapters record;
  record.soundSettings = settings;
  record.soundDiagnostics = std::move(snapshot);
  record.commitSoundSettings = [slots](DiroOsSoundSettingsState next) { return slots->commit.call(next); };
  record.previewSoundTheme = [slots](DiroOsSoundTheme theme) { return slots->preview.call(theme); };
  record.runEssentialSoundTest = [slots] { return slots->run.call({}); };
  record.stopEssentialSoundTest = [slots] { return slots->stop.call({}); };
  record.refreshSoundDiagnostics = [slots] { return slots->refresh.call({}); };
  return record;
}

}  // namespace diro::programs::testing
