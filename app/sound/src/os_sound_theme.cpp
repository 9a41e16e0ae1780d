/*
 * Translates sound themes to ids and labels, and ids back to themes, using plain switches and the
 * theme lists from the header.
 */
#include <diro/sound/os_sound_theme.h>

#include <algorithm>

namespace diro::sound {

std::string_view themeId(DiroOsSoundTheme theme) {
  switch (theme) {
    case DiroOsSoundTheme::awake: return "awake";
    case DiroOsSoundTheme::lucid: return "lucid";
    case DiroOsSoundTheme::dreaming: return "dreaming";
    case DiroOsSoundTheme::smooth: return "smooth";
    case DiroOsSoundTheme::luminous: return "luminous";
  }
  // Only a value outside the enumerators gets here and yields an empty id.
  return "";
}

std::string_view themeLabel(DiroOsSoundTheme theme) {
  switch (theme) {
    case DiroOsSoundTheme::awake: return "Awake";
    case DiroOsSoundTheme::lucid: return "Lucid";
    case DiroOsSoundTheme::dreaming: return "Dreaming";
    case DiroOsSoundTheme::smooth: return "Smooth";
    case DiroOsSoundTheme::luminous: return "Luminous";
  }
  return "";
}

bool isPackaged(DiroOsSoundTheme theme) {
  return std::find(kPackagedOsSoundThemes.begin(), kPackagedOsSoundThemes.end(), theme) !=
         kPackagedOsSoundThemes.end();
}

// Compares against themeId itself, so both directions share one table. The match is exact and
// case-sensitive: "awake" is found, the label "Awake" is not.
std::optional<DiroOsSoundTheme> themeFromId(std::string_view id) {
  for (DiroOsSoundTheme theme : kAllOsSoundThemes) {
    if (themeId(theme) == id) return theme;
  }
  return std::nullopt;
}

}  // namespace diro::sound
