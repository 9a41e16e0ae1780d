#pragma once

// DiroSystemSoundsModel: what the System Sounds page knows and does, free of the toolkit. It
// reaches the OS sound engine through the sound slots of the profile adapter record and, for
// each slot the record leaves empty, through the engine of the nearest sound scope (which the
// page hands it). A change shows only once the engine has accepted it: a commit that fails, or
// a success without settings or with a volume outside 0..100, changes nothing and the slider
// springs back. One operation runs at a time; a running essential test blocks commits and
// previews but can always be stopped, and a successful stop wins over the start's later answer.
// Every answer that arrives after the page has gone is dropped.
//
//   DiroSystemSoundsModel model(adapters);
//   model.attach(scopeEngine);                     // when the page first finds its surroundings
//   subscription = model.listen([&] { describe(); });
//   lifetime.spawn(model.commit(model.settings().copyWith({.quietMode = true})), "commit");

#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/sound/os_sound_engine.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class DiroSystemSoundsModel : public platform::ChangeNotifier {
 public:
  static constexpr const char* kSaved = "System Sounds settings saved.";
  static constexpr const char* kNotSaved = "System Sounds could not save that change.";
  static constexpr const char* kControllerMissing =
      "System Sounds could not save that change because the OS sound controller is not connected.";
  static constexpr const char* kPlaybackMissing = "System Sounds playback is not connected.";
  static constexpr const char* kTestingMissing = "System Sounds testing is not connected.";
  static constexpr const char* kTestRunning = "Essential sound test running. You can stop it at any time.";
  static constexpr const char* kTestCompleted = "Essential sound test completed.";
  static constexpr const char* kTestFailed = "Essential sound test could not complete.";
  static constexpr const char* kTestStopped = "Essential sound test stopped.";
  static constexpr const char* kStopFailed = "Essential sound test could not be stopped.";

  explicit DiroSystemSoundsModel(DiroCanonicalProfileAdapters adapters);
  // Drops every answer still awaited.
  ~DiroSystemSoundsModel() override;

  const DiroCanonicalProfileAdapters& adapters() const { return *adapters_; }
  // What the controls show: the record's settings, else the defaults, until the engine accepts
  // others.
  const sound::DiroOsSoundSettingsState& settings() const { return settings_; }
  // The slider's position while it is dragged.
  double volumeDraft() const { return volumeDraft_; }
  const std::optional<sound::DiroOsSoundDiagnosticsSnapshot>& diagnostics() const { return diagnostics_; }
  // The engine of the sound scope, for empty slots and the sound library; may be none.
  const std::shared_ptr<sound::DiroOsSoundEngine>& engine() const { return engine_; }

  // A commit or a preview is in flight.
  bool busy() const { return busy_; }
  bool testRunning() const { return testRunning_; }
  bool stopping() const { return stopping_; }
  // Busy or the test runs: the theme cards, previews, switches and slider wait.
  bool locked() const { return busy_ || testRunning_; }
  const std::optional<sound::DiroOsSoundTheme>& previewingTheme() const { return previewing_; }
  const std::optional<std::string>& status() const { return status_; }
  bool statusPositive() const { return statusPositive_; }
  bool attached() const { return attached_; }

  // The engine the page found when it first came into its surroundings (none without a scope):
  // its snapshot stands in for what the record did not bring.
  void attach(std::shared_ptr<sound::DiroOsSoundEngine> engine);
  // The scope's engine after a later change of the surroundings.
  void engineChanged(std::shared_ptr<sound::DiroOsSoundEngine> engine);

  // The slider follows the thumb.
  void setVolumeDraft(double volume);

  platform::Task<void> commit(sound::DiroOsSoundSettingsState settings);
  platform::Task<void> preview(sound::DiroOsSoundTheme theme);
  platform::Task<void> startEssentialTest();
  platform::Task<void> stopEssentialTest();
  platform::Task<void> refreshDiagnostics();

 private:
  void adoptRuntimeSnapshot(const sound::DiroOsSoundDiagnosticsSnapshot& snapshot);
  // A snapshot's settings, when the record brought none.
  void takeSettingsOf(const sound::DiroOsSoundDiagnosticsSnapshot& snapshot);
  void showStatus(std::string message, bool positive);

  // Shared with the operations in flight, so a slot's closure outlives a page that closes while
  // it runs.
  std::shared_ptr<const DiroCanonicalProfileAdapters> adapters_;
  sound::DiroOsSoundSettingsState settings_;
  double volumeDraft_;
  std::optional<sound::DiroOsSoundDiagnosticsSnapshot> diagnostics_;
  std::shared_ptr<sound::DiroOsSoundEngine> engine_;
  bool busy_ = false;
  bool testRunning_ = false;
  bool stopping_ = false;
  // Counts test starts and successful stops.
  int testGeneration_ = 0;
  std::optional<sound::DiroOsSoundTheme> previewing_;
  std::optional<std::string> status_;
  bool statusPositive_ = false;
  bool attached_ = false;
  platform::Lifetime lifetime_;
};

}  // namespace diro::programs
