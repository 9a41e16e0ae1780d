#pragma once

// DiroOsSoundPreferences: the user's OS sound settings in "~/.local/share/diro/os-sounds.json".
// Reading is strict (exactly the nine keys, each of the right kind and range); a missing file
// is told apart from a damaged one, and a damaged file is replaced only by an explicit
// recoverAndSave(), never by an ordinary save(). Writes go to a temporary file beside the
// target and are renamed over it. Every operation runs on one chain, after the previous one
// has finished whatever its outcome.

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/sound/os_sound_settings.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace diro::sound {

enum class DiroOsSoundPreferencesLoadStatus { absent, loaded, invalid };

struct DiroOsSoundPreferencesLoadResult {
  DiroOsSoundPreferencesLoadStatus status = DiroOsSoundPreferencesLoadStatus::absent;
  // The file's settings when loaded, else the defaults.
  DiroOsSoundSettingsState settings;
  // When invalid: "unreadable_preferences", "invalid_json", "invalid_schema",
  // "unsupported_version", "invalid_theme" or "invalid_volume"; else empty.
  std::string reason;
};

class DiroOsSoundPreferences {
 public:
  // Moves the finished temporary file over the target; throws on failure.
  using Rename = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

  // `rename` defaults to the file system's rename.
  explicit DiroOsSoundPreferences(std::filesystem::path file, Rename rename = {});
  DiroOsSoundPreferences(const DiroOsSoundPreferences&) = delete;
  DiroOsSoundPreferences& operator=(const DiroOsSoundPreferences&) = delete;

  // HOME + "/.local/share/diro/os-sounds.json"; none when HOME is unset or empty.
  static std::optional<std::filesystem::path> defaultFile();

  const std::filesystem::path& file() const { return file_; }

  // Never fails for a missing, damaged or unreadable file: it reports why and gives defaults.
  platform::Task<DiroOsSoundPreferencesLoadResult> load();
  // Only after a load that found the file absent or loaded it: else StateError
  // "OS sound preferences must be loaded successfully".
  platform::Task<void> save(DiroOsSoundSettingsState settings);
  // After any load (else StateError "OS sound preferences must be loaded first"); replaces a
  // damaged file, and the store is writable afterwards.
  platform::Task<void> recoverAndSave(DiroOsSoundSettingsState settings);

 private:
  DiroOsSoundPreferencesLoadResult loadNow();
  void write(const DiroOsSoundSettingsState& settings);

  std::filesystem::path file_;
  Rename rename_;
  bool loadAttempted_ = false;
  bool writable_ = false;
  int temporaryCounter_ = 0;
  platform::SerialQueue chain_;
};

}  // namespace diro::sound
