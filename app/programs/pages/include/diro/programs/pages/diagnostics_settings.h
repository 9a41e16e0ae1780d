#pragma once

// DiroCanonicalDiagnosticsSettings: the profile program "diagnostics-settings", a hub of five
// cards opening RUD Diagnostics, Temple Settings, System Sounds, System Settings and Redez
// Azedaruz. It owns the two canonical device settings (Notification 3D and Temple Bells) for as
// long as its page lives: no settings store is connected, so both start on, a change lasts until
// the page closes, and every write answers that it was for this session only. A settings page
// opened from it gets the values as they are then and reports changes through the hub's writer.
//
// Keys: "diagnostics-settings-list", "diagnostics-settings-status", "diagnostics-open-lux",
// "diagnostics-open-temple-settings", "diagnostics-open-temple-sfx",
// "diagnostics-open-system-settings", "diagnostics-open-unity-learning".

#include <diro/devices/diro_ostrel_device_settings.h>
#include <diro/platform/task.h>
#include <diro/programs/canonical_adapters.h>
#include <diro/programs/canonical_settings.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::programs {

class CanonicalPage;
class ProgramList;

class DiroCanonicalDiagnosticsSettings : public Gtk::Box {
 public:
  static constexpr const char* kDefaultsInUse =
      "Using the original default values for this session. Device settings storage is not connected.";
  static constexpr const char* kSessionOnly = "Changed for this session only; device settings storage is not connected.";

  DiroCanonicalDiagnosticsSettings(std::function<void()> onBack, std::function<void()> onHome,
                                   DiroCanonicalProfileAdapters adapters);
  ~DiroCanonicalDiagnosticsSettings() override;

  const devices::DiroCanonicalSettingsSnapshot& settings() const { return settings_; }

  // Sets one setting for as long as the page lives; writes nothing elsewhere and answers
  // unavailable with kSessionOnly.
  DiroCanonicalAdapterResult<DiroNoValue> write(DiroCanonicalSettingKey key, bool value);

 private:
  void loadSettings();
  DiroCanonicalSettingWriter writerOf(DiroCanonicalSettingKey key);
  void openRud();
  void openTempleSettings();
  void openSfx();
  void openSystemSettings();
  void openRedezAzedaruz();
  void describe();

  DiroCanonicalProfileAdapters adapters_;
  std::function<void()> onHome_;
  devices::DiroCanonicalSettingsSnapshot settings_;
  std::optional<std::string> status_;
  ProgramList* list_ = nullptr;
  std::unique_ptr<CanonicalPage> page_;
  // Writers handed to the settings pages reach the hub only while it lives.
  std::shared_ptr<DiroCanonicalDiagnosticsSettings*> self_;
};

}  // namespace diro::programs
