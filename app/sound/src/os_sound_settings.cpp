/*
 * Holds the value operations of the sound settings: changing some fields, writing them as JSON,
 * mapping a sound category to its switch, checking the volume and hashing. The operations share no
 * state, and a new setting has to be added to the copy, the JSON and the hash alike.
 */
#include <diro/sound/os_sound_settings.h>

#include <diro/platform/errors.h>

#include <functional>

namespace diro::sound {

// Fields absent from the changes keep their current value, and this object is left untouched. An
// explicit false or 0 counts as present, so it does replace the old value.
DiroOsSoundSettingsState DiroOsSoundSettingsState::copyWith(const Changes& changes) const {
  DiroOsSoundSettingsState next = *this;
  next.theme = changes.theme.value_or(theme);
  next.effectsEnabled = changes.effectsEnabled.value_or(effectsEnabled);
  next.volume = changes.volume.value_or(volume);
  next.interactionSoundsEnabled = changes.interactionSoundsEnabled.value_or(interactionSoundsEnabled);
  next.notificationSoundsEnabled = changes.notificationSoundsEnabled.value_or(notificationSoundsEnabled);
  next.systemSoundsEnabled = changes.systemSoundsEnabled.value_or(systemSoundsEnabled);
  next.quietMode = changes.quietMode.value_or(quietMode);
  next.accessibilityEmphasis = changes.accessibilityEmphasis.value_or(accessibilityEmphasis);
  return next;
}

platform::OrderedJson DiroOsSoundSettingsState::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["version"] = 1;
  json["theme"] = themeId(theme);
  json["effectsEnabled"] = effectsEnabled;
  json["volume"] = volume;
  json["interactionSoundsEnabled"] = interactionSoundsEnabled;
  json["notificationSoundsEnabled"] = notificationSoundsEnabled;
  json["systemSoundsEnabled"] = systemSoundsEnabled;
  json["quietMode"] = quietMode;
  json["accessibilityEmphasis"] = accessibilityEmphasis;
  return json;
}

// Looks only at the switch of the category's group; effectsEnabled and quietMode are not
// consulted, so a true answer does not by itself mean that a sound may play.
bool DiroOsSoundSettingsState::groupEnabled(DiroOsSoundCategory category) const {
  using K = DiroOsSoundCategory;
  switch (category) {
    case K::navigation:
    case K::interaction:
    case K::outcome:
    case K::capture:
      return interactionSoundsEnabled;
    case K::communication:
    case K::notification:
    case K::attention:
      return notificationSoundsEnabled;
    case K::lifecycle:
    case K::system:
    case K::device:
    case K::privacy:
    case K::transfer:
    case K::achievement:
    case K::signature:
    case K::diagnostic:
      return systemSoundsEnabled;
  }
  // Reached only by a value outside the listed categories, which then follows the system switch.
  return systemSoundsEnabled;
}

// Both ends are allowed: 0 and 100 pass, -1 and 101 throw.
void checkOsSoundVolume(int volume) {
  if (volume < 0 || volume > 100) throw ArgumentError("Must be 0 through 100");
}

}  // namespace diro::sound

std::size_t std::hash<diro::sound::DiroOsSoundSettingsState>::operator()(
    const diro::sound::DiroOsSoundSettingsState& settings) const noexcept {
  std::size_t seed = std::hash<int>()(static_cast<int>(settings.theme));
  // Each step depends on the seed so far, so the order of the mixed values is part of the hash and
  // must be the same for every object.
  auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  mix(std::hash<int>()(settings.volume));
  const bool switches[] = {settings.effectsEnabled, settings.interactionSoundsEnabled, settings.notificationSoundsEnabled,
                           settings.systemSoundsEnabled, settings.quietMode, settings.accessibilityEmphasis};
  for (bool on : switches) mix(on ? 1 : 2);
  return seed;
}
