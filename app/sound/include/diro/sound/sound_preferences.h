#pragma once

// DiroSoundPreferences: the user's speaker-contour setting in "~/.local/share/diro/sound.json",
// written compactly as {"version":1,"frequency":528,"quality":2}. A file that cannot be read
// is never overwritten by an ordinary save(): only after a successful load (or none, when the
// file is absent) may save() write, so a run that failed to read the file keeps it. To get out
// of a damaged file, recoverAndSave() replaces it after any load attempt and makes the store
// writable again. Writes go to a temporary file beside the target, flushed, and are renamed
// over it. Every operation runs on one chain, after the previous one has ended whatever its
// outcome; saving the pair the file already holds writes nothing.

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/sound/sound_catalog.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace diro::sound {

class DiroSoundPreferences {
 public:
  // Moves the finished temporary file over the target; throws on failure.
  using Rename = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

  // `rename` defaults to the file system's rename.
  explicit DiroSoundPreferences(std::filesystem::path file, Rename rename = {});
  DiroSoundPreferences(const DiroSoundPreferences&) = delete;
  DiroSoundPreferences& operator=(const DiroSoundPreferences&) = delete;

  // HOME + "/.local/share/diro/sound.json"; none when HOME is unset or empty.
  static std::optional<std::filesystem::path> defaultFile();

  const std::filesystem::path& file() const { return file_; }

  // The stored pair; (0, 0) when the file does not exist. FormatError "Invalid sound
  // preferences" (not JSON, not version 1, a member missing or not an integer) or "Unsupported
  // sound preferences" (a pair outside the catalog); an unreadable file passes its error on.
  platform::Task<DiroSoundSetting> load();
  // StateError "Preferences must be successfully loaded first" unless the last load succeeded;
  // ArgumentError "Unsupported sound preferences" for a pair outside the catalog.
  platform::Task<void> save(int frequency, int quality);
  // Replaces whatever the file holds, after any load attempt (else StateError "Preferences must
  // be loaded first"); later saves may write.
  platform::Task<void> recoverAndSave(int frequency, int quality);

 private:
  DiroSoundSetting loadNow();
  void write(int frequency, int quality);

  std::filesystem::path file_;
  Rename rename_;
  bool loadAttempted_ = false;
  bool loaded_ = false;
  int temporaryCounter_ = 0;
  platform::SerialQueue chain_;
};

}  // namespace diro::sound
