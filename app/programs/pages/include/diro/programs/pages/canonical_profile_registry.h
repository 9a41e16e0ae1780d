#pragma once

// The builders of the five profile programs, bound to the adapter record the home made for this
// opening. The home and the OS program hub look a program up by its id and call its builder
// with (build context, back action, home action); an id outside the five has no builder, and
// the caller goes on with its own table.
//
//   auto builders = DiroCanonicalProfileRegistry::byId(adapters);
//   if (auto found = builders.find(id); found != builders.end()) open(found->second(context, back, home));

#include <diro/programs/canonical_adapters.h>
#include <diro/programs/canonical_profile_program.h>
#include <diro/programs/temple_team.h>

#include <gtkmm/widget.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace diro::programs {

using DiroCanonicalProfileBuilder = std::function<std::unique_ptr<Gtk::Widget>(
    const Gtk::Widget& context, std::function<void()> onBack, std::function<void()> onHome)>;

// The persona of a Temple Team program: counselor, guide, or Zovadozuz for "healing"; none
// for the others.
const DiroTempleTeamPersona* templeTeamPersonaOf(DiroCanonicalProfileProgram program);

struct DiroCanonicalProfileRegistry {
  // Every program with its builder, in the programs' order.
  static std::vector<std::pair<DiroCanonicalProfileProgram, DiroCanonicalProfileBuilder>> typed(
      const DiroCanonicalProfileAdapters& adapters);
  // The same builders by program id.
  static std::map<std::string, DiroCanonicalProfileBuilder> byId(const DiroCanonicalProfileAdapters& adapters);
};

}  // namespace diro::programs
