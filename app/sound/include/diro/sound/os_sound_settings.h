#pragma once

// The user's OS sound settings: theme, master switch, volume, the three group switches, quiet
// mode and accessibility emphasis. The preferences file and the diagnostics carry their JSON
// form.

#include <diro/platform/json.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_theme.h>

#include <cstddef>
#include <optional>

namespace diro::sound {

struct DiroOsSoundSettingsState {
  DiroOsSoundTheme theme = DiroOsSoundTheme::awake;
  // The master switch.
  bool effectsEnabled = true;
  // Percent, 0..100.
  int volume = 80;
  // Navigation, interaction, outcome and capture.
  bool interactionSoundsEnabled = true;
  // Communication, notification and attention.
  bool notificationSoundsEnabled = true;
  // Lifecycle, system, device, privacy, transfer, achievement, signature and diagnostic.
  bool systemSoundsEnabled = true;
  // Only events whose policy passes quiet mode sound.
  bool quietMode = false;
  // +3 dB for every event that is not decorative.
  bool accessibilityEmphasis = false;

  // Any subset of the fields: `settings.copyWith({.volume = 40, .quietMode = true})`.
  struct Changes {
    std::optional<DiroOsSoundTheme> theme;
    std::optional<bool> effectsEnabled;
    std::optional<int> volume;
    std::optional<bool> interactionSoundsEnabled;
    std::optional<bool> notificationSoundsEnabled;
    std::optional<bool> systemSoundsEnabled;
    std::optional<bool> quietMode;
    std::optional<bool> accessibilityEmphasis;
  };
  DiroOsSoundSettingsState copyWith(const Changes& changes) const;

  // "version" 1 first, then the eight fields in the order above.
  platform::OrderedJson toJson() const;
  // Whether the switch that governs `category` is on.
  bool groupEnabled(DiroOsSoundCategory category) const;

  bool operator==(const DiroOsSoundSettingsState&) const = default;
};

// An ArgumentError "Must be 0 through 100" for a volume outside 0..100.
void checkOsSoundVolume(int volume);

}  // namespace diro::sound

template <>
struct std::hash<diro::sound::DiroOsSoundSettingsState> {
  std::size_t operator()(const diro::sound::DiroOsSoundSettingsState& settings) const noexcept;
};
