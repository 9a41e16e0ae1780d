/*
 * Translates canonical profile programs to text ids and back. The reverse lookup asks the forward
 * function for each listed program, so ids are spelled in one place.
 */
#include <diro/programs/canonical_profile_program.h>

namespace diro::programs {

std::string canonicalProfileProgramId(DiroCanonicalProfileProgram program) {
  switch (program) {
    // This id differs from the enumerator's spelling, so neither can be derived from the other.
    case DiroCanonicalProfileProgram::zozaziMaps: return "zozada-vivo";
    case DiroCanonicalProfileProgram::counselor: return "counselor";
    case DiroCanonicalProfileProgram::guide: return "guide";
    case DiroCanonicalProfileProgram::healing: return "healing";
    case DiroCanonicalProfileProgram::diagnosticsSettings: return "diagnostics-settings";
  }
  return {};
}

std::optional<DiroCanonicalProfileProgram> canonicalProfileProgramOfId(std::string_view id) {
  for (DiroCanonicalProfileProgram program : kCanonicalProfilePrograms)
    if (canonicalProfileProgramId(program) == id) return program;
  return std::nullopt;
}

}  // namespace diro::programs
