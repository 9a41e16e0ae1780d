#pragma once

// The five profile programs the home and the OS program hub open by id, in their order.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace diro::programs {

enum class DiroCanonicalProfileProgram { zozaziMaps, counselor, guide, healing, diagnosticsSettings };

inline constexpr std::array<DiroCanonicalProfileProgram, 5> kCanonicalProfilePrograms{
    DiroCanonicalProfileProgram::zozaziMaps, DiroCanonicalProfileProgram::counselor,
    DiroCanonicalProfileProgram::guide, DiroCanonicalProfileProgram::healing,
    DiroCanonicalProfileProgram::diagnosticsSettings};

// "zozada-vivo", "counselor", "guide", "healing", "diagnostics-settings".
std::string canonicalProfileProgramId(DiroCanonicalProfileProgram program);
// None for an id outside the five.
std::optional<DiroCanonicalProfileProgram> canonicalProfileProgramOfId(std::string_view id);

}  // namespace diro::programs
