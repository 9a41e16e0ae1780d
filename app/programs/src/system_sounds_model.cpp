/*
 * Runs the state behind the System Sounds page: settings, volume draft, status and diagnostics.
 * Each operation prefers its adapter slot and otherwise uses the attached engine. Operations that
 * wait take a lifetime ticket first and check it before touching members again, then publish the
 * outcome to listeners. Preview, a finished test and an accepted commit go on to refresh the
 * diagnostics, as does a stop attempt.
 */
#include <diro/programs/system_sounds_model.h>

#include <diro/programs/system_sounds_text.h>

#include <cmath>

namespace diro::programs {
namespace {

using platform::LifetimeTicket;
using platform::Task;
using sound::DiroOsSoundDiagnosticsSnapshot;
using sound::DiroOsSoundSettingsState;
using sound::DiroOsSoundTheme;

using SettingsResult = DiroCanonicalAdapterResult<DiroOsSoundSettingsState>;
using NoValueResult = DiroCanonicalAdapterResult<DiroNoValue>;

std::string label(DiroOsSoundTheme theme) { return std::string(sound::themeLabel(theme)); }

// What a slot's answer says, in the page's words: the slot's own sentence when it is safe to
// show, else the page's for success or failure.
std::string sentenceOf(const NoValueResult& result, const char* succeeded, const char* failed) {
  return safeAdapterMessage(result.message, result.succeeded() ? succeeded : failed);
}

}  // namespace

// settings_ and diagnostics_ read adapters_, and volumeDraft_ reads settings_, so the class must
// declare adapters_ before the other three and settings_ before volumeDraft_.
DiroSystemSoundsModel::DiroSystemSoundsModel(DiroCanonicalProfileAdapters adapters)
    : adapters_(std::make_shared<const DiroCanonicalProfileAdapters>(std::move(adapters))),
      settings_(adapters_->soundSettings.value_or(DiroOsSoundSettingsState{})),
      volumeDraft_(settings_.volume),
      diagnostics_(adapters_->soundDiagnostics) {}

// Ends the lifetime that issued the operations' tickets before the members are destroyed.
DiroSystemSoundsModel::~DiroSystemSoundsModel() { lifetime_.end(); }

void DiroSystemSoundsModel::attach(std::shared_ptr<sound::DiroOsSoundEngine> engine) {
  engine_ = std::move(engine);
  attached_ = true;
  std::optional<DiroOsSoundDiagnosticsSnapshot> snapshot;
  if (engine_) snapshot = engine_->snapshot();
  if (snapshot) takeSettingsOf(*snapshot);
  // Diagnostics supplied by the adapters at construction outrank the engine's snapshot. A refresh
  // is spawned only when neither source gave any and a refresh slot exists.
  if (!diagnostics_) diagnostics_ = snapshot;
  if (!diagnostics_ && adapters_->refreshSoundDiagnostics) lifetime_.spawn(refreshDiagnostics(), "Refreshing System Sounds diagnostics");
  notifyListeners();
}

void DiroSystemSoundsModel::engineChanged(std::shared_ptr<sound::DiroOsSoundEngine> engine) {
  // Attaching the same engine again neither reloads its snapshot nor notifies listeners.
  if (engine == engine_) return;
  engine_ = std::move(engine);
  if (engine_) adoptRuntimeSnapshot(engine_->snapshot());
  notifyListeners();
}

// Does not notify, so the caller must. The snapshot becomes the shown diagnostics only when the
// adapters neither supply nor refresh them.
void DiroSystemSoundsModel::adoptRuntimeSnapshot(const DiroOsSoundDiagnosticsSnapshot& snapshot) {
  takeSettingsOf(snapshot);
  if (!adapters_->soundDiagnostics && !adapters_->refreshSoundDiagnostics) diagnostics_ = snapshot;
}

void DiroSystemSoundsModel::takeSettingsOf(const DiroOsSoundDiagnosticsSnapshot& snapshot) {
  // Settings given by the adapters are never replaced from a snapshot, and the volume draft is
  // then left alone as well.
  if (adapters_->soundSettings) return;
  settings_ = snapshot.settings;
  volumeDraft_ = settings_.volume;
}

// Moves only the draft; settings_.volume changes when a commit is accepted or a snapshot is taken
// over.
void DiroSystemSoundsModel::setVolumeDraft(double volume) {
  if (volume == volumeDraft_) return;
  volumeDraft_ = volume;
  notifyListeners();
}

void DiroSystemSoundsModel::showStatus(std::string message, bool positive) {
  status_ = std::move(message);
  statusPositive_ = positive;
}

Task<void> DiroSystemSoundsModel::commit(DiroOsSoundSettingsState settings) {
  if (locked()) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  // The local copies keep the adapters and the engine alive across the wait, and the operation
  // stays with its engine even if engineChanged swaps engine_ meanwhile.
  const std::shared_ptr<const DiroCanonicalProfileAdapters> adapters = adapters_;
  const std::shared_ptr<sound::DiroOsSoundEngine> engine = engine_;
  if (!adapters->commitSoundSettings && !engine) {
    // With nothing to save to, the draft returns to the volume in force.
    volumeDraft_ = settings_.volume;
    showStatus(kControllerMissing, false);
    notifyListeners();
    co_return;
  }
  busy_ = true;
  status_.reset();
  notifyListeners();

  SettingsResult result = SettingsResult::failed(kNotSaved);
  try {
    if (adapters->commitSoundSettings) {
      Task<SettingsResult> committing = adapters->commitSoundSettings(settings);
      result = co_await std::move(committing);
    } else {
      Task<void> applying = engine->applySettings(settings);
      co_await std::move(applying);
      // Takes the settings the engine reports after applying, which need not equal those
      // requested.
      result = SettingsResult::success(kSaved, engine->snapshot().settings);
    }
  } catch (...) {
    result = SettingsResult::failed(kNotSaved);
  }
  // Stands outside the try block so that catch (...) cannot swallow anything it throws; members
  // are written only after it.
  ticket.check();
  busy_ = false;

  std::optional<DiroOsSoundSettingsState> accepted;
  if (result.succeeded()) accepted = result.value;
  // A success without a value, or with a volume outside 0 to 100, is handled as a failure: 101
  // leaves settings_ as it was.
  if (accepted && accepted->volume >= 0 && accepted->volume <= 100) {
    settings_ = *accepted;
    volumeDraft_ = settings_.volume;
    // Puts the accepted settings into the existing diagnostics, so listeners see both agree before
    // the refresh ends.
    diagnostics_ = diagnosticsWithSettings(diagnostics_, settings_);
    showStatus(safeAdapterMessage(result.message, kSaved), true);
    notifyListeners();
    Task<void> refreshing = refreshDiagnostics();
    co_await std::move(refreshing);
    co_return;
  }
  // Drops the rejected draft in favour of the last accepted volume.
  volumeDraft_ = settings_.volume;
  showStatus(safeAdapterMessage(result.message, kNotSaved), false);
  notifyListeners();
}

Task<void> DiroSystemSoundsModel::preview(DiroOsSoundTheme theme) {
  if (locked()) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  const std::shared_ptr<const DiroCanonicalProfileAdapters> adapters = adapters_;
  const std::shared_ptr<sound::DiroOsSoundEngine> engine = engine_;
  busy_ = true;
  previewing_ = theme;
  status_.reset();
  notifyListeners();

  const std::string played = label(theme) + " preview complete.";
  const std::string notPlayed = label(theme) + " preview could not play.";
  bool positive = false;
  // Starts as the success sentence, so the engine path only has to set positive; the other paths
  // replace it.
  std::string message = played;
  try {
    if (adapters->previewSoundTheme) {
      Task<NoValueResult> previewing = adapters->previewSoundTheme(theme);
      const NoValueResult result = co_await std::move(previewing);
      positive = result.succeeded();
      message = sentenceOf(result, played.c_str(), notPlayed.c_str());
    } else if (!engine) {
      // A missing engine does not return early: busy_ and previewing_ still have to be cleared
      // below.
      message = kPlaybackMissing;
    } else {
      Task<void> previewing = engine->previewTheme(theme);
      co_await std::move(previewing);
      positive = true;
    }
  } catch (...) {
    positive = false;
    message = notPlayed;
  }
  ticket.check();
  busy_ = false;
  previewing_.reset();
  showStatus(std::move(message), positive);
  notifyListeners();
  Task<void> refreshing = refreshDiagnostics();
  co_await std::move(refreshing);
}

Task<void> DiroSystemSoundsModel::startEssentialTest() {
  if (locked()) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  const std::shared_ptr<const DiroCanonicalProfileAdapters> adapters = adapters_;
  const std::shared_ptr<sound::DiroOsSoundEngine> engine = engine_;
  // Numbers this run so that a late finish can be told from a current one. If it starts as 1 and a
  // stop succeeds, the number becomes 2; the run then resumes with 1, sees the mismatch and leaves
  // the stop's status in place.
  const int generation = ++testGeneration_;
  testRunning_ = true;
  showStatus(kTestRunning, true);
  notifyListeners();

  bool positive = false;
  std::string message = kTestCompleted;
  try {
    if (adapters->runEssentialSoundTest) {
      Task<NoValueResult> running = adapters->runEssentialSoundTest();
      const NoValueResult result = co_await std::move(running);
      positive = result.succeeded();
      message = sentenceOf(result, kTestCompleted, kTestFailed);
    } else if (!engine) {
      message = kTestingMissing;
    } else {
      Task<void> running = engine->runEssentialTest();
      co_await std::move(running);
      positive = true;
    }
  } catch (...) {
    positive = false;
    message = kTestFailed;
  }
  ticket.check();
  // A stop that succeeded meanwhile has the last word.
  if (testGeneration_ != generation) co_return;
  testRunning_ = false;
  showStatus(std::move(message), positive);
  notifyListeners();
  Task<void> refreshing = refreshDiagnostics();
  co_await std::move(refreshing);
}

Task<void> DiroSystemSoundsModel::stopEssentialTest() {
  // Does not ask locked(), since a stop has to get through while the test is running. A second
  // stop is ignored until the first has finished.
  if (!testRunning_ || stopping_) co_return;
  const LifetimeTicket ticket = lifetime_.ticket();
  const std::shared_ptr<const DiroCanonicalProfileAdapters> adapters = adapters_;
  const std::shared_ptr<sound::DiroOsSoundEngine> engine = engine_;
  const int generation = testGeneration_;
  stopping_ = true;
  notifyListeners();

  bool positive = false;
  std::string message = kTestStopped;
  try {
    if (adapters->stopEssentialSoundTest) {
      Task<NoValueResult> stopping = adapters->stopEssentialSoundTest();
      const NoValueResult result = co_await std::move(stopping);
      positive = result.succeeded();
      message = sentenceOf(result, kTestStopped, kStopFailed);
    } else if (!engine) {
      message = kTestingMissing;
    } else {
      Task<void> stopping = engine->stopEssentialTest();
      co_await std::move(stopping);
      positive = true;
    }
  } catch (...) {
    positive = false;
    message = kStopFailed;
  }
  ticket.check();
  stopping_ = false;
  // A failed stop leaves testRunning_ and the number untouched, so the test can still report its
  // own end.
  if (positive) {
    if (testGeneration_ == generation) ++testGeneration_;
    // Must be cleared here, because startEssentialTest returns before clearing it once the number
    // has changed.
    testRunning_ = false;
  }
  showStatus(std::move(message), positive);
  notifyListeners();
  Task<void> refreshing = refreshDiagnostics();
  co_await std::move(refreshing);
}

Task<void> DiroSystemSoundsModel::refreshDiagnostics() {
  const LifetimeTicket ticket = lifetime_.ticket();
  const std::shared_ptr<const DiroCanonicalProfileAdapters> adapters = adapters_;
  std::optional<DiroOsSoundDiagnosticsSnapshot> snapshot;
  if (adapters->refreshSoundDiagnostics) {
    DiroCanonicalAdapterResult<DiroOsSoundDiagnosticsSnapshot> result;
    try {
      Task<DiroCanonicalAdapterResult<DiroOsSoundDiagnosticsSnapshot>> refreshing = adapters->refreshSoundDiagnostics();
      result = co_await std::move(refreshing);
    } catch (...) {
      // A refresh that fails changes nothing and says nothing.
      co_return;
    }
    ticket.check();
    if (result.succeeded()) snapshot = std::move(result.value);
  } else if (engine_) {
    // Reads the current engine_ without waiting, so no copy or ticket check is needed on this
    // path.
    snapshot = engine_->snapshot();
  }
  // An unsuccessful result or a missing source ends here with the old diagnostics kept and no
  // notification.
  if (!snapshot) co_return;
  diagnostics_ = snapshot;
  takeSettingsOf(*snapshot);
  notifyListeners();
}

}  // namespace diro::programs
