/*
 * Turns the list of profile programs into builders, each of which makes a program's page when it
 * is called with a back and a home action. typed() decides which page belongs to which program and
 * keeps the list's order; byId() offers the same builders under their text ids.
 */
#include <diro/programs/pages/canonical_profile_registry.h>

#include <diro/programs/pages/diagnostics_settings.h>
#include <diro/programs/pages/temple_team_room.h>
#include <diro/programs/pages/zozada_vivo_page.h>

namespace diro::programs {

// Gives the persona whose room a program opens, or null for a program that is not a room.
const DiroTempleTeamPersona* templeTeamPersonaOf(DiroCanonicalProfileProgram program) {
  switch (program) {
    case DiroCanonicalProfileProgram::counselor: return &DiroTempleTeamPersona::counselor();
    case DiroCanonicalProfileProgram::guide: return &DiroTempleTeamPersona::guide();
    case DiroCanonicalProfileProgram::healing: return &DiroTempleTeamPersona::zovadozuz();
    default: return nullptr;
  }
}

// No page is made here. The builders that need the adapters hold their own copy, so `adapters`
// need not outlive the call.
std::vector<std::pair<DiroCanonicalProfileProgram, DiroCanonicalProfileBuilder>> DiroCanonicalProfileRegistry::typed(
    const DiroCanonicalProfileAdapters& adapters) {
  std::vector<std::pair<DiroCanonicalProfileProgram, DiroCanonicalProfileBuilder>> builders;
  for (DiroCanonicalProfileProgram program : kCanonicalProfilePrograms) {
    DiroCanonicalProfileBuilder builder;
    if (program == DiroCanonicalProfileProgram::zozaziMaps) {
      // No maps service is connected here, whatever the record holds.
      builder = [](const Gtk::Widget&, std::function<void()> onBack, std::function<void()> onHome) {
        return std::make_unique<DiroCanonicalZozaziMaps>(std::move(onBack), std::move(onHome),
                                                         DiroZozaziMapsAdapters{});
      };
    } else if (program == DiroCanonicalProfileProgram::diagnosticsSettings) {
      builder = [adapters](const Gtk::Widget&, std::function<void()> onBack, std::function<void()> onHome) {
        return std::make_unique<DiroCanonicalDiagnosticsSettings>(std::move(onBack), std::move(onHome), adapters);
      };
    } else {
      // Every program without a branch above lands here and its persona is dereferenced on
      // opening, so a program added to the list needs either a branch or a case in
      // templeTeamPersonaOf.
      builder = [adapters, persona = templeTeamPersonaOf(program)](
                    const Gtk::Widget&, std::function<void()> onBack, std::function<void()> onHome) {
        return std::make_unique<DiroTempleTeamRoom>(*persona, std::move(onBack), std::move(onHome), adapters);
      };
    }
    builders.emplace_back(program, std::move(builder));
  }
  return builders;
}

std::map<std::string, DiroCanonicalProfileBuilder> DiroCanonicalProfileRegistry::byId(
    const DiroCanonicalProfileAdapters& adapters) {
  std::map<std::string, DiroCanonicalProfileBuilder> builders;
  // The map sorts by id, so the list's order is lost, and emplace keeps the first builder if two
  // programs share an id.
  for (auto& [program, builder] : typed(adapters)) builders.emplace(canonicalProfileProgramId(program), std::move(builder));
  return builders;
}

}  // namespace diro::programs
