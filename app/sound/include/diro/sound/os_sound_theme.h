#pragma once

// The five OS sound themes. Their ids are the preferences file's words and the first segment
// of every packaged sound file's path; only awake, lucid and dreaming have files of their own.

#include <array>
#include <optional>
#include <string_view>

namespace diro::sound {

enum class DiroOsSoundTheme { awake, lucid, dreaming, smooth, luminous };

inline constexpr std::array<DiroOsSoundTheme, 5> kAllOsSoundThemes{
    DiroOsSoundTheme::awake, DiroOsSoundTheme::lucid, DiroOsSoundTheme::dreaming,
    DiroOsSoundTheme::smooth, DiroOsSoundTheme::luminous};
// The themes the sound package holds files for, always in this order.
inline constexpr std::array<DiroOsSoundTheme, 3> kPackagedOsSoundThemes{
    DiroOsSoundTheme::awake, DiroOsSoundTheme::lucid, DiroOsSoundTheme::dreaming};

// "awake", "lucid", "dreaming", "smooth", "luminous".
std::string_view themeId(DiroOsSoundTheme theme);
// "Awake", "Lucid", ...
std::string_view themeLabel(DiroOsSoundTheme theme);
bool isPackaged(DiroOsSoundTheme theme);
// The theme with exactly this id, or none.
std::optional<DiroOsSoundTheme> themeFromId(std::string_view id);

}  // namespace diro::sound
