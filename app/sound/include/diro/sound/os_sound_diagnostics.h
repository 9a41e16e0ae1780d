#pragma once

// What the OS sound engine remembers of its work for the diagnostics pages: the last sound that
// played and the last 20 failures, and the snapshot of the whole engine with its JSON form.

#include <diro/platform/json.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_settings.h>
#include <diro/sound/os_sound_theme.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::sound {

using DiroOsSoundTime = std::chrono::system_clock::time_point;

struct DiroOsSoundSuccess {
  DiroOsSoundEvent event;
  DiroOsSoundTime time;
};

struct DiroOsSoundFailure {
  std::string code;
  std::optional<DiroOsSoundEvent> event;
  DiroOsSoundTime time;
};

// A diagnostic code: ^[a-z][a-z0-9_]{0,63}$.
bool isSafeDiagnosticCode(std::string_view code);

class DiroOsSoundDiagnostics {
 public:
  static constexpr std::size_t kFailureCapacity = 20;

  void recordSuccess(DiroOsSoundEvent event, DiroOsSoundTime time) { lastSuccess_ = DiroOsSoundSuccess{event, time}; }
  // An ArgumentError "Unsafe diagnostic code" for a code that is not a safe diagnostic code;
  // past 20 failures the oldest is dropped.
  void recordFailure(std::string code, std::optional<DiroOsSoundEvent> event, DiroOsSoundTime time);

  const std::optional<DiroOsSoundSuccess>& lastSuccess() const { return lastSuccess_; }
  // Oldest first.
  const std::deque<DiroOsSoundFailure>& failures() const { return failures_; }

 private:
  std::optional<DiroOsSoundSuccess> lastSuccess_;
  std::deque<DiroOsSoundFailure> failures_;
};

struct DiroOsSoundDiagnosticsSnapshot {
  DiroOsSoundTheme activeTheme;
  DiroOsSoundSettingsState settings;
  int manifestVersion;
  int themeCount;
  int eventCount;
  std::int64_t assetCount;
  std::int64_t packagedBytes;
  std::int64_t maximumBytes;
  std::int64_t budgetRemainingBytes;
  bool resolverReady;
  bool playbackBackendReady;
  bool verifiedFilteredSink;
  bool callSuppressed;
  std::optional<DiroOsSoundSuccess> lastSuccess;
  std::vector<DiroOsSoundFailure> failures;
  std::int64_t pendingCount;
  bool essentialTestRunning;
  // "completed", "failed" or "stopped".
  std::optional<std::string> essentialTestResult;
  bool disposed;

  // The keys in the order of the fields; "lastSuccess" and "essentialTestResult" only when
  // there is one.
  platform::OrderedJson toJson() const;
};

// "2026-01-01T00:00:00.250Z": UTC, milliseconds, and microseconds only when there are some.
std::string osSoundTimestamp(DiroOsSoundTime time);

}  // namespace diro::sound
