#pragma once

// DiroSoundGlowPreferences: whether the sound glow is on, in "~/.local/share/diro/sound-glow.json"
// ({"version":1,"enabled":true}, compact, no other keys). A missing file is off; a file that
// does not load is never overwritten by save(). Saves are queued and replace the file whole.

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <filesystem>
#include <optional>

namespace diro::sound {

class DiroSoundGlowPreferences {
 public:
  explicit DiroSoundGlowPreferences(std::filesystem::path file);
  DiroSoundGlowPreferences(const DiroSoundGlowPreferences&) = delete;
  DiroSoundGlowPreferences& operator=(const DiroSoundGlowPreferences&) = delete;

  // HOME + "/.local/share/diro/sound-glow.json"; none without a usable HOME (no store: off).
  static std::optional<std::filesystem::path> defaultFile();

  // The enabled value; FormatError "Invalid Sound Deze preferences" for anything but version 1
  // with a boolean "enabled".
  platform::Task<bool> load();
  // StateError "Preferences must be successfully loaded first" unless the last load succeeded.
  platform::Task<void> save(bool enabled);

 private:
  std::filesystem::path file_;
  bool loaded_ = false;
  int saveCounter_ = 0;
  platform::SerialQueue queue_;
};

}  // namespace diro::sound
