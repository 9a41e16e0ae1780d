#pragma once

// What the home hands the profile programs (Zozada Vivo, the Temple Team rooms, Diagnostics &
// Settings and System Sounds): one record of optional operations and values, built afresh for
// every opening. An empty slot means the service behind it is not connected; the page that
// needs it says so or falls back as it must. Every operation answers with a
// DiroCanonicalAdapterResult and never throws to a page: `unavailable` when the service does not
// exist or has not started, `failed` when it exists and the operation did not succeed.
//
//   DiroCanonicalProfileAdapters adapters{.soundSettings = engine.settings(),
//                                         .commitSoundSettings = commit};
//   auto result = co_await adapters.commitSoundSettings(next);
//   if (result.succeeded() && result.value) show(*result.value);
//
// The record's positions 1-5, 7-9 and 17-18 are reserved: nothing fills or reads them, so they
// have no members here.

#include <diro/platform/task.h>
#include <diro/sound/os_sound_diagnostics.h>
#include <diro/sound/os_sound_settings.h>
#include <diro/sound/os_sound_theme.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Gtk {
class Widget;
}

namespace diro::programs {

enum class DiroCanonicalAdapterState { success, failed, unavailable };

// The value of a result that carries none.
struct DiroNoValue {
  bool operator==(const DiroNoValue&) const = default;
};

template <class T>
struct DiroCanonicalAdapterResult {
  DiroCanonicalAdapterState state = DiroCanonicalAdapterState::failed;
  // One sentence for the user, when the operation has one.
  std::optional<std::string> message;
  // Only on some successes.
  std::optional<T> value;

  static DiroCanonicalAdapterResult success(std::optional<std::string> message = {}, std::optional<T> value = {}) {
    return {DiroCanonicalAdapterState::success, std::move(message), std::move(value)};
  }
  static DiroCanonicalAdapterResult failed(std::optional<std::string> message = {}) {
    return {DiroCanonicalAdapterState::failed, std::move(message), std::nullopt};
  }
  static DiroCanonicalAdapterResult unavailable(std::optional<std::string> message = {}) {
    return {DiroCanonicalAdapterState::unavailable, std::move(message), std::nullopt};
  }
  bool succeeded() const { return state == DiroCanonicalAdapterState::success; }
  bool operator==(const DiroCanonicalAdapterResult&) const = default;
};

// Zozada Vivo's storage, public library and fusion operations. The home always hands the empty
// bundle: no operation is connected.
struct DiroZozaziMapsAdapters {};

struct DiroCanonicalProfileAdapters {
  template <class T>
  using Operation = std::function<platform::Task<DiroCanonicalAdapterResult<T>>()>;

  // Slot 6.
  DiroZozaziMapsAdapters zozaziMaps;

  // Slots 10-16, read by the System Sounds page. The settings and the snapshot are those of the
  // moment the record was built (none while the home has no sound runtime).
  std::optional<sound::DiroOsSoundSettingsState> soundSettings;
  std::optional<sound::DiroOsSoundDiagnosticsSnapshot> soundDiagnostics;
  // Success carries the settings now in force.
  std::function<platform::Task<DiroCanonicalAdapterResult<sound::DiroOsSoundSettingsState>>(
      sound::DiroOsSoundSettingsState settings)>
      commitSoundSettings;
  std::function<platform::Task<DiroCanonicalAdapterResult<DiroNoValue>>(sound::DiroOsSoundTheme theme)>
      previewSoundTheme;
  // Answers once the test has ended.
  Operation<DiroNoValue> runEssentialSoundTest;
  Operation<DiroNoValue> stopEssentialSoundTest;
  // Success carries a fresh snapshot.
  Operation<sound::DiroOsSoundDiagnosticsSnapshot> refreshSoundDiagnostics;

  // Slot 19, read by Diagnostics & Settings: the Redez Azedaruz page for the signed-in user,
  // built for the widget that opens it.
  std::function<std::unique_ptr<Gtk::Widget>(Gtk::Widget& context)> buildRedezAzedaruzPage;
};

}  // namespace diro::programs
