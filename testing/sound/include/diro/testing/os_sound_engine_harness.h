#pragma once

// A real OS sound engine over a generated package, with everything around it under the test's
// control: a manual clock whose wall time can also be stepped on its own, a seeded random
// source, the recording player, a call provider, a resolver that refuses chosen paths, and a
// settings persister that can fail. Sounds resolve to "/sound-package/<relative path>", or to
// the files of the package written into a given folder.

#include <diro/platform/timer.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/testing/generated_sound_package.h>
#include <diro/testing/recording_sound_player.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace diro::testing {

// A manual clock whose wall time can be set back or forward without the monotonic time moving,
// as when the phone sets its clock at boot.
class SteppableClock final : public platform::Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return manual_.now() + wallOffset_; }
  std::chrono::steady_clock::time_point steadyNow() const override {
    if (everyReadingAdvances_) readingOffset_ += std::chrono::seconds(10);
    return manual_.steadyNow() + readingOffset_;
  }
  platform::TimerHandle startTimer(platform::Milliseconds delay, std::function<void()> callback) override {
    return manual_.startTimer(delay, std::move(callback));
  }
  // Moves both times.
  void advance(platform::Milliseconds step) { manual_.advance(step); }
  // Moves the wall time only.
  void stepWallClock(std::chrono::system_clock::duration step) { wallOffset_ += step; }
  // From now on each reading of the monotonic time moves it ten seconds on, so no cooldown
  // ever applies: for tests that count every event emitted.
  void advanceOnEveryReading() { everyReadingAdvances_ = true; }

 private:
  platform::ManualClock manual_;
  std::chrono::system_clock::duration wallOffset_{0};
  bool everyReadingAdvances_ = false;
  mutable std::chrono::steady_clock::duration readingOffset_{0};
};

class OsSoundEngineHarness {
 public:
  struct Options {
    int version = 1;
    sound::DiroOsSoundSettingsState settings;
    std::string startupFailureCode;
    std::uint32_t seed = 7;
    // None: the package's own total.
    std::optional<std::int64_t> packagedBytes;
    // Changes the package before the engine reads it.
    std::function<void(GeneratedSoundPackage&)> adjustPackage;
    // A real folder: the package is written there and sounds resolve to its files, for tests
    // whose sounds must exist on disk (a recording they are mixed into).
    std::optional<std::filesystem::path> filesRoot;
    // Where the engine stores settings before they become current (the preferences file, for
    // tests of what lands on disk); none: they are kept in `persisted`, failing while
    // `persistFailure` is set.
    std::function<platform::Task<void>(sound::DiroOsSoundSettingsState)> persistSettings;
  };

  OsSoundEngineHarness() : OsSoundEngineHarness(Options{}) {}
  explicit OsSoundEngineHarness(Options options);
  // Lets held sounds finish and disposes the engine, so nothing of it runs after the test.
  ~OsSoundEngineHarness();
  OsSoundEngineHarness(const OsSoundEngineHarness&) = delete;
  OsSoundEngineHarness& operator=(const OsSoundEngineHarness&) = delete;

  GeneratedSoundPackage package;
  SteppableClock clock;
  RecordingSoundPlayer player;
  // The call provider's answer; it throws while `callThrows` is set.
  bool callBusy = false;
  bool callThrows = false;
  bool backendReady = true;
  bool filteredSink = false;
  // The two health tests throw while set.
  bool healthTestsThrow = false;
  // Relative paths the resolver refuses.
  std::set<std::string> unresolvable;
  // While set, the persister fails with this text.
  std::optional<std::string> persistFailure;
  std::vector<sound::DiroOsSoundSettingsState> persisted;
  std::shared_ptr<sound::DiroOsSoundEngine> engine;

  // What the player was asked to play, as events, in order.
  std::vector<sound::DiroOsSoundEvent> playedEvents() const;
  int count(sound::DiroOsSoundEvent event) const;
  // The variation indices (from 0) the player played for `event`, in order.
  std::vector<std::size_t> playedVariations(sound::DiroOsSoundEvent event) const;

  static constexpr const char* kRoot = "/sound-package/";

 private:
  std::mt19937 random_;
};

}  // namespace diro::testing
